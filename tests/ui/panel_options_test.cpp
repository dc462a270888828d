// The panel program's command line: --help and --version answer before anything starts, an
// argument it does not know is refused.

#include "ui/panel_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string_view>;

TEST(PanelOptions, HelpAndVersionAnswer) {
  EXPECT_EQ(panelOptionAnswer({"tavik-counter", "--version"}, "1.2.3"), "tavik-counter 1.2.3\n");
  EXPECT_EQ(panelOptionAnswer({"tavik-counter", "--remote", "5025", "--help"}, "1"),
            panelUsageText());
  EXPECT_EQ(panelOptionAnswer({"tavik-counter", "-h"}, "1"), panelUsageText());
  // A port named --help is --remote's value, not a question.
  EXPECT_FALSE(panelOptionAnswer({"tavik-counter", "--remote", "--help"}, "1"));
  EXPECT_FALSE(panelOptionAnswer({"tavik-counter"}, "1"));
  EXPECT_NE(panelUsageText().find("--remote"), std::string::npos);
  EXPECT_NE(panelUsageText().find("Ctrl+Q"), std::string::npos);
}

TEST(PanelOptions, UnknownArgumentsAreNamed) {
  struct Case {
    Arguments arguments;
    std::optional<std::string> refused;
  };
  const Case cases[] = {
      {{"tavik-counter"}, {}},
      {{"tavik-counter", "--remote", "5025"}, {}},
      {{"tavik-counter", "--remote=127.0.0.1:5025"}, {}},
      {{"tavik-counter", "--remote"}, {}},  // --remote says what it misses
      {{"tavik-counter", "--verbose"}, "unknown option \"--verbose\" (see --help)"},
      {{"tavik-counter", "-x"}, "unknown option \"-x\" (see --help)"},
      {{"tavik-counter", "--remote", "5025", "extra"},
       "unexpected argument \"extra\" (see --help)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unknownPanelArgument(c.arguments), c.refused)
        << (c.arguments.size() > 1 ? c.arguments[1] : "none");
  }
}

}  // namespace
