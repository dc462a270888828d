#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// A text field of the instrument record with a fixed capacity, so that the record stays
// plain data and writing a readout never allocates.
template <std::size_t Capacity>
struct FixedText {
  char chars[Capacity + 1];
  std::size_t length;

  static constexpr std::size_t capacity() { return Capacity; }

  // Replaces the text. A text longer than the capacity is refused and the old one kept.
  bool assign(std::string_view text) {
    if (text.size() > Capacity) return false;
    if (!text.empty()) std::memmove(chars, text.data(), text.size());
    length = text.size();
    chars[length] = '\0';
    return true;
  }

  // Appends one character; refused when the field is full.
  bool push_back(char c) {
    if (length >= Capacity) return false;
    chars[length++] = c;
    chars[length] = '\0';
    return true;
  }

  std::string_view view() const { return std::string_view(chars, length); }
  std::string str() const { return std::string(view()); }
  bool empty() const { return length == 0; }
  std::size_t size() const { return length; }
  const char* c_str() const { return chars; }
};
