#pragma once

#include <string>
#include <string_view>

// The panel's readouts in words: as a screen reader says them ("Frequency 1001.3 hertz") and as
// the clipboard takes them ("1001.3 Hz, 682.0 mV pk-pk"). The arguments are the display's texts:
// the readout, its unit caption (Hz, ms, us; V, mV, dBV) and the level-type caption (pkpk, RMS,
// Ave V). A readout with no reading (empty or "----") is "no reading".

std::string spokenFrequency(std::string_view readout, std::string_view unit);
std::string spokenLevel(std::string_view readout, std::string_view unit,
                        std::string_view levelType);
std::string readingsAsText(std::string_view frequency, std::string_view frequencyUnit,
                           std::string_view level, std::string_view levelUnit,
                           std::string_view levelType);
