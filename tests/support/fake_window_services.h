#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/window_services.h"

// A WindowServices that shows nothing and records everything, for tests. It can run a key
// handler at a chosen yield point, answer prompts and dialogs from prepared queues, and tell
// the time that a test sets.
class FakeWindowServices : public WindowServices {
 public:
  struct Message {
    std::string text;
    MessageIcon icon;
    std::string caption;
  };
  struct Prompt {
    std::string prompt, title, defaultEntry;
  };

  // What the panel shows.
  std::map<PanelElement, std::string> texts;
  std::map<PanelElement, bool> visible;
  std::map<PanelElement, int32_t> backColors;
  std::vector<std::string> listEntries;
  int selectedListEntry = -1;
  // Runs when a list entry is selected, with its index (the list's selection handler).
  std::function<void(int)> onListSelect;

  // Yield points: the count so far, and handlers to run at a given yield (1 = the first).
  int yieldCount = 0;
  std::map<int, std::function<void()>> atYield;
  std::function<void(int)> onEveryYield;

  // Modal boxes, dialogs, shell and clock.
  std::vector<Message> messages;
  std::vector<Prompt> prompts;
  std::deque<std::string> inputAnswers;  // empty queue: Cancel
  std::vector<std::string> dialogFilters;
  std::deque<FileDialogResult> saveAnswers;  // empty queue: Cancel
  std::deque<FileDialogResult> openAnswers;  // empty queue: Cancel
  std::vector<std::string> openedFiles;
  TimeOfDay clock;
  int focusCount = 0;
  int helpWindowOpens = 0;
  int closeMainWindowCount = 0;
  std::function<void()> onCloseMainWindow;
  bool ended = false;

  std::string shown(PanelElement e) const {
    const auto it = texts.find(e);
    return it == texts.end() ? std::string() : it->second;
  }
  bool isVisible(PanelElement e) const {
    const auto it = visible.find(e);
    return it != visible.end() && it->second;
  }
  int32_t backColor(PanelElement e) const {
    const auto it = backColors.find(e);
    return it == backColors.end() ? -1 : it->second;
  }

  void setText(PanelElement e, std::string_view text) override { texts[e] = std::string(text); }
  void setVisible(PanelElement e, bool v) override { visible[e] = v; }
  void setBackColor(PanelElement e, int32_t color) override { backColors[e] = color; }
  std::string text(PanelElement e) override { return shown(e); }

  void clearList(PanelElement) override {
    listEntries.clear();
    selectedListEntry = -1;
  }
  void addListEntry(PanelElement, std::string_view entry) override {
    listEntries.emplace_back(entry);
  }
  void selectListEntry(PanelElement, int index) override {
    selectedListEntry = index;
    if (onListSelect) onListSelect(index);
  }

  bool yield() override {
    if (ended) return false;
    ++yieldCount;
    const int n = yieldCount;
    if (onEveryYield) onEveryYield(n);
    const auto it = atYield.find(n);
    if (it != atYield.end()) {
      const auto handler = it->second;
      atYield.erase(it);
      handler();
    }
    return !ended;
  }

  void focusMainWindow() override { ++focusCount; }
  void openHelpWindow() override { ++helpWindowOpens; }

  void messageBox(std::string_view text, MessageIcon icon, std::string_view caption) override {
    messages.push_back({std::string(text), icon, std::string(caption)});
  }
  std::string inputBox(std::string_view prompt, std::string_view title,
                       std::string_view defaultEntry) override {
    prompts.push_back({std::string(prompt), std::string(title), std::string(defaultEntry)});
    if (inputAnswers.empty()) return std::string();
    std::string answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
  }
  FileDialogResult saveFileDialog(std::string_view filter) override {
    return answer(saveAnswers, filter);
  }
  FileDialogResult openFileDialog(std::string_view filter) override {
    return answer(openAnswers, filter);
  }
  void openInAssociatedProgram(std::string_view path) override { openedFiles.emplace_back(path); }
  TimeOfDay timeOfDay() override { return clock; }
  void closeMainWindow() override {
    ++closeMainWindowCount;
    if (onCloseMainWindow) onCloseMainWindow();
  }
  void endProgram() override { ended = true; }
  bool programEnded() const override { return ended; }

 private:
  FileDialogResult answer(std::deque<FileDialogResult>& queue, std::string_view filter) {
    dialogFilters.emplace_back(filter);
    if (queue.empty()) return {};
    FileDialogResult result = queue.front();
    queue.pop_front();
    return result;
  }
};
