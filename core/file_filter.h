#pragma once

#include <string>
#include <string_view>

// The filter of a file dialog, from the instrument's form (a name, a vertical bar, patterns
// separated by ";", more pairs after further bars: "Data Log Files|*.txt;") to Qt's form
// ("Data Log Files (*.txt)", pairs separated by ";;"). A name without patterns matches every
// file; an empty filter gives the empty text (no filter).
std::string toQtFileFilter(std::string_view filter);
