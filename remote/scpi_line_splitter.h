#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

// Cuts a client's bytes into messages at "\n" ("\r\n" as well: the "\r" is dropped). A line
// longer than kMaxLine bytes is dropped whole, however long it runs, and reported once as an
// overrun when its "\n" arrives or when it passes the limit; the lines after it are whole.
class ScpiLineSplitter {
 public:
  static constexpr std::size_t kMaxLine = 4096;

  struct Piece {
    bool overrun = false;
    std::string line;  // without its terminator
  };

  void append(std::string_view bytes);
  // The oldest line or overrun not yet taken; false when there is none.
  bool next(Piece& piece);
  bool empty() const { return ready_.empty(); }

 private:
  std::string current_;
  bool dropping_ = false;  // the current line passed kMaxLine: its bytes go nowhere
  std::deque<Piece> ready_;
};
