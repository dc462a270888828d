#include "core/added_settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace {

constexpr AddedBool kHighResolution{"high_resolution", false};
constexpr AddedReal kGate{"gate_time_s", 1.0, 0.1, 10.0};

const char kHeading[] = "# Tavik Counter: settings of the added functions, one name=value a line\n";

TEST(AddedSettingsFile, SitsBesideTheSettingsFile) {
  EXPECT_EQ(addedSettingsPath("/home/op/.config/tavik-counter/qx7150settings.ini"),
            "/home/op/.config/tavik-counter/tavik-counter.conf");
  EXPECT_EQ(addedSettingsPath("qx7150settings.ini"), "tavik-counter.conf");
}

TEST(AddedSettingsFile, WhatIsSavedComesBackAndSavesToTheSameBytes) {
  TempFolder folder;
  const std::string path = folder.file("tavik-counter.conf");
  AddedSettings saved;
  ASSERT_TRUE(saved.set(kHighResolution, true));
  ASSERT_TRUE(saved.set(kGate, 0.1));
  ASSERT_TRUE(saved.setEntry("timebase_ppm.Built-in Audio Analog Stereo", "-37.25"));
  ASSERT_TRUE(saved.setEntry("remote.address", "=::1 ü"));
  ASSERT_TRUE(saved.setEntry("empty", ""));
  ASSERT_TRUE(saveAddedSettings(saved, path));
  EXPECT_EQ(readFileBytes(path), std::string(kHeading) +
                                     "empty=\n"
                                     "gate_time_s=0.1\n"
                                     "high_resolution=true\n"
                                     "remote.address==::1 ü\n"
                                     "timebase_ppm.Built-in Audio Analog Stereo=-37.25\n");

  const AddedSettings loaded = loadAddedSettings(path);
  EXPECT_EQ(loaded.entries(), saved.entries());
  EXPECT_TRUE(loaded.get(kHighResolution));
  EXPECT_EQ(loaded.get(kGate), 0.1);

  const std::string bytes = readFileBytes(path);
  ASSERT_TRUE(saveAddedSettings(loaded, path));
  EXPECT_EQ(readFileBytes(path), bytes);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(AddedSettingsFile, NoFileLeavesEveryAddedFunctionOff) {
  TempFolder folder;
  std::filesystem::create_directories(folder.file("a folder.conf"));
  for (const std::string& path : {folder.file("missing.conf"), folder.file("a folder.conf"),
                                  std::string("/nonexistent/tavik-counter.conf"), std::string()}) {
    const AddedSettings settings = loadAddedSettings(path);
    EXPECT_TRUE(settings.entries().empty()) << path;
    EXPECT_FALSE(settings.get(kHighResolution)) << path;
  }
}

TEST(AddedSettingsFile, NamesThisProgramDoesNotKnowAreKept) {
  TempFolder folder;
  const std::string path = folder.file("tavik-counter.conf");
  writeFileBytes(path, "trend.span_s=86400\nhigh_resolution=false\nspectrum.max_hold=on\n");
  AddedSettings settings = loadAddedSettings(path);
  ASSERT_TRUE(settings.set(kHighResolution, true));
  ASSERT_TRUE(saveAddedSettings(settings, path));
  EXPECT_EQ(readFileBytes(path), std::string(kHeading) +
                                     "high_resolution=true\n"
                                     "spectrum.max_hold=on\n"
                                     "trend.span_s=86400\n");
}

struct FileCase {
  const char* name;
  std::string bytes;
  AddedSettings::Entries entries;
};

TEST(AddedSettingsFile, ReadsWhatItCanOfABadFile) {
  const char binary[] =
      "\x7f"
      "ELF\x02\x01\x01\x00\x00=\x00\n\xff\xfe=1\nok=1\n";
  const std::string longLine = "long=" + std::string(kAddedValueLimit + 1, 'x');
  // More settings than are held, in 2 MiB.
  std::string huge;
  for (int i = 0; huge.size() < (2u << 20); ++i) {
    std::string line = "n" + std::to_string(10000 + i) + "=";
    huge += line + std::string(999 - line.size(), 'v') + "\n";
  }
  const FileCase cases[] = {
      {"empty", "", {}},
      {"crlf and no last line end", "a=1\r\nb=2", {{"a", "1"}, {"b", "2"}}},
      {"blanks around the name", " \ta \t= 1 \n", {{"a", " 1 "}}},
      {"comments, blank lines, lines without =", "# a=1\n\n  \nb\n=2\n  #c=3\nd=4\n", {{"d", "4"}}},
      {"the last of a name counts", "a=1\na=2\n", {{"a", "2"}}},
      {"binary", std::string(binary, sizeof binary - 1), {{"ok", "1"}}},
      {"control characters and bad UTF-8",
       "a=1\x01\nb=\xc3\x28\nc=\xe2\x82\xac\n",
       {{"c", "\xe2\x82\xac"}}},
      {"a lone carriage return", "a=1\rb=2\n", {}},
      {"an overlong line", longLine + "\nafter=1\n", {{"after", "1"}}},
  };
  for (const FileCase& c : cases) {
    TempFolder folder;
    writeFileBytes(folder.file("t.conf"), c.bytes);
    EXPECT_EQ(loadAddedSettings(folder.file("t.conf")).entries(), c.entries) << c.name;
  }

  TempFolder folder;
  writeFileBytes(folder.file("huge.conf"), huge);
  const AddedSettings settings = loadAddedSettings(folder.file("huge.conf"));
  EXPECT_EQ(settings.entries().size(), kAddedEntryLimit);
  EXPECT_EQ(settings.entries().begin()->first, "n10000");
  EXPECT_EQ(settings.entries().rbegin()->first, "n11023");
}

TEST(AddedSettingsFile, TheLineTheReadLimitCutsIsLeftOut) {
  TempFolder folder;
  constexpr std::size_t kReadLimit = 1 << 20;
  const std::string comment = "#" + std::string(998, 'x') + "\n";
  std::string bytes = "first=1\n";
  while (bytes.size() + comment.size() < kReadLimit - 1000) bytes += comment;
  bytes += "last=1\n";
  bytes += "cut=" + std::string(3000, 'v') + "\n";
  bytes += "after=1\n";
  ASSERT_LT(bytes.find("cut="), kReadLimit);
  ASSERT_GT(bytes.find("after="), kReadLimit);
  writeFileBytes(folder.file("t.conf"), bytes);
  const AddedSettings settings = loadAddedSettings(folder.file("t.conf"));
  EXPECT_EQ(settings.entries(), (AddedSettings::Entries{{"first", "1"}, {"last", "1"}}));
}

TEST(AddedSettingsFile, ASaveThatCannotBeWrittenReportsIt) {
  TempFolder folder;
  writeFileBytes(folder.file("config"), "a file, not a folder");
  AddedSettings settings;
  ASSERT_TRUE(settings.set(kHighResolution, true));
  EXPECT_FALSE(saveAddedSettings(settings, folder.file("config") + "/tavik-counter.conf"));
  EXPECT_EQ(readFileBytes(folder.file("config")), "a file, not a folder");
}

// A crash or a power cut between writing the new file and renaming it leaves the old file,
// which is what the next start reads; the next save replaces both.
TEST(AddedSettingsFile, AFaultBeforeTheRenameLeavesTheOldFile) {
  TempFolder folder;
  const std::string path = folder.file("tavik-counter.conf");
  AddedSettings settings;
  ASSERT_TRUE(settings.set(kGate, 10.0));
  ASSERT_TRUE(saveAddedSettings(settings, path));
  const std::string old = readFileBytes(path);

  ASSERT_TRUE(settings.set(kGate, 0.1));
  ASSERT_TRUE(settings.set(kHighResolution, true));
  int faults = 0;
  EXPECT_FALSE(saveAddedSettings(settings, path, [&] {
    ++faults;
    // The new text is complete on the disk before anything replaces the old file.
    EXPECT_EQ(readFileBytes(path + ".new"),
              std::string(kHeading) + "gate_time_s=0.1\nhigh_resolution=true\n");
    return false;
  }));
  EXPECT_EQ(faults, 1);
  EXPECT_EQ(readFileBytes(path), old);
  EXPECT_EQ(loadAddedSettings(path).get(kGate), 10.0);
  EXPECT_FALSE(loadAddedSettings(path).get(kHighResolution));

  ASSERT_TRUE(saveAddedSettings(settings, path));
  EXPECT_EQ(loadAddedSettings(path).get(kGate), 0.1);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

// Once kept in a file, every change is in the file at once; a value stored again unchanged
// writes nothing.
TEST(AddedSettingsFile, KeptSettingsAreSavedAtEveryChange) {
  TempFolder folder;
  const std::string path = folder.file("tavik-counter.conf");
  AddedSettings settings;
  keepAddedSettingsIn(settings, path);
  ASSERT_TRUE(settings.set(kHighResolution, true));
  EXPECT_TRUE(loadAddedSettings(path).get(kHighResolution));
  ASSERT_TRUE(settings.set(kGate, 0.1));
  EXPECT_EQ(loadAddedSettings(path).get(kGate), 0.1);

  std::filesystem::remove(path);
  ASSERT_TRUE(settings.set(kGate, 0.1));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(settings.set(kGate, 20.0));
  EXPECT_FALSE(std::filesystem::exists(path));

  settings.remove("gate_time_s");
  EXPECT_EQ(readFileBytes(path), std::string(kHeading) + "high_resolution=true\n");
}

}  // namespace
