#include "audio/capture_restart.h"

void restartCapture(CaptureControl& capture, WindowServices& panel) {
  capture.restartCapture(panel);
}
