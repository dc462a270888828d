#pragma once

#include <cstdint>

#include "remote/scpi_error_queue.h"

// One client's status reporting: the error queue, the standard event status register (*ESR?)
// with its enable mask (*ESE), and the status byte (*STB?) built from them.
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
  static constexpr uint8_t kEventSummary = 1 << 5;

  // Queues the error and sets the event bit of its class (-1xx command, -2xx execution,
  // -3xx device, -4xx query).
  void reportError(int code);
  // SYSTem:ERRor?: the oldest error, removed from the queue (0 when none).
  int nextError() { return errors_.pop(); }

  void operationComplete() { events_ |= kOperationComplete; }
  // *ESR?: the register, cleared by reading.
  uint8_t readEvents();
  void setEventEnable(uint8_t mask) { eventEnable_ = mask; }
  uint8_t eventEnable() const { return eventEnable_; }
  uint8_t statusByte() const;
  // *CLS: the queue and the event register emptied; the enable mask stays.
  void clear();

 private:
  ScpiErrorQueue errors_;
  uint8_t events_ = 0;
  uint8_t eventEnable_ = 0;
};
