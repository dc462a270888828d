#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/frame_tap.h"

struct sf_private_tag;  // libsndfile's SNDFILE

// A sound file read through libsndfile as 16-bit stereo frames, the form the sound card hands
// the instrument. Every sample format is read as a fraction of full scale and rounded to 16
// bits, so a 16-bit file's samples come through unchanged, wider ones are rounded and
// floating-point ones are scaled (libsndfile's own reading of floats as 16-bit integers would
// not scale them, and would turn a float file into near silence). A mono file feeds both
// channels; of a file with more than two channels the first two are read.
// Every frame read also goes, at the file's full resolution and its own rate, to the frame
// listener when there is one, as a sound card's frames go to its tap.
class SoundFileReader {
 public:
  SoundFileReader() = default;
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  // Opens `path` ("-" is the standard input). False with `error` set to one line that says
  // why: no such file, an empty file, not a sound file, or a file with no frames.
  bool open(const std::string& path, std::string& error);

  int sampleRate() const { return sampleRate_; }

  // Who hears every frame read, as fractions of full scale at the file's rate; nullptr for no
  // one. Set before the first read.
  void setFrameListener(AudioFrameListener* listener) { listener_ = listener; }

  // Reads up to out.size() / 2 frames into `out`, left and right interleaved. Returns the
  // frames read: fewer than asked at the end of the file, also of a truncated one.
  int64_t readFrames(std::span<int16_t> out);

  // Why the last read stopped short, when the decoder gave up on a damaged file; the empty text
  // at the plain end of a file, also of a truncated one.
  std::string readError() const;

 private:
  void tellListener(std::size_t frames);

  sf_private_tag* file_ = nullptr;
  int sampleRate_ = 0;
  int channels_ = 0;
  std::vector<double> scratch_;  // the file's own frames, before they become stereo
  std::vector<float> full_;      // stereo frames at full resolution, for the listener
  AudioFrameListener* listener_ = nullptr;
  uint64_t framesRead_ = 0;
};
