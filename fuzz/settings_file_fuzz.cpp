// The settings-file reader on any file: loading never fails, every field it sets holds a value
// of its kind, and what it loaded survives a save and a second load, so that the file written
// at the next EXIT is stable from then on.

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "core/instrument_state.h"
#include "core/number_rules.h"
#include "core/settings_file.h"
#include "core/settings_table.h"
#include "fuzz/fuzz_target.h"

namespace {

// The twenty settings as they stand at a start with no settings file.
void setDefaults(InstrumentState& state) {
  for (const SettingField& field : kSettingsTable) {
    switch (field.kind) {
      case SettingKind::Int16:
        state.*field.int16Field = static_cast<int16_t>(field.defaultValue);
        break;
      case SettingKind::Int32:
        state.*field.int32Field = static_cast<int32_t>(field.defaultValue);
        break;
      case SettingKind::Real:
        state.*field.realField = field.defaultValue;
        break;
      case SettingKind::Text:
        (state.*field.textField).assign("");
        break;
    }
  }
}

// A text goes to the file between two quotes with nothing escaped, and a quoted item runs to
// the next quote: a text holding a quote (only a hand-made file gives one) comes back as its
// part before the quote.
std::string_view textAfterSaveAndLoad(std::string_view text) {
  return text.substr(0, text.find('"'));
}

// What the second load must give, field by field, after the first load gave `first`.
void checkSecondLoad(const InstrumentState& first, const InstrumentState& second) {
  for (const SettingField& field : kSettingsTable) {
    const std::string name(field.name);
    switch (field.kind) {
      case SettingKind::Int16:
        fuzzCheck(first.*field.int16Field == second.*field.int16Field, name + " changed");
        break;
      case SettingKind::Int32:
        fuzzCheck(first.*field.int32Field == second.*field.int32Field, name + " changed");
        break;
      case SettingKind::Real: {
        const double value = first.*field.realField;
        fuzzCheck(std::isfinite(value), name + " loaded as a value that is not finite");
        // A real comes back from its 15 significant digits.
        fuzzCheck(realToText(value).view() == realToText(second.*field.realField).view(),
                  name + " changed");
        break;
      }
      case SettingKind::Text: {
        const std::string_view text = (first.*field.textField).view();
        fuzzCheck(text.size() <= kReadoutTextCapacity, name + " overran its capacity");
        fuzzCheck((second.*field.textField).view() == textAfterSaveAndLoad(text),
                  name + " changed");
        break;
      }
    }
  }
}

}  // namespace

void fuzzSettingsFile(FuzzInput input) {
  static const FuzzScratch scratch("settings");
  static const auto first = std::make_unique<InstrumentState>();
  static const auto second = std::make_unique<InstrumentState>();
  static const auto third = std::make_unique<InstrumentState>();
  const std::string inputPath = scratch.file("input.ini");
  const std::string firstSave = scratch.file("first.ini");
  const std::string secondSave = scratch.file("second.ini");

  writeFuzzFile(inputPath, input);
  setDefaults(*first);
  loadSettings(*first, inputPath);

  saveSettings(*first, firstSave);
  setDefaults(*second);
  loadSettings(*second, firstSave);
  checkSecondLoad(*first, *second);

  // From the first save on, a save and a load change nothing, byte for byte.
  saveSettings(*second, secondSave);
  setDefaults(*third);
  loadSettings(*third, secondSave);
  saveSettings(*third, firstSave);
  fuzzCheck(readFuzzFile(firstSave) == readFuzzFile(secondSave),
            "a saved file does not save again to the same bytes");
}

TAVIK_FUZZ_ENTRY(fuzzSettingsFile)
