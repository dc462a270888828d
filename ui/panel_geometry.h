#pragma once

// The places of the front panel that the panel and the program that draws the faceplate
// picture share, in pixels from the top-left corner of the panel. The keys are in
// audio/panel_key_table.h.

// The faceplate's title line, which the drag strip Label35 covers.
inline constexpr int kTitleStripX = 40, kTitleStripY = 8, kTitleStripWidth = 521,
                     kTitleStripHeight = 25;

// The black display window of the faceplate (its left, top, right and bottom edges).
inline constexpr int kDisplayLeft = 43, kDisplayTop = 31, kDisplayRight = 566, kDisplayBottom = 123;

// The size of the panel's client area and of the faceplate picture (one column wider).
inline constexpr int kPanelWidth = 610, kPanelHeight = 307;
inline constexpr int kFaceplateWidth = 611, kFaceplateHeight = 307;
