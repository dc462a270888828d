// The generator's signal names on any text: a text either gives settings or one line that says
// why not; settings given render at the lowest, a usual and a high rate to finite samples, a
// tone, square, triangle or two-tone never past its level's peak, and a change to them from a
// running sine and a stop fall to silence within the fade.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "generator/generator.h"
#include "generator/generator_signal.h"

namespace {

bool periodic(Waveform waveform) {
  return waveform != Waveform::WhiteNoise && waveform != Waveform::PinkNoise;
}

void checkRendered(const std::vector<float>& frames, const GeneratorSettings& settings,
                   const std::string& what) {
  const double peak = std::pow(10, settings.levelDbfs / 20) * (1 + 1e-6);
  for (float sample : frames) {
    fuzzCheck(std::isfinite(sample), what + ": a sample that is not a number");
    fuzzCheck(std::abs(sample) <= (periodic(settings.waveform) ? peak : 1e3),
              what + ": a sample past the level's peak");
  }
}

}  // namespace

void fuzzGeneratorSignal(FuzzInput input) {
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  const ParsedSignal parsed = parseGeneratorSignal(text);
  fuzzCheck(parsed.settings.has_value() == parsed.error.empty(),
            "settings and an error, or neither, for \"" + std::string(text) + "\"");
  fuzzCheck(parsed.error.find('\n') == std::string::npos, "an error of more than one line");
  if (!parsed.settings) return;
  const GeneratorSettings& settings = *parsed.settings;
  for (double rate : {8000.0, 48000.0, 192000.0}) {
    const std::string what = "\"" + std::string(text) + "\" at " + std::to_string(rate);
    // Few frames where a square's many harmonics make each one dear.
    const size_t frames = settings.frequencyHz < 100 ? 64 : 1024;
    Generator generator(rate);
    generator.change(settings);
    generator.startAtOnce();
    std::vector<float> out(2 * frames);
    generator.render(out, 2);
    checkRendered(out, settings, what);

    GeneratorSettings sine;
    Generator changed(rate);
    changed.change(sine);
    changed.start();
    changed.render(out, 2);
    changed.change(settings);
    changed.render(out, 2);
    changed.stop();
    const auto fade = static_cast<size_t>(std::lround(Generator::kFadeSeconds * rate));
    std::vector<float> tail(2 * (fade + 8));
    changed.render(tail, 2);
    fuzzCheck(!changed.sounding(), what + ": still sounding after the stop's fade");
    fuzzCheck(tail[tail.size() - 1] == 0 && tail[tail.size() - 2] == 0,
              what + ": not silent after the stop's fade");
  }
}

TAVIK_FUZZ_ENTRY(fuzzGeneratorSignal)
