#pragma once

#include <span>
#include <string>

struct sf_private_tag;  // libsndfile's SNDFILE

// A WAV file written through libsndfile from frames given as fractions of full scale (-1 .. 1),
// interleaved, at 16 or 24 bits or as 32-bit floats. A 16- or 24-bit sample is the value times
// 2^15 or 2^23, rounded to the nearest step and clipped at full scale, so a value already on a
// step (a dithered signal, say) is stored exactly; floats are stored as they are. Dither, where a
// signal needs it, is the caller's.
class SoundFileWriter {
 public:
  SoundFileWriter() = default;
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // The sample widths a file can be written with.
  static bool bitsAccepted(int bits) { return bits == 16 || bits == 24 || bits == 32; }

  // Creates (or empties) `path`. False with `error` set to one line that says why: a width not
  // offered, a rate or channel count libsndfile refuses, or a file that cannot be made.
  bool open(const std::string& path, int sampleRate, int channels, int bits, std::string& error);

  // Stores `text` as the file's comment (a WAV file's ICMT). Call after open, before write.
  // False with `error` set when the format takes no comment.
  bool setComment(const std::string& text, std::string& error);

  // Appends whole frames (interleaved.size() is a multiple of the channel count). False with
  // `error` set when the file could not take them all (a full disk, say).
  bool write(std::span<const float> interleaved, std::string& error);

  // Finishes the file's header. False with `error` set when the last frames could not be
  // written. A writer that is destroyed open closes its file the same way, unchecked.
  bool close(std::string& error);

 private:
  bool writeSteps(std::span<const float> interleaved, double steps);

  sf_private_tag* file_ = nullptr;
  std::string path_;
  int channels_ = 0;
  int bits_ = 0;
};
