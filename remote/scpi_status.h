#pragma once

#include <cstdint>

#include "remote/scpi_error_queue.h"

// One of SCPI's status registers: a condition (what holds now), an event register that latches
// every condition bit as it becomes true (read and cleared by its query), and the enable mask
// that lets events reach the status byte.
struct ScpiStatusRegister {
  uint16_t condition = 0;
  uint16_t events = 0;
  uint16_t enable = 0;

  void set(uint16_t bit, bool on);
  uint16_t readEvents();
  bool summary() const { return (events & enable) != 0; }
};

// One client's status reporting: the error queue, the standard event status register (*ESR?)
// with its enable mask (*ESE), the operation and questionable registers (STATus:OPERation,
// STATus:QUEStionable), and the status byte (*STB?) built from them with its service request
// enable mask (*SRE).
class ScpiStatus {
 public:
  // Bits of the standard event status register.
  static constexpr uint8_t kOperationComplete = 1 << 0;
  static constexpr uint8_t kQueryError = 1 << 2;
  static constexpr uint8_t kDeviceError = 1 << 3;
  static constexpr uint8_t kExecutionError = 1 << 4;
  static constexpr uint8_t kCommandError = 1 << 5;
  // Bits of the status byte.
  static constexpr uint8_t kErrorAvailable = 1 << 2;
  static constexpr uint8_t kQuestionableSummary = 1 << 3;
  static constexpr uint8_t kEventSummary = 1 << 5;
  static constexpr uint8_t kMasterSummary = 1 << 6;
  static constexpr uint8_t kOperationSummary = 1 << 7;
  // Bits of the operation register: readings are being taken after INITiate.
  static constexpr uint16_t kMeasuring = 1 << 4;
  // Bits of the questionable register: the last reading taken of a voltage or of a frequency
  // (or period) was none.
  static constexpr uint16_t kVoltageQuestionable = 1 << 0;
  static constexpr uint16_t kFrequencyQuestionable = 1 << 5;

  // Queues the error and sets the event bit of its class (-1xx command, -2xx execution,
  // -3xx device, -4xx query).
  void reportError(int code);
  // SYSTem:ERRor?: the oldest error, removed from the queue (0 when none).
  int nextError() { return errors_.pop(); }
  std::size_t errorCount() const { return errors_.size(); }

  void operationComplete() { events_ |= kOperationComplete; }
  // *ESR?: the register, cleared by reading.
  uint8_t readEvents();
  void setEventEnable(uint8_t mask) { eventEnable_ = mask; }
  uint8_t eventEnable() const { return eventEnable_; }
  void setServiceRequestEnable(uint8_t mask) {
    serviceRequestEnable_ = static_cast<uint8_t>(mask & ~kMasterSummary);
  }
  uint8_t serviceRequestEnable() const { return serviceRequestEnable_; }
  uint8_t statusByte() const;

  ScpiStatusRegister& operation() { return operation_; }
  ScpiStatusRegister& questionable() { return questionable_; }
  // STATus:PRESet: the operation and questionable enable masks cleared.
  void preset();
  // *CLS: the queue and every event register emptied; the enable masks stay.
  void clear();

 private:
  ScpiErrorQueue errors_;
  uint8_t events_ = 0;
  uint8_t eventEnable_ = 0;
  uint8_t serviceRequestEnable_ = 0;
  ScpiStatusRegister operation_;
  ScpiStatusRegister questionable_;
};
