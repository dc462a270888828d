// A remote client's bytes, any bytes, through the line splitter and a session over the command
// table, with a silent panel and a capture that needs no sound card. Every query that waits is
// given its reading. What must hold: answers are printable ASCII lines, the error queue stays
// within its size, the boxes hold only what the cycle can read, the counting mode is one mode,
// and no message is left waiting once its reading has come.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/measure/silent_window_services.h"
#include "core/number_rules.h"
#include "fuzz/fuzz_target.h"
#include "remote/scpi_commands.h"
#include "remote/scpi_line_splitter.h"
#include "remote/scpi_session.h"

namespace {

class FlagCapture : public CaptureControl {
 public:
  void startCapture() override { running_ = true; }
  void stopCapture() override { running_ = false; }
  bool capturing() const override { return running_; }

 private:
  bool running_ = false;
};

// Two inputs that never deliver.
class NamedInputs : public AudioInput {
 public:
  int deviceCount() override { return 2; }
  std::optional<std::string> deviceName(int index) override {
    if (index == 1) return std::nullopt;
    return std::string("Line \"In\"");
  }
  void setListener(AudioInputListener*) override {}
  bool open(int, const WaveFormatRecord&) override { return true; }
  void addBuffer(WaveHeaderRecord&) override {}
  void reset() override {}
  void close() override {}
};

void checkAnswers(std::string_view output) {
  fuzzCheck(output.empty() || output.back() == '\n', "an answer does not end its line");
  for (const char c : output) {
    const auto byte = static_cast<unsigned char>(c);
    fuzzCheck(c == '\n' || (byte >= 0x20 && byte < 0x7f),
              "an answer holds the byte " + std::to_string(byte));
  }
}

void checkBox(SilentWindowServices& panel, PanelElement box, double low, double high) {
  const std::string text = panel.text(box);
  const auto value = textToNumber(text);
  fuzzCheck(value && *value >= low && *value <= high,
            "a box holds \"" + text + "\", not a value the cycle reads");
}

}  // namespace

void fuzzScpi(FuzzInput input) {
  auto state = std::make_unique<InstrumentState>();
  state->LevelPkpk = 1;
  SilentWindowServices panel;
  panel.setText(PanelElement::Text2, "30");
  panel.setText(PanelElement::Text3, "2");
  FlagCapture capture;
  NamedInputs inputs;
  ReadingCount readings;
  RemoteInstrument instrument{*state, panel, capture, inputs, readings};
  ScpiSession session(instrumentCommands(), instrument);
  ScpiLineSplitter splitter;
  splitter.append(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
  splitter.append("\n");  // the last line, ended

  ScpiLineSplitter::Piece piece;
  while (splitter.next(piece)) {
    if (piece.overrun) {
      session.status().reportError(-363);
      continue;
    }
    fuzzCheck(session.receive(piece.line), "a session waited between messages");
    // Each waiting query gets its readings, as many as SAMPle:COUNt asks; a message may hold
    // several such queries.
    const auto mostReadings =
        static_cast<int64_t>(piece.line.size() + 1) * (ScpiMeasurement::kMaxSamples + 1);
    for (int64_t reading = 0; session.waiting(); ++reading) {
      fuzzCheck(reading <= mostReadings, "a message never stops waiting");
      readings.lastWith = measuredWith(*state);
      ++readings.completed;
      session.update();
    }
    checkAnswers(session.output());
    session.output().clear();
    checkBox(panel, PanelElement::Text2, 1, 1000);
    checkBox(panel, PanelElement::Text3, 1, 100);
    fuzzCheck(!(state->TraditionalMode != 0 && state->LowFreqMode != 0), "two counting modes");
  }
  int errors = 0;
  while (session.status().nextError() != 0) ++errors;
  fuzzCheck(errors <= static_cast<int>(ScpiErrorQueue::kCapacity), "the error queue overran");
}

TAVIK_FUZZ_ENTRY(fuzzScpi)
