#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "generator/generator_settings.h"

// A signal as the command line names it: sine:FREQ[:LEVEL_DBFS], square:FREQ[:LEVEL_DBFS],
// triangle:FREQ[:LEVEL_DBFS], noise[:LEVEL_DBFS], pink[:LEVEL_DBFS], smpte[:LEVEL_DBFS],
// ccif[:LEVEL_DBFS]. The level is -20 dBFS when not given.
struct ParsedSignal {
  std::optional<GeneratorSettings> settings;
  std::string error;  // one line, when settings is empty
};

ParsedSignal parseGeneratorSignal(std::string_view text);
