// The added functions' settings file on any file: loading never fails, holds a bounded number
// of settings that a save can write, and what it loaded survives a save and a second load,
// so that the file written at the next EXIT is stable from then on.

#include <string>

#include "core/added_settings.h"
#include "core/added_settings_file.h"
#include "fuzz/fuzz_target.h"

void fuzzAddedSettingsFile(FuzzInput input) {
  static const FuzzScratch scratch("added-settings");
  const std::string inputPath = scratch.file("input.conf");
  const std::string firstSave = scratch.file("first.conf");
  const std::string secondSave = scratch.file("second.conf");

  writeFuzzFile(inputPath, input);
  const AddedSettings first = loadAddedSettings(inputPath);
  fuzzCheck(first.entries().size() <= kAddedEntryLimit, "more settings held than the limit");
  for (const auto& [name, value] : first.entries()) {
    AddedSettings copy;
    fuzzCheck(copy.setEntry(name, value), "a setting loaded that cannot be set: " + name);
  }

  fuzzCheck(saveAddedSettings(first, firstSave), "the loaded settings could not be saved");
  const AddedSettings second = loadAddedSettings(firstSave);
  fuzzCheck(second.entries() == first.entries(), "a save and a load changed the settings");

  fuzzCheck(saveAddedSettings(second, secondSave), "the settings could not be saved again");
  fuzzCheck(readFuzzFile(firstSave) == readFuzzFile(secondSave),
            "a saved file does not save again to the same bytes");
}

TAVIK_FUZZ_ENTRY(fuzzAddedSettingsFile)
