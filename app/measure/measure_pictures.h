#pragma once

#include <string>

#include "app/measure/cycle_analysis.h"
#include "app/measure/measure_options.h"
#include "response/response_analysis.h"

// The pictures of --plot (frequency and level against time over the whole input) and
// --spectrum (the average spectrum with its distortion readings), drawn by the windows' own
// plots without showing them. Needs the QApplication the caller made. False, with the reason in
// `error`, when a picture could not be written.
bool writeMeasurePictures(const MeasureOptions& options, const CycleAnalysis& analysis,
                          std::string& error);

// The Bode plot of --analyse-response --plot. Needs the QApplication the caller made.
bool writeResponsePicture(const ResponseTable& table, const std::string& path, std::string& error);

// The size of each picture in pixels.
inline constexpr int kPictureWidth = 900;
inline constexpr int kPictureHeight = 520;
