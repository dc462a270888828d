#include "app/measure/sound_file_writer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

std::vector<double> readBack(const std::string& path, SF_INFO& info) {
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  std::vector<double> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_read_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  return samples;
}

std::string scratchPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

}  // namespace

// Each width stores values on its steps exactly, rounds values between steps to the nearest,
// and clips beyond full scale; floats come back as written.
TEST(SoundFileWriter, StoresEachWidthExactly) {
  struct Case {
    int bits;
    int format;
    double step;
  };
  for (const Case c : {Case{16, SF_FORMAT_PCM_16, 1.0 / 32768},
                       Case{24, SF_FORMAT_PCM_24, 1.0 / 8388608}, Case{32, SF_FORMAT_FLOAT, 0}}) {
    SCOPED_TRACE(c.bits);
    const std::string path = scratchPath("writer_" + std::to_string(c.bits) + ".wav");
    const std::vector<float> frames = {0.0F,
                                       -1.0F,
                                       0.25F,
                                       0.123456789F,
                                       static_cast<float>(-3 * c.step),
                                       1.5F,
                                       static_cast<float>(0.4 * c.step),
                                       static_cast<float>(-0.6 * c.step)};
    SoundFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path, 96000, 2, c.bits, error)) << error;
    ASSERT_TRUE(writer.write(frames, error)) << error;
    ASSERT_TRUE(writer.close(error)) << error;

    SF_INFO info{};
    const std::vector<double> back = readBack(path, info);
    EXPECT_EQ(info.samplerate, 96000);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.format);
    ASSERT_EQ(back.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      double expected = frames[i];
      if (c.step > 0)
        expected = std::clamp(std::nearbyint(expected / c.step) * c.step, -1.0, 1.0 - c.step);
      EXPECT_DOUBLE_EQ(back[i], expected) << "sample " << i;
    }
    std::filesystem::remove(path);
  }
}

TEST(SoundFileWriter, SaysWhyAFileCannotBeWritten) {
  SoundFileWriter writer;
  std::string error;
  EXPECT_FALSE(writer.open(scratchPath("writer_8.wav"), 48000, 2, 8, error));
  EXPECT_EQ(error, "a sound file is written at 16, 24 or 32 bits, not 8");
  EXPECT_FALSE(writer.open("/no/such/folder/tone.wav", 48000, 2, 24, error));
  EXPECT_NE(error.find("cannot write /no/such/folder/tone.wav"), std::string::npos) << error;
  EXPECT_FALSE(writer.write(std::vector<float>{0.0F, 0.0F}, error));
  EXPECT_EQ(error, "no sound file is open for writing");
}
