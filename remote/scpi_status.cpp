#include "remote/scpi_status.h"

namespace {

uint8_t eventBitOf(int code) {
  if (code <= -100 && code > -200) return ScpiStatus::kCommandError;
  if (code <= -200 && code > -300) return ScpiStatus::kExecutionError;
  if (code <= -300 && code > -400) return ScpiStatus::kDeviceError;
  if (code <= -400 && code > -500) return ScpiStatus::kQueryError;
  return 0;
}

}  // namespace

void ScpiStatus::reportError(int code) {
  errors_.push(code);
  events_ |= eventBitOf(code);
}

uint8_t ScpiStatus::readEvents() {
  const uint8_t events = events_;
  events_ = 0;
  return events;
}

uint8_t ScpiStatus::statusByte() const {
  uint8_t byte = 0;
  if (!errors_.empty()) byte |= kErrorAvailable;
  if ((events_ & eventEnable_) != 0) byte |= kEventSummary;
  return byte;
}

void ScpiStatus::clear() {
  errors_.clear();
  events_ = 0;
}
