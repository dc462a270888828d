// The panel program's own command line, run as the shell runs it: --help and --version answer
// without a display, an unknown option is refused with status 2 before the panel starts.

#include <gtest/gtest.h>

#include <string>

#include "measure/measure_command.h"

namespace {

const std::string kPanelProgram = std::string(TAVIK_BUILD_DIR) + "/bin/tavik-counter";

// The program where no display can be reached: the X11 platform with no DISPLAY.
CommandResult runWithoutDisplay(const std::string& option, const TempFolder& folder) {
  return runProgram(
      "/usr/bin/env",
      {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", kPanelProgram, option},
      folder);
}

TEST(PanelCommandLine, HelpAndVersionAnswerWithoutADisplay) {
  TempFolder folder;
  const CommandResult version = runWithoutDisplay("--version", folder);
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.out.rfind("tavik-counter ", 0), 0u) << version.out;
  EXPECT_EQ(version.lines().size(), 1u);
  EXPECT_EQ(version.err, "");

  const CommandResult help = runWithoutDisplay("--help", folder);
  EXPECT_EQ(help.exitCode, 0) << help.err;
  EXPECT_EQ(help.out.rfind("Usage: tavik-counter", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--remote"), std::string::npos);
}

TEST(PanelCommandLine, AnUnknownOptionIsRefusedBeforeThePanelStarts) {
  TempFolder folder;
  const CommandResult refused =
      runProgram("/usr/bin/env", {"QT_QPA_PLATFORM=offscreen", kPanelProgram, "--bogus"}, folder);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.out, "");
  // Its one line (Qt may have said something of its own before it).
  EXPECT_NE(refused.err.find("tavik-counter: unknown option \"--bogus\" (see --help)\n"),
            std::string::npos)
      << refused.err;
}

}  // namespace
