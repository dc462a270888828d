// A file dialog's filter, from the instrument's form to Qt's.

#include "core/file_filter.h"

#include <gtest/gtest.h>

// Each case pairs a bar-separated instrument filter with its Qt form: blank patterns drop out, a
// name with no patterns gets (*), and an empty or blank filter gives empty text.
TEST(FileFilter, InstrumentFormBecomesQtForm) {
  const struct {
    const char* filter;
    const char* qt;
  } cases[] = {
      {"Data Log Files|*.txt;", "Data Log Files (*.txt)"},
      {"Data Log Files|*.txt", "Data Log Files (*.txt)"},
      {"Logs|*.txt;*.log|All Files|*.*", "Logs (*.txt *.log);;All Files (*.*)"},
      {"Logs| *.txt ; ;*.csv;", "Logs (*.txt *.csv)"},
      {"Anything", "Anything (*)"},
      {"Anything|", "Anything (*)"},
      {"", ""},
      {"  ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(toQtFileFilter(c.filter), c.qt) << c.filter;
}
