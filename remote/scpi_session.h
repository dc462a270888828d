#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "remote/scpi_command.h"
#include "remote/scpi_message.h"
#include "remote/scpi_status.h"

// One client's conversation with the instrument: runs its messages unit by unit through the
// command table, keeps its error queue, status and measurement, and collects the answers of
// each message into one line ("answer;answer\n"). A query that needs a new reading, or the end
// of the client's acquisition, holds the rest of its message until update() finds it there.
class ScpiSession {
 public:
  ScpiSession(std::span<const ScpiCommand> commands, RemoteInstrument& instrument);
  ScpiSession(const ScpiSession&) = delete;
  ScpiSession& operator=(const ScpiSession&) = delete;

  // Runs one message, a line without its terminator. Refused (false) while a message waits.
  // A byte that is not printable ASCII drops the message with -100.
  bool receive(std::string_view message);
  // True while a query waits for a reading.
  bool waiting() const { return afterReading_ != nullptr; }
  // True while a query waits or the client's acquisition still takes readings: update() is
  // then wanted after every reading.
  bool busy() const;
  // After a reading completed or capture stopped: takes the reading into the acquisition,
  // answers a waiting query when it can, then runs the rest of its message.
  void update();

  // Answers ready to be sent; the transport takes them.
  std::string& output() { return output_; }
  ScpiStatus& status() { return status_; }

 private:
  void takeReading();
  bool readyToAnswer() const;
  void answer(const std::string& text);
  void runUnits();
  void runUnit();
  bool checkLengths();
  const ScpiCommand* find();
  void finishMessage();

  std::span<const ScpiCommand> commands_;
  RemoteInstrument& instrument_;
  ScpiStatus status_;
  ScpiMeasurement measurement_;
  std::string message_;
  ScpiMessageReader reader_{{}};
  ScpiUnit unit_;
  std::string path_;  // the header path a relative header continues ("FREQ:" after FREQ:MODE)
  std::string answers_;
  bool answered_ = false;
  std::string output_;
  ScpiHandler afterReading_ = nullptr;
  ScpiWait wait_ = ScpiWait::None;
  uint64_t readingWanted_ = 0;
};
