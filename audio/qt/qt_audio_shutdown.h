#pragma once

// The end of the sound input's work with Qt Multimedia, as a program ends. Declared in main()
// right after the application object, it goes after every audio object declared later: its
// destructor then lets Qt Multimedia finish what those objects left (audio sources waiting to
// be destroyed from the event loop, notifications still queued), while the application object
// still exists.
class QtAudioShutdown {
 public:
  QtAudioShutdown() = default;
  ~QtAudioShutdown();
  QtAudioShutdown(const QtAudioShutdown&) = delete;
  QtAudioShutdown& operator=(const QtAudioShutdown&) = delete;
};

// Ends the process with `status` once main's own objects, the application among them, are gone:
// output flushed, leaks looked for under AddressSanitizer, and Qt's static objects left to the
// system. Qt Multimedia's PulseAudio main loop runs on in its own thread to the very end, and
// destroying Qt Multimedia's static objects at exit races with it: libpulse sends on a
// connection that is being torn down and aborts, or crashes, in about one run in seventy.
[[noreturn]] void endProcessAfterSoundWork(int status);
