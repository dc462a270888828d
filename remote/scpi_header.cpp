#include "remote/scpi_header.h"

#include <array>
#include <cstddef>

namespace {

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isShortFormChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*';
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

struct PatternNode {
  std::string_view keyword;
  bool optional = false;
};

// Patterns hold a handful of nodes; a longer one matches nothing.
constexpr std::size_t kMaxNodes = 8;

struct Nodes {
  std::array<PatternNode, kMaxNodes> items;
  std::size_t count = 0;
};

// "[SENSe:]FREQuency[:STATe]" as SENSe (optional), FREQuency, STATe (optional).
bool splitPattern(std::string_view pattern, Nodes& nodes) {
  std::size_t at = 0;
  bool optional = false;
  while (at < pattern.size()) {
    const char c = pattern[at];
    if (c == '[' || c == ']' || c == ':') {
      if (c != ':') optional = c == '[';
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < pattern.size() && pattern[at] != '[' && pattern[at] != ']' && pattern[at] != ':') {
      ++at;
    }
    if (nodes.count == kMaxNodes) return false;
    nodes.items[nodes.count++] = {pattern.substr(start, at - start), optional};
  }
  return true;
}

struct Words {
  std::array<std::string_view, kMaxNodes> items;
  std::size_t count = 0;
};

bool splitHeader(std::string_view header, Words& words) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = header.find(':', start);
    if (words.count == kMaxNodes) return false;
    words.items[words.count++] = header.substr(start, colon - start);
    if (colon == std::string_view::npos) return true;
    start = colon + 1;
  }
}

bool matchFrom(const Nodes& nodes, std::size_t node, const Words& words, std::size_t word) {
  if (node == nodes.count) return word == words.count;
  const PatternNode& n = nodes.items[node];
  if (n.optional && matchFrom(nodes, node + 1, words, word)) return true;
  return word < words.count && scpiKeywordMatches(n.keyword, words.items[word]) &&
         matchFrom(nodes, node + 1, words, word + 1);
}

}  // namespace

bool scpiKeywordMatches(std::string_view keyword, std::string_view word) {
  if (word.empty()) return false;
  if (equalIgnoringCase(keyword, word)) return true;
  std::size_t shortLength = 0;
  while (shortLength < keyword.size() && isShortFormChar(keyword[shortLength])) ++shortLength;
  return equalIgnoringCase(keyword.substr(0, shortLength), word);
}

bool scpiHeaderMatches(std::string_view pattern, std::string_view header) {
  Nodes nodes;
  Words words;
  if (!splitPattern(pattern, nodes) || !splitHeader(header, words)) return false;
  return matchFrom(nodes, 0, words, 0);
}
