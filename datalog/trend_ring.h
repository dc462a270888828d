#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "datalog/trend_summary.h"

// One reading of the trend: its time in seconds, the frequency in Hz and the level in V (NaN
// where the readout had no reading), and the frequency's standard uncertainty in Hz where the
// reading states one (a high-resolution reading; 0 where none is stated).
struct TrendReading {
  double seconds = 0;
  double hertz = 0;
  double volts = 0;
  double hertzUncertainty = 0;
};

// The larger of two uncertainties; one that is not a number counts as none.
inline double widerUncertainty(double a, double b) {
  return b > a ? b : a;
}

// A time step of the trend: the readings from startSeconds on for one step, folded.
struct TrendStep {
  double startSeconds = 0;
  double stepSeconds = 0;  // 0: one reading as it was taken
  TrendSummary hertz;
  TrendSummary volts;
  double hertzUncertainty = 0;  // the largest of its readings' (0: none stated)
};

// The history of readings behind the trend window: 24 hours at ten readings a second. The last
// hour is kept reading by reading (room for eleven a second: the cycle runs 10.77 times a
// second at 44100 samples/s); every reading is also folded into one-second steps (24 hours
// of them) and one-minute steps (24 hours), each holding min, max, mean and spread. A span is
// read from the finest store that covers it, so a long span comes as min/max per time step.
// Every store is a ring of fixed size, made by the constructor: adding never allocates, and
// the memory stays at memoryBytes() (about 10 MB) however long the instrument runs.
class TrendRing {
 public:
  static constexpr double kReadingsPerSecond = 10;
  static constexpr double kHistorySeconds = 24 * 3600;
  static constexpr std::size_t kRawCapacity = 40000;     // 1 h of readings
  static constexpr std::size_t kSecondCapacity = 86400;  // 24 h of seconds
  static constexpr std::size_t kMinuteCapacity = 1440;   // 24 h of minutes
  static constexpr double kRawSpanLimit = 3600;
  static constexpr double kSecondSpanLimit = 6 * 3600;

  TrendRing();

  // Adds a reading; one whose time is not a number is dropped, one earlier than the last is
  // taken as at the last one's time (the steps stay in order).
  void add(TrendReading reading);
  void clear();

  bool empty() const { return raw_.size == 0; }
  double lastSeconds() const { return lastSeconds_; }

  // The steps of the last spanSeconds (ending at the last reading), from the finest store that
  // covers the span: single readings up to one hour, seconds up to six hours, minutes beyond.
  // Calls visit(const TrendStep&) for each, oldest first.
  template <typename Visit>
  void forEachStep(double spanSeconds, Visit&& visit) const;

  // Min, max, mean and spread of frequency and level over the last spanSeconds.
  TrendStep summary(double spanSeconds) const;

  // The readings folded into `columns.size()` equal time columns over the last spanSeconds
  // (for drawing: one point per pixel column); returns how many columns hold a reading.
  std::size_t fold(double spanSeconds, std::span<TrendStep> columns) const;

  // The memory the ring holds, in bytes; it never changes after construction.
  std::size_t memoryBytes() const;

 private:
  template <typename T>
  struct Ring {
    std::vector<T> items;  // sized once, by the constructor
    std::size_t first = 0;
    std::size_t size = 0;
    void push(const T& item);
    const T& at(std::size_t i) const { return items[(first + i) % items.size()]; }
    T& back() { return items[(first + size - 1) % items.size()]; }
  };
  using StepRing = Ring<TrendStep>;

  static void addToSteps(StepRing& ring, double stepSeconds, const TrendReading& reading);
  // Whether the single readings reach back to fromSeconds.
  bool rawCovers(double fromSeconds) const {
    return raw_.size < raw_.items.size() || raw_.at(0).seconds <= fromSeconds;
  }
  template <typename Visit>
  static void visitFrom(const StepRing& ring, double fromSeconds, Visit&& visit);

  Ring<TrendReading> raw_;
  StepRing seconds_;
  StepRing minutes_;
  double lastSeconds_ = 0;
};

template <typename T>
void TrendRing::Ring<T>::push(const T& item) {
  if (size < items.size()) {
    items[(first + size) % items.size()] = item;
    ++size;
  } else {
    items[first] = item;
    first = (first + 1) % items.size();
  }
}

template <typename Visit>
void TrendRing::visitFrom(const StepRing& ring, double fromSeconds, Visit&& visit) {
  // The steps are in time order: find the first one that ends after fromSeconds.
  std::size_t low = 0;
  std::size_t high = ring.size;
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    const TrendStep& step = ring.at(mid);
    if (step.startSeconds + step.stepSeconds < fromSeconds) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  for (std::size_t i = low; i < ring.size; ++i) visit(ring.at(i));
}

template <typename Visit>
void TrendRing::forEachStep(double spanSeconds, Visit&& visit) const {
  if (empty()) return;
  const double from = lastSeconds_ - spanSeconds;
  if (spanSeconds <= kRawSpanLimit && rawCovers(from)) {
    // Single readings, as steps of one reading each.
    std::size_t low = 0;
    std::size_t high = raw_.size;
    while (low < high) {
      const std::size_t mid = (low + high) / 2;
      if (raw_.at(mid).seconds < from) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    for (std::size_t i = low; i < raw_.size; ++i) {
      const TrendReading& r = raw_.at(i);
      TrendStep step;
      step.startSeconds = r.seconds;
      step.hertz.add(r.hertz);
      step.volts.add(r.volts);
      step.hertzUncertainty = widerUncertainty(0, r.hertzUncertainty);
      visit(step);
    }
  } else if (spanSeconds <= kSecondSpanLimit) {
    visitFrom(seconds_, from, visit);
  } else {
    visitFrom(minutes_, from, visit);
  }
}
