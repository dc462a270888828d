#pragma once

#include <array>
#include <cstddef>

// One client's error queue: errors in the order they happened, read oldest first. When it is
// full, the newest entry becomes -350 "Queue overflow" and later errors are lost until the
// client reads.
class ScpiErrorQueue {
 public:
  static constexpr std::size_t kCapacity = 20;

  void push(int code);
  // The oldest error, removed; 0 when the queue is empty.
  int pop();
  void clear() { count_ = 0; }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

 private:
  std::array<int, kCapacity> codes_{};
  std::size_t oldest_ = 0;
  std::size_t count_ = 0;
};
