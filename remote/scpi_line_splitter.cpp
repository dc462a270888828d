#include "remote/scpi_line_splitter.h"

void ScpiLineSplitter::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t newline = bytes.find('\n');
    const std::string_view part = bytes.substr(0, newline);
    if (!dropping_) {
      if (current_.size() + part.size() > kMaxLine) {
        dropping_ = true;
        current_.clear();
        ready_.push_back({true, {}});
      } else {
        current_.append(part);
      }
    }
    if (newline == std::string_view::npos) return;
    if (!dropping_) {
      if (!current_.empty() && current_.back() == '\r') current_.pop_back();
      ready_.push_back({false, std::move(current_)});
    }
    current_.clear();
    dropping_ = false;
    bytes.remove_prefix(newline + 1);
  }
}

bool ScpiLineSplitter::next(Piece& piece) {
  if (ready_.empty()) return false;
  piece = std::move(ready_.front());
  ready_.pop_front();
  return true;
}
