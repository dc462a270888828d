#pragma once

#include <string_view>

// The forms a display's text can take, as the readout rules lay numbers out: no zero before the
// point, the point always there in a fractional readout, as many decimals as the readout's own
// (zeros completed), and "----" when the cycle had no reading.

// "###": digits with no leading zero, or the empty text for a value that rounds to 0.
bool isWholeReadout(std::string_view text);

// A fractional readout with exactly `decimals` places after the point, "-" in front only when
// `signAllowed` ("1001.3", ".0", "-6.02", "-.00").
bool isFractionReadout(std::string_view text, int decimals, bool signAllowed);

// Label36: a frequency ("1001.3", ".0"; whole: "1001", "") or a period ("998.73", "2.00";
// whole: "999"), or "----" for the period of no frequency.
bool isFrequencyReadout(std::string_view text, bool period, bool wholeNumber);
bool isFrequencyUnit(std::string_view unit, bool period);  // "Hz", or "ms" / "us"

// Label37 in its unit: "V" ("1.234"), "mV" ("682.0"), "dBV" ("-6.02"), or "----".
bool isLevelReadout(std::string_view text, std::string_view unit);
bool isLevelUnit(std::string_view unit);  // "V", "mV", "dBV"
