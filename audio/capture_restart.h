#pragma once

#include "audio/capture_control.h"
#include "core/window_services.h"

// The restart of the counting-mode keys (FFT, Traditional, LF), after the key has set its mode:
// stop capture, handle pending events, start capture in the new mode. Starts capture also
// when it was stopped. Does not start when the program ended at the yield.
void restartCapture(CaptureControl& capture, WindowServices& panel);
