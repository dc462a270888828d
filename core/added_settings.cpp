#include "core/added_settings.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Decodes one UTF-8 character at `at`; false for a malformed, overlong or surrogate sequence,
// or a code point beyond U+10FFFF.
bool nextCharacter(std::string_view text, std::size_t& at, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[at]);
  int length = 1;
  char32_t min = 0;
  if (lead < 0x80) {
    code = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    min = 0x80;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    min = 0x800;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    min = 0x10000;
    code = lead & 0x07;
  } else {
    return false;
  }
  if (text.size() - at < static_cast<std::size_t>(length)) return false;
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return false;
    code = (code << 6) | (next & 0x3F);
  }
  at += length;
  return code >= min && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// UTF-8 text without control characters: what a line of the file can hold.
bool isPrintableText(std::string_view text) {
  std::size_t at = 0;
  char32_t code = 0;
  while (at < text.size()) {
    if (!nextCharacter(text, at, code)) return false;
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return false;
  }
  return true;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isValidName(std::string_view name) {
  return !name.empty() && name.size() <= kAddedNameLimit && name.front() != '#' &&
         !isBlank(name.front()) && !isBlank(name.back()) &&
         name.find('=') == std::string_view::npos && isPrintableText(name);
}

bool isValidValue(std::string_view value) {
  return value.size() <= kAddedValueLimit && isPrintableText(value);
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A whole text as one number of type T; false when anything else is in it.
template <typename T>
bool parseWhole(std::string_view text, T& value) {
  text = trimmed(text);
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

const std::string* AddedSettings::find(std::string_view name) const {
  const auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : &found->second;
}

bool AddedSettings::get(const AddedBool& setting) const {
  const std::string* text = find(setting.name);
  if (text == nullptr) return setting.fallback;
  const std::string_view word = trimmed(*text);
  if (word == "true" || word == "on" || word == "1") return true;
  if (word == "false" || word == "off" || word == "0") return false;
  return setting.fallback;
}

int AddedSettings::get(const AddedInt& setting) const {
  const std::string* text = find(setting.name);
  int value = 0;
  if (text == nullptr || !parseWhole(*text, value)) return setting.fallback;
  return value >= setting.min && value <= setting.max ? value : setting.fallback;
}

double AddedSettings::get(const AddedReal& setting) const {
  const std::string* text = find(setting.name);
  double value = 0;
  if (text == nullptr || !parseWhole(*text, value) || !std::isfinite(value)) {
    return setting.fallback;
  }
  return value >= setting.min && value <= setting.max ? value : setting.fallback;
}

std::string AddedSettings::get(const AddedText& setting) const {
  const std::string* text = find(setting.name);
  return std::string(text == nullptr ? setting.fallback : std::string_view(*text));
}

bool AddedSettings::set(const AddedBool& setting, bool value) {
  return setEntry(setting.name, value ? "true" : "false");
}

bool AddedSettings::set(const AddedInt& setting, int value) {
  if (value < setting.min || value > setting.max) return false;
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return setEntry(setting.name, std::string_view(digits, result.ptr - digits));
}

// The shortest text that reads back as the same double.
bool AddedSettings::set(const AddedReal& setting, double value) {
  if (!std::isfinite(value) || value < setting.min || value > setting.max) return false;
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  if (result.ec != std::errc()) return false;
  return setEntry(setting.name, std::string_view(digits, result.ptr - digits));
}

bool AddedSettings::set(const AddedText& setting, std::string_view value) {
  return setEntry(setting.name, value);
}

void AddedSettings::remove(std::string_view name) {
  const auto found = entries_.find(name);
  if (found == entries_.end()) return;
  entries_.erase(found);
  tellChange();
}

bool AddedSettings::setEntry(std::string_view name, std::string_view value) {
  if (!isValidName(name) || !isValidValue(value)) return false;
  const auto found = entries_.find(name);
  if (found != entries_.end()) {
    if (found->second == value) return true;
    found->second.assign(value);
    tellChange();
    return true;
  }
  if (entries_.size() >= kAddedEntryLimit) return false;
  entries_.emplace(name, value);
  tellChange();
  return true;
}

void AddedSettings::tellChange() const {
  if (changed_) changed_(*this);
}
