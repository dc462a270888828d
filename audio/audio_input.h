#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "audio/frame_tap.h"
#include "core/instrument_state.h"

// Told by an AudioInput what became of the buffer it holds. Calls arrive from the event loop
// of the instrument's one thread, never from inside the device's own data delivery.
class AudioInputListener {
 public:
  virtual ~AudioInputListener() = default;
  // The handed-over buffer is full: its header's done flag is set and the device holds it no
  // longer.
  virtual void bufferFilled() = 0;
  // The open device stopped working (removed, failed, stopped delivering sound).
  virtual void inputFailed(std::string_view reason) = 0;
};

// The sound-card input: count and name the input devices, open one for 16-bit stereo PCM,
// take one buffer of 4096 frames at a time, give it back full, reset and close.
class AudioInput {
 public:
  virtual ~AudioInput() = default;

  // Devices are numbered 0 .. deviceCount() - 1.
  virtual int deviceCount() = 0;
  // The name of device `index`; nothing when the query fails.
  virtual std::optional<std::string> deviceName(int index) = 0;

  // Who hears of filled buffers and failures; nullptr for no one.
  virtual void setListener(AudioInputListener* listener) = 0;

  // Who hears of every delivered frame, also those no buffer takes; nullptr for no one. An
  // input that cannot tell keeps nobody informed.
  virtual void setFrameListener(AudioFrameListener* /*listener*/) {}

  // Opens device `index` with `format` (16-bit stereo PCM at 44100 or 11025 samples/s) and
  // starts it. False when it does not open; nothing is then open.
  virtual bool open(int index, const WaveFormatRecord& format) = 0;

  // Hands over one buffer: the device writes header.bufferLength bytes of frames at
  // header.data, sets kWaveHeaderDone in header.flags and then tells the listener. Sound that
  // arrives while no buffer is handed over is lost. The header must stay in place until the
  // buffer is full or the input is reset.
  virtual void addBuffer(WaveHeaderRecord& header) = 0;

  // Takes back a buffer that is not full yet (it stays not done) and stops delivering.
  virtual void reset() = 0;
  // Closes the device. Harmless when nothing is open.
  virtual void close() = 0;
};
