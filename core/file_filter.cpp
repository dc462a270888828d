/*
 * Converts a bar-separated dialog filter into Qt's ";;"-joined form. split cuts the text at every
 * '|' into alternating name and pattern fields. Each pattern field is split again at ';', trimmed
 * of blanks and rejoined with single spaces inside the parentheses after its trimmed name.
 */
#include "core/file_filter.h"

#include <vector>

namespace {

// Keeps empty pieces: "a||b" gives three parts, and "*.txt;" gives "*.txt" and an empty last part,
// which the caller later skips.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string toQtFileFilter(std::string_view filter) {
  if (trimmed(filter).empty()) return {};
  const std::vector<std::string_view> fields = split(filter, '|');
  std::string result;
  // Fields are read in name-pattern pairs. An odd last field is a name with no patterns and gets
  // "*", so "Logs" gives "Logs (*)".
  for (size_t i = 0; i < fields.size(); i += 2) {
    std::string patterns;
    if (i + 1 < fields.size()) {
      for (std::string_view pattern : split(fields[i + 1], ';')) {
        pattern = trimmed(pattern);
        if (pattern.empty()) continue;
        if (!patterns.empty()) patterns += ' ';
        patterns += pattern;
      }
    }
    if (patterns.empty()) patterns.push_back('*');
    if (!result.empty()) result += ";;";
    result += trimmed(fields[i]);
    result += " (";
    result += patterns;
    result += ')';
  }
  return result;
}
