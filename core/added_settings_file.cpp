#include "core/added_settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace {

// The reader never looks further into a file than this; the settings held fit many times over.
constexpr std::size_t kReadLimitBytes = 1 << 20;

constexpr std::string_view kFileName = "tavik-counter.conf";
constexpr std::string_view kHeading =
    "# Tavik Counter: settings of the added functions, one name=value a line\n";

// The bytes of the file up to the read limit; a line the limit cuts is left out.
std::string readPrefix(std::FILE* file) {
  std::string bytes(kReadLimitBytes + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  if (bytes.size() > kReadLimitBytes) {
    const std::size_t lastEnd = bytes.rfind('\n', kReadLimitBytes - 1);
    bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
  }
  return bytes;
}

// One line without its line end: a comment, a blank line, or "name=value" with blanks around
// the name allowed. Anything the settings cannot keep is passed over.
void readLine(AddedSettings& settings, std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  std::string_view name = line.substr(0, equals);
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  settings.setEntry(name, line.substr(equals + 1));
}

}  // namespace

std::string addedSettingsPath(const std::string& settingsPath) {
  return (std::filesystem::path(settingsPath).parent_path() / kFileName).string();
}

AddedSettings loadAddedSettings(const std::string& path) {
  AddedSettings settings;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return settings;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return settings;
  const std::string bytes = readPrefix(file);
  std::fclose(file);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    readLine(settings, rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return settings;
}

namespace {

// Puts the written bytes on the disk; false when the disk refused them.
bool syncToDisk(std::FILE* file) {
  return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

// Puts the folder's new entry (the rename) on the disk; a folder that cannot be opened or
// synchronised (some file systems refuse it) leaves the rename to the system.
void syncFolder(const std::filesystem::path& folder) {
  const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

bool writeEntries(const AddedSettings& settings, std::FILE* file) {
  std::fwrite(kHeading.data(), 1, kHeading.size(), file);
  for (const auto& [name, value] : settings.entries()) {
    std::fwrite(name.data(), 1, name.size(), file);
    std::fputc('=', file);
    std::fwrite(value.data(), 1, value.size(), file);
    std::fputc('\n', file);
  }
  return std::ferror(file) == 0 && syncToDisk(file);
}

}  // namespace

// The settings go to a new file beside the old one, which it replaces only once every byte is
// on the disk: a save that fails (a full disk) or never ends (a crash) leaves the file of the
// last save whole.
bool saveAddedSettings(const AddedSettings& settings, const std::string& path,
                       const BeforeReplace& beforeReplace) {
  std::error_code ignored;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  const std::string newFile = path + ".new";
  std::FILE* file = std::fopen(newFile.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = writeEntries(settings, file);
  const bool closed = std::fclose(file) == 0;
  if (written && closed && beforeReplace && !beforeReplace()) return false;
  if (written && closed && std::rename(newFile.c_str(), path.c_str()) == 0) {
    syncFolder(parent);
    return true;
  }
  std::remove(newFile.c_str());
  return false;
}

void keepAddedSettingsIn(AddedSettings& settings, const std::string& path) {
  settings.onChange([path](const AddedSettings& changed) { saveAddedSettings(changed, path); });
}
