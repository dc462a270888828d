#include "generator/generator_signal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct GoodSignal {
  const char* text;
  Waveform waveform;
  double hertz;
  double dbfs;
};

TEST(GeneratorSignal, ReadsEveryForm) {
  const GoodSignal cases[] = {
      {"sine:1000", Waveform::Sine, 1000, -20},
      {"sine:997.5:-1", Waveform::Sine, 997.5, -1},
      {"sine:1e3:0", Waveform::Sine, 1000, 0},
      {"square:100:-6", Waveform::Square, 100, -6},
      {"triangle:440", Waveform::Triangle, 440, -20},
      {"noise", Waveform::WhiteNoise, 1000, -20},
      {"noise:-30", Waveform::WhiteNoise, 1000, -30},
      {"pink:-12.5", Waveform::PinkNoise, 1000, -12.5},
      {"smpte", Waveform::TwoToneSmpte, 1000, -20},
      {"ccif:-3", Waveform::TwoToneCcif, 1000, -3},
  };
  for (const GoodSignal& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedSignal parsed = parseGeneratorSignal(c.text);
    ASSERT_TRUE(parsed.settings) << parsed.error;
    EXPECT_EQ(parsed.settings->waveform, c.waveform);
    EXPECT_EQ(parsed.settings->frequencyHz, c.hertz);
    EXPECT_EQ(parsed.settings->levelDbfs, c.dbfs);
  }
}

TEST(GeneratorSignal, RefusesWithOneLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "unknown signal"},
      {"sin:1000", "unknown signal"},
      {"sine", "bad signal"},
      {"sine:", "bad frequency"},
      {"sine:0", "bad frequency"},
      {"sine:-5", "bad frequency"},
      {"sine:nan", "bad frequency"},
      {"sine:1k", "bad frequency"},
      {"sine:1000:", "bad level"},
      {"sine:1000:3", "bad level"},
      {"sine:1000:-201", "bad level"},
      {"sine:1000:-1:5", "bad signal"},
      {"noise:1000:-10", "bad signal"},
      {"ccif:x", "bad level"},
      // A line feed in the text stays inside the one line of the error.
      {"sine:1\n000", "bad frequency in \"sine:1\\x0a000\""},
  };
  for (const auto& [text, start] : cases) {
    SCOPED_TRACE(text);
    const ParsedSignal parsed = parseGeneratorSignal(text);
    EXPECT_FALSE(parsed.settings);
    EXPECT_TRUE(parsed.error.starts_with(start)) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

}  // namespace
