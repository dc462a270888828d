#pragma once

// The end of the sound input's work with Qt Multimedia, as a program ends. Declared in main()
// right after the application object, it goes after every audio object declared later: its
// destructor then lets Qt Multimedia finish what those objects left (audio sources waiting to
// be destroyed from the event loop, notifications still queued), while the application object
// still exists and before any of Qt's static objects go.
class QtAudioShutdown {
 public:
  QtAudioShutdown() = default;
  ~QtAudioShutdown();
  QtAudioShutdown(const QtAudioShutdown&) = delete;
  QtAudioShutdown& operator=(const QtAudioShutdown&) = delete;
};
