#include "app/measure/silent_window_services.h"

namespace {

std::size_t slot(PanelElement element) {
  return static_cast<std::size_t>(element);
}

}  // namespace

void SilentWindowServices::setText(PanelElement element, std::string_view text) {
  if (slot(element) < texts_.size()) texts_[slot(element)].assign(text);
}

std::string SilentWindowServices::text(PanelElement element) {
  return slot(element) < texts_.size() ? texts_[slot(element)] : std::string();
}
