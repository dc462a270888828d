#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What a sound output plays: asked for the next frames whenever the device wants more. Calls
// arrive from the event loop of the instrument's one thread.
class AudioOutputSource {
 public:
  virtual ~AudioOutputSource() = default;
  // Fills `samples` with the next samples.size() / channels frames, interleaved, as fractions
  // of full scale (-1 .. 1). Called often with small blocks: allocates nothing.
  virtual void render(std::span<float> samples, int channels) = 0;
};

// Told by an AudioOutput that the device stopped playing. Calls arrive from the event loop,
// never from inside the device's own data requests.
class AudioOutputListener {
 public:
  virtual ~AudioOutputListener() = default;
  // The open device stopped working (removed, failed, stopped taking sound); it plays no more
  // and asks the source for nothing more.
  virtual void outputFailed(std::string_view reason) = 0;
};

// The sound-card output: count and name the output devices, open one at a rate and channel
// count, pull frames from a source while it plays, stop.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Devices are numbered 0 .. deviceCount() - 1.
  virtual int deviceCount() = 0;
  // The name of device `index`; nothing when the query fails.
  virtual std::optional<std::string> deviceName(int index) = 0;

  // Who hears of failures; nullptr for no one.
  virtual void setListener(AudioOutputListener* listener) = 0;

  // Opens device `index` at `samplesPerSec` with `channels` (1 or 2) and starts playing what
  // `source` renders; the source must stay until close(). False when the device does not open;
  // nothing is then open. An open device is closed first.
  virtual bool open(int index, uint32_t samplesPerSec, int channels, AudioOutputSource& source) = 0;

  // Stops playing: the source is asked for nothing more. Harmless when nothing is open.
  virtual void close() = 0;

  // Closes the device from the event loop once the sound rendered so far and `ms` more have been
  // heard, so that a fade to silence ends the playing, not a cut; the source is asked for frames
  // until then. A later open(), close() or closeLater() replaces it; a negative `ms` withdraws it.
  virtual void closeLater(int ms) = 0;

  // A device is open and has not failed.
  virtual bool playing() const = 0;
};
