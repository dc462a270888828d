#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

// The settings of the functions added beside the twenty (high resolution, remote control, ...):
// texts by name, kept in their own file (core/added_settings_file.h). A function declares each
// of its settings once, as one of the constants below with its name, its value when the file
// has none and its range, and reads and writes it through that constant:
//
//   inline constexpr AddedInt kRemotePort{"remote.port", 5025, 1, 65535};
//   const int port = state.Added.get(kRemotePort);
//   state.Added.set(kRemotePort, 5026);
//
// A value that is missing, unreadable or out of range reads as the setting's fallback, so a
// missing file leaves every added function off. Names the program does not know are kept, so a
// save by an older program never loses a newer one's settings. Read a setting when it changes
// or at startup, never in the measurement cycle (reading a text allocates).

struct AddedBool {
  std::string_view name;
  bool fallback;
};

struct AddedInt {
  std::string_view name;
  int fallback;
  int min;
  int max;
};

struct AddedReal {
  std::string_view name;
  double fallback;
  double min;
  double max;
};

struct AddedText {
  std::string_view name;
  std::string_view fallback;
};

// A name is 1 to kAddedNameLimit bytes of UTF-8 text without control characters or "=", with
// no blank at either end, not beginning with "#". A value is UTF-8 text without control
// characters, at most kAddedValueLimit bytes. At most kAddedEntryLimit settings are held.
inline constexpr std::size_t kAddedNameLimit = 256;
inline constexpr std::size_t kAddedValueLimit = 4096;
inline constexpr std::size_t kAddedEntryLimit = 1024;

class AddedSettings {
 public:
  using Entries = std::map<std::string, std::string, std::less<>>;

  bool get(const AddedBool& setting) const;
  int get(const AddedInt& setting) const;
  double get(const AddedReal& setting) const;
  std::string get(const AddedText& setting) const;

  // Stores the value as text. False, and nothing changed, when the value is out of the
  // setting's range (or not finite), or the name or the text cannot be kept.
  bool set(const AddedBool& setting, bool value);
  bool set(const AddedInt& setting, int value);
  bool set(const AddedReal& setting, double value);
  bool set(const AddedText& setting, std::string_view value);

  // Forgets the setting: it reads as its fallback again.
  void remove(std::string_view name);

  // Stores a name and its text as the file gives them; false when either cannot be kept.
  bool setEntry(std::string_view name, std::string_view value);
  const Entries& entries() const { return entries_; }

  // Called after every change of a setting (a new value stored, a setting forgotten), never
  // for a value stored again unchanged: the program keeps its file up to date through it.
  using ChangeListener = std::function<void(const AddedSettings&)>;
  void onChange(ChangeListener listener) { changed_ = std::move(listener); }

 private:
  const std::string* find(std::string_view name) const;
  void tellChange() const;

  Entries entries_;
  ChangeListener changed_;
};
