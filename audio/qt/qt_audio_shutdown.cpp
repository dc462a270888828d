#include "audio/qt/qt_audio_shutdown.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define TAVIK_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIK_LEAK_CHECK 1
#endif
#endif
#ifdef TAVIK_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

QtAudioShutdown::~QtAudioShutdown() {
  if (QCoreApplication::instance() == nullptr) return;
  // Objects whose deletion was deferred, then whatever their destruction queued.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void endProcessAfterSoundWork(int status) {
  std::fflush(nullptr);
#ifdef TAVIK_LEAK_CHECK
  __lsan_do_leak_check();
#endif
  std::_Exit(status);
}
