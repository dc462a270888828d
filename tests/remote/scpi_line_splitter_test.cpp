#include "remote/scpi_line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pieces as texts: a line as itself, an overrun as "<overrun>".
std::vector<std::string> pieces(ScpiLineSplitter& splitter) {
  std::vector<std::string> out;
  ScpiLineSplitter::Piece piece;
  while (splitter.next(piece)) out.push_back(piece.overrun ? "<overrun>" : piece.line);
  return out;
}

TEST(ScpiLineSplitter, CutsAtNewlinesAcrossChunksAndDropsTheCarriageReturn) {
  ScpiLineSplitter splitter;
  splitter.append("*ID");
  EXPECT_TRUE(pieces(splitter).empty());
  splitter.append("N?\r\nSYST:ERR?\n\n*OPC?");
  EXPECT_EQ(pieces(splitter), (std::vector<std::string>{"*IDN?", "SYST:ERR?", ""}));
  splitter.append("\n");
  EXPECT_EQ(pieces(splitter), std::vector<std::string>{"*OPC?"});
}

TEST(ScpiLineSplitter, ALineOverTheLimitIsReportedOnceAndTheNextLineIsWhole) {
  ScpiLineSplitter splitter;
  const std::string longLine(5000, 'A');
  splitter.append(longLine.substr(0, 3000));
  splitter.append(longLine.substr(3000));
  splitter.append(longLine);  // still the same line: no second report
  splitter.append("\n*IDN?\n");
  EXPECT_EQ(pieces(splitter), (std::vector<std::string>{"<overrun>", "*IDN?"}));
  splitter.append(std::string(ScpiLineSplitter::kMaxLine, 'B') + "\n");
  EXPECT_EQ(pieces(splitter).at(0).size(), ScpiLineSplitter::kMaxLine);
}

}  // namespace
