#pragma once

#include <string_view>

// Whether a received word is a keyword's short form (its capitals and digits) or its long form,
// in any case: "PTPeak" takes "ptp" and "PTPEAK", not "PTPE".
bool scpiKeywordMatches(std::string_view keyword, std::string_view word);

// Whether a received header (mnemonics joined by ":", no leading ":") is a command's pattern,
// whose optional nodes stand in brackets: "[SENSe:]FREQuency:AVERage[:STATe]" takes
// "FREQ:AVER", "sens:frequency:average:stat" and "FREQ:AVER:STAT". A common command's pattern
// ("*IDN") takes its header in any case.
bool scpiHeaderMatches(std::string_view pattern, std::string_view header);
