/*
 * Checks saving and loading of the twenty-record settings file. It covers the exact bytes of a
 * first start, a round trip through every field in kSettingsTable, the way reals are written, and
 * what a damaged, huge, missing or unwritable file does. defaults() gives the state that
 * prepareRecord leaves, and each load starts from it, so any field a bad file cannot set keeps
 * that value.
 */
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/program_steps.h"
#include "core/settings_table.h"
#include "support/temp_folder.h"

namespace {

std::unique_ptr<InstrumentState> defaults() {
  auto state = std::make_unique<InstrumentState>();
  prepareRecord(*state);
  return state;
}

// Twenty CRLF records with empty quoted texts. The only 1 is the seventeenth record, LevelPkpk.
const char kFirstStartFile[] =
    "0\r\n0\r\n\"\"\r\n\"\"\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
    "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n";

TEST(SettingsFile, FirstStartWritesTwentyLines) {
  TempFolder folder;
  const auto state = defaults();
  saveSettings(*state, folder.file("qx7150settings.ini"));
  EXPECT_EQ(readFileBytes(folder.file("qx7150settings.ini")), kFirstStartFile);
}

TEST(SettingsFile, EveryFieldComesBack) {
  TempFolder folder;
  auto saved = std::make_unique<InstrumentState>();
  int16_t small = 1;
  // Gives each Int16 field a distinct value, 1, 2, 3 and so on, so a record read into the wrong
  // field shows up.
  for (const SettingField& f : kSettingsTable) {
    if (f.kind == SettingKind::Int16) (*saved).*f.int16Field = static_cast<int16_t>(small++);
  }
  // The ends of each type's range and a negative DeviceId must survive the text round trip.
  saved->AveFreqOn = -32768;
  saved->AveCount = 2147483647;
  saved->DeviceId = -7;
  saved->FreqText.assign("1,001.3 \"x\"");  // a text with commas (and no quote at the end)
  // The commas and blanks in this text must come back whole, although commas split items elsewhere
  // in the file.
  saved->FreqText.assign("1, 001.3, x");
  saved->LevelText.assign("");
  saved->TrigLevel = 0.1;
  // A tiny real written in E form must read back bit for bit.
  saved->CalReference = 1e-300;
  const std::string path = folder.file("s.ini");
  saveSettings(*saved, path);

  auto loaded = defaults();
  loadSettings(*loaded, path);
  // Compares each field through its member pointer, chosen by its kind.
  for (const SettingField& f : kSettingsTable) {
    switch (f.kind) {
      case SettingKind::Int16:
        EXPECT_EQ((*loaded).*f.int16Field, (*saved).*f.int16Field) << f.name;
        break;
      case SettingKind::Int32:
        EXPECT_EQ((*loaded).*f.int32Field, (*saved).*f.int32Field) << f.name;
        break;
      case SettingKind::Real:
        EXPECT_EQ((*loaded).*f.realField, (*saved).*f.realField) << f.name;
        break;
      case SettingKind::Text:
        EXPECT_EQ(((*loaded).*f.textField).view(), ((*saved).*f.textField).view()) << f.name;
        break;
    }
  }
  // A large real is written as 2.5E+20, with the exponent's sign, and reads back equal.
  saved->TrigLevel = 2.5e20;
  saveSettings(*saved, path);
  loadSettings(*loaded, path);
  EXPECT_EQ(loaded->TrigLevel, 2.5e20);
  EXPECT_NE(readFileBytes(path).find("\r\n2.5E+20\r\n"), std::string::npos);
}

TEST(SettingsFile, WritesRealsInTheirShortestForm) {
  TempFolder folder;
  auto state = defaults();
  state->TrigLevel = 50;
  state->CalReference = 1;
  saveSettings(*state, folder.file("s.ini"));
  const std::string bytes = readFileBytes(folder.file("s.ini"));
  // The reals 50 and 1 appear with no point or exponent, among the zeros around them.
  EXPECT_NE(bytes.find("0\r\n50\r\n0\r\n0\r\n0\r\n1\r\n"), std::string::npos) << bytes;
}

struct BadFileCase {
  const char* name;
  std::string bytes;
  int16_t aveFreqOn;
  int32_t aveCount;
  const char* freqText;
  int16_t levelPkpk;
};

TEST(SettingsFile, LoadsWhatItCanOfABadFile) {
  // 70000 fits no Int16 and 1e400 no double, so both keep the default, while text that is not a
  // number, such as abc, NaN or inf, reads 0. An unclosed quote runs to the end of the file, and
  // the overlong line leaves FreqText empty. Commas, tabs and bare line feeds all separate items,
  // and 2.5 rounds to 2. Seventeen records with LevelPkpk 0 overwrite its default of 1.
  const BadFileCase cases[] = {
      {"empty", "", 0, 0, "", 1},
      {"short", "1\r\n25\r\n", 1, 25, "", 1},
      {"binary", std::string("\x01\xff\x00\x80\"abc", 9), 0, 0, "", 1},
      {"lf only", "1\n40\n\"1001.3\"\n", 1, 40, "1001.3", 1},
      {"out of range keeps default", "70000\r\n1e400\r\n", 0, 0, "", 1},
      {"not a number reads 0", "abc\r\nNaN\r\n\"x\"\r\n", 0, 0, "x", 1},
      {"inf", "inf\r\n-inf\r\n", 0, 0, "", 1},
      {"unbalanced quote", "1\r\n2\r\n\"no end\r\n0\r\n", 1, 2, "no end\r\n0\r\n", 1},
      {"overlong line", "1\r\n2\r\n\"" + std::string(100000, 'x') + "\"\r\n", 1, 2, "", 1},
      {"commas split items", "1,30,\"a\"\r\n", 1, 30, "a", 1},
      {"blanks and halves", "  1 \r\n 2.5\r\n", 1, 2, "", 1},
      {"a tab ends a number as a blank does", "1\t2\r\n", 1, 2, "", 1},
      {"a line feed ends a number", "1\n2\r\n", 1, 2, "", 1},
      {"no level type",
       "0\r\n0\r\n\"\"\r\n\"\"\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
       "0\r\n0\r\n0\r\n",
       0, 0, "", 0},
  };
  // A new folder and a fresh default state for each case.
  for (const auto& c : cases) {
    TempFolder folder;
    writeFileBytes(folder.file("s.ini"), c.bytes);
    auto state = defaults();
    loadSettings(*state, folder.file("s.ini"));
    EXPECT_EQ(state->AveFreqOn, c.aveFreqOn) << c.name;
    EXPECT_EQ(state->AveCount, c.aveCount) << c.name;
    EXPECT_EQ(state->FreqText.view(), c.freqText) << c.name;
    EXPECT_EQ(state->LevelPkpk, c.levelPkpk) << c.name;
  }
}

TEST(SettingsFile, AHugeFileIsReadOnlyAsFarAsItsRecords) {
  TempFolder folder;
  {
    std::string bytes(kFirstStartFile);
    // The first record becomes 1, so AveFreqOn shows that the head of the file was read.
    bytes.replace(0, 1, "1");
    // The digits start a line after the twentieth record, and the load must still give the twenty
    // records their values.
    bytes += std::string(8 << 20, '7');  // 8 MiB of garbage after the twenty records
    writeFileBytes(folder.file("s.ini"), bytes);
  }
  auto state = defaults();
  loadSettings(*state, folder.file("s.ini"));
  EXPECT_EQ(state->AveFreqOn, 1);
  EXPECT_EQ(state->LevelPkpk, 1);
}

// loadSettings returns false only when the path does not exist. A folder path returns true but
// leaves the defaults.
TEST(SettingsFile, MissingFileOrFolderLeavesDefaultsAndNothingFails) {
  TempFolder folder;
  auto state = defaults();
  // Only a missing file is a first start; a folder in the file's place is a file that exists
  // and cannot be read.
  EXPECT_FALSE(loadSettings(*state, folder.file("missing.ini")));
  EXPECT_FALSE(loadSettings(*state, folder.file("missing-folder/s.ini")));
  EXPECT_TRUE(loadSettings(*state, folder.path().string()));
  EXPECT_EQ(state->LevelPkpk, 1);
  EXPECT_EQ(state->AveCount, 0);

  // A folder whose owner may read and enter but not write. Saving into it, or onto a folder path,
  // must return without failing the test.
  std::filesystem::create_directories(folder.path() / "ro");
  std::filesystem::permissions(folder.path() / "ro", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
  saveSettings(*state, (folder.path() / "ro" / "s.ini").string());  // silent
  saveSettings(*state, folder.path().string());                     // silent
  SUCCEED();
}

// saveSettings creates the missing config and tavik-counter folders before it writes the
// first-start bytes.
TEST(SettingsFile, CreatesItsFolderWhenMissing) {
  TempFolder folder;
  const auto state = defaults();
  const std::string path = (folder.path() / "config" / "tavik-counter" / "q.ini").string();
  saveSettings(*state, path);
  EXPECT_EQ(readFileBytes(path), kFirstStartFile);
}

}  // namespace
