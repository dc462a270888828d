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

void ScpiStatusRegister::set(uint16_t bit, bool on) {
  if (on && (condition & bit) == 0) events = static_cast<uint16_t>(events | bit);
  condition = static_cast<uint16_t>(on ? condition | bit : condition & ~bit);
}

uint16_t ScpiStatusRegister::readEvents() {
  const uint16_t read = events;
  events = 0;
  return read;
}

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
  if (questionable_.summary()) byte |= kQuestionableSummary;
  if ((events_ & eventEnable_) != 0) byte |= kEventSummary;
  if (operation_.summary()) byte |= kOperationSummary;
  if ((byte & serviceRequestEnable_) != 0) byte |= kMasterSummary;
  return byte;
}

void ScpiStatus::preset() {
  operation_.enable = 0;
  questionable_.enable = 0;
}

void ScpiStatus::clear() {
  errors_.clear();
  events_ = 0;
  operation_.events = 0;
  questionable_.events = 0;
}
