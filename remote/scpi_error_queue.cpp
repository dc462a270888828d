#include "remote/scpi_error_queue.h"

#include "remote/scpi_error.h"

void ScpiErrorQueue::push(int code) {
  if (count_ == kCapacity) return;  // full: the overflow entry is already the newest
  const std::size_t at = (oldest_ + count_) % kCapacity;
  ++count_;
  codes_[at] = count_ == kCapacity ? scpi_error::kQueueOverflow : code;
}

int ScpiErrorQueue::pop() {
  if (count_ == 0) return scpi_error::kNone;
  const int code = codes_[oldest_];
  oldest_ = (oldest_ + 1) % kCapacity;
  --count_;
  return code;
}
