#include "audio/device_list.h"

#include <string>

namespace {

// `name` cut after its first NUL and to at most kDeviceNameMaxChars characters (UTF-8 code
// points; a cut never splits one).
std::string listEntryOf(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  int chars = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool startsCharacter = (static_cast<unsigned char>(name[i]) & 0xC0) != 0x80;
    if (startsCharacter && ++chars > kDeviceNameMaxChars) return std::string(name.substr(0, i));
  }
  return std::string(name);
}

}  // namespace

bool InitDevices(AudioInput& input, WindowServices& panel) {
  if (input.deviceCount() > 0) return true;
  panel.messageBox("You have no audio input devices!", MessageIcon::Error, kProgramTitle);
  panel.endProgram();
  return false;
}

void fillDeviceList(AudioInput& input, InstrumentState& state, WindowServices& panel) {
  panel.clearList(kDeviceList);
  const int count = input.deviceCount();
  for (int device = 0; device < count; ++device) {
    const std::optional<std::string> name = input.deviceName(device);
    // Every device gets its entry, so that entry k is always device k.
    panel.addListEntry(kDeviceList, name ? listEntryOf(*name) : kUnnamedDeviceEntry);
  }
  if (state.DeviceId >= 0 && state.DeviceId < count) {
    panel.selectListEntry(kDeviceList, state.DeviceId);
  }
}

void onDeviceListClick(InstrumentState& state, int index) {
  if (index >= 0) state.DeviceId = index;  // -1: the list lost its selection, nothing chosen
}
