#include "datalog/log_time_text.h"

namespace {

// value modulo span, in 0..span-1 also for a negative value.
int wrapInto(int value, int span) {
  const int rest = value % span;
  return rest < 0 ? rest + span : rest;
}

void appendTwoDigits(LogTimeText& text, int value) {
  text.push_back(static_cast<char>('0' + value / 10));
  text.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

LogTimeText logTimeText(TimeOfDay time) {
  const int hour = wrapInto(time.hour, 24);
  const int minute = wrapInto(time.minute, 60);
  const int second = wrapInto(time.second, 60);
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;

  LogTimeText text{};
  if (hour12 >= 10) text.push_back('1');
  text.push_back(static_cast<char>('0' + hour12 % 10));
  text.push_back(':');
  appendTwoDigits(text, minute);
  text.push_back(':');
  appendTwoDigits(text, second);
  text.push_back(' ');
  text.push_back(hour < 12 ? 'a' : 'p');
  return text;
}
