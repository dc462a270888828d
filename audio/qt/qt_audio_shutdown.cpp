#include "audio/qt/qt_audio_shutdown.h"

#include <QCoreApplication>
#include <QEvent>

QtAudioShutdown::~QtAudioShutdown() {
  if (QCoreApplication::instance() == nullptr) return;
  // Objects whose deletion was deferred, then whatever their destruction queued.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
