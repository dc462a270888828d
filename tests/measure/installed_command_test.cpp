// The instrument installed into a prefix of its own: the programs, the desktop entry, its icon
// and metainfo land where a desktop looks for them, and the installed command measures.

#include <gtest/gtest.h>

#include <filesystem>

#include "measure/measure_command.h"
#include "measure/sound_files.h"

namespace {

TEST(InstalledInstrument, InstallsBothProgramsTheDesktopEntryAndAWorkingCommand) {
  TempFolder folder;
  const std::filesystem::path prefix = folder.path() / "prefix";
  const CommandResult install = runProgram(
      TAVIK_CMAKE_COMMAND, {"--install", TAVIK_BUILD_DIR, "--prefix", prefix.string()}, folder);
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

  for (const char* file :
       {"bin/tavik-counter", "bin/qx7150-measure", "share/applications/tavik-counter.desktop",
        "share/icons/hicolor/16x16/apps/tavik-counter.png",
        "share/icons/hicolor/32x32/apps/tavik-counter.png",
        "share/icons/hicolor/256x256/apps/tavik-counter.png",
        "share/icons/hicolor/scalable/apps/tavik-counter.svg",
        "share/metainfo/org.tavik.TavikCounter.metainfo.xml"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / file)) << file;
  }
  const std::string desktop =
      readFileBytes((prefix / "share/applications/tavik-counter.desktop").string());
  EXPECT_NE(desktop.find("\nExec=tavik-counter\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=tavik-counter\n"), std::string::npos) << desktop;

  const std::string command = (prefix / "bin/qx7150-measure").string();
  const CommandResult version = runProgram(command, {"--version"}, folder);
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.out.rfind("qx7150-measure ", 0), 0u) << version.out;

  const std::string tone = folder.file("tone.wav");
  writeSoundFile(tone, 44100, 2, kWav16, 2 * kBuffer, sineTone(1000, 44100));
  const CommandResult measured = runProgram(command, {tone}, folder);
  EXPECT_EQ(measured.exitCode, 0) << measured.err;
  EXPECT_EQ(measured.out, "Frequency, Level, Time\n1001.3, 682.0, 0.000\n1001.3, 682.0, 0.093\n");
}

}  // namespace
