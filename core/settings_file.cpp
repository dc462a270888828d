#include "core/settings_file.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "core/number_rules.h"
#include "core/settings_table.h"

namespace {

// The reader never looks further into a file than this; twenty records fit many times over.
constexpr long kReadLimitBytes = 1 << 20;
// An item longer than this fits no field and keeps the field's value.
constexpr std::size_t kItemLimit = 4096;

void writeRecord(std::FILE* file, const InstrumentState& state, const SettingField& field) {
  NumberText number{};
  switch (field.kind) {
    case SettingKind::Int16:
      number = integerToText(state.*field.int16Field);
      break;
    case SettingKind::Int32:
      number = integerToText(state.*field.int32Field);
      break;
    case SettingKind::Real:
      number = realToText(state.*field.realField);
      break;
    case SettingKind::Text: {
      const auto text = (state.*field.textField).view();
      std::fputc('"', file);
      std::fwrite(text.data(), 1, text.size(), file);
      std::fputs("\"\r\n", file);
      return;
    }
  }
  std::fwrite(number.c_str(), 1, number.size(), file);
  std::fputs("\r\n", file);
}

// Reads the items of a sequential settings file: blanks (spaces and tabs) before an item
// skipped, quoted text to the next quote, other items to the next comma or line end (numbers
// also end at a blank).
class ItemReader {
 public:
  explicit ItemReader(std::FILE* file) : file_(file) {}

  // False when no item is left. `fits` is false when the item was longer than kItemLimit.
  bool read(bool numeric, std::string& item, bool& fits) {
    item.clear();
    fits = true;
    while (isBlank(peek())) next();
    if (peek() == EOF) return false;
    if (peek() == '"') {
      next();
      while (peek() != EOF && peek() != '"') append(item, fits, next());
      if (peek() == '"') next();
      skipToDelimiter();
      return true;
    }
    while (peek() != EOF && !isDelimiter(peek()) && !(numeric && isBlank(peek()))) {
      append(item, fits, next());
    }
    if (numeric) {
      while (isBlank(peek())) next();
      if (isDelimiter(peek())) consumeDelimiter();
    } else {
      while (!item.empty() && isBlank(item.back())) item.pop_back();
      consumeDelimiter();
    }
    return true;
  }

 private:
  static bool isDelimiter(int c) { return c == ',' || c == '\r' || c == '\n'; }
  static bool isBlank(int c) { return c == ' ' || c == '\t'; }

  static void append(std::string& item, bool& fits, int c) {
    if (item.size() < kItemLimit) {
      item.push_back(static_cast<char>(c));
    } else {
      fits = false;
    }
  }

  void skipToDelimiter() {
    while (peek() != EOF && !isDelimiter(peek())) next();
    consumeDelimiter();
  }

  void consumeDelimiter() {
    const int c = peek();
    if (c == ',' || c == '\n') {
      next();
    } else if (c == '\r') {
      next();
      if (peek() == '\n') next();
    }
  }

  int peek() {
    if (!havePeek_) {
      peeked_ = consumed_ < kReadLimitBytes ? std::fgetc(file_) : EOF;
      havePeek_ = true;
    }
    return peeked_;
  }

  int next() {
    const int c = peek();
    havePeek_ = false;
    if (c != EOF) ++consumed_;
    return c;
  }

  std::FILE* file_;
  long consumed_ = 0;
  int peeked_ = EOF;
  bool havePeek_ = false;
};

// Stores one item into its field; an item that does not fit keeps the field's value.
void storeItem(InstrumentState& state, const SettingField& field, const std::string& item) {
  if (field.kind == SettingKind::Text) {
    (state.*field.textField).assign(item);
    return;
  }
  const auto value = textToNumber(item);
  if (!value) return;
  switch (field.kind) {
    case SettingKind::Int16:
      if (const auto v = toInt16(*value)) state.*field.int16Field = *v;
      break;
    case SettingKind::Int32:
      if (const auto v = toInt32(*value)) state.*field.int32Field = *v;
      break;
    case SettingKind::Real:
      state.*field.realField = *value;
      break;
    case SettingKind::Text:
      break;
  }
}

}  // namespace

// The records go to a new file beside the settings file, which replaces it only once every
// byte is written: a save that fails (a full disk) leaves the settings of the last EXIT whole.
void saveSettings(const InstrumentState& state, const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  const std::string newFile = path + ".new";
  std::FILE* file = std::fopen(newFile.c_str(), "wb");
  if (file == nullptr) return;
  for (const SettingField& field : kSettingsTable) writeRecord(file, state, field);
  const bool written = std::ferror(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(newFile.c_str(), path.c_str()) != 0) {
    std::remove(newFile.c_str());
  }
}

bool loadSettings(InstrumentState& state, const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return false;
  if (status.type() != std::filesystem::file_type::regular) return true;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return true;
  ItemReader reader(file);
  std::string item;
  item.reserve(kItemLimit);
  for (const SettingField& field : kSettingsTable) {
    bool fits = true;
    if (!reader.read(field.kind != SettingKind::Text, item, fits)) break;
    if (fits) storeItem(state, field, item);
  }
  std::fclose(file);
  return true;
}
