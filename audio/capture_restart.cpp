#include "audio/capture_restart.h"

void restartCapture(CaptureControl& capture, WindowServices& panel) {
  capture.stopCapture();
  if (!panel.yield()) return;
  capture.startCapture();
}
