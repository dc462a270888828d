#pragma once

#include <cstdint>

#include "audio/audio_input.h"
#include "audio/capture_control.h"
#include "audio/generator_player.h"
#include "audio/high_resolution_counter.h"
#include "core/instrument_state.h"
#include "core/window_services.h"
#include "remote/reading_count.h"
#include "remote/remote_distortion.h"
#include "remote/remote_meters.h"
#include "remote/remote_flutter_noise.h"

// The high-resolution frequency as the context menu (or the command's --hires and --gate) sets
// it: the counter, read for its settings and its reading, and the two settings changed as the
// menu changes them, so that the menu and the added settings file follow.
class HighResolutionSetting {
 public:
  virtual ~HighResolutionSetting() = default;
  virtual const HighResolutionCounter& counter() const = 0;
  virtual void setOn(bool on) = 0;
  // One of kHighResolutionGates.
  virtual void setGateSeconds(double seconds) = 0;
};

// What the remote commands reach: the record, the panel (the keys' captions and the edit
// boxes), start and stop of capture, the input devices and the count of readings.
struct RemoteInstrument {
  InstrumentState& state;
  WindowServices& panel;
  CaptureControl& capture;
  AudioInput& input;
  ReadingCount& readings;
  HighResolutionSetting* highResolution = nullptr;  // none: the commands answer -241
  RemoteDistortion* distortion = nullptr;           // none: the distortion queries answer -241
  RemoteMeters* meters = nullptr;  // none: the gain, phase and intermodulation queries answer -241
  GeneratorPlayer* generator = nullptr;  // none: the SOURce and OUTPut commands answer -241
  RemoteFlutterNoise* flutterNoise = nullptr;  // none: the flutter and noise queries answer -241
};
