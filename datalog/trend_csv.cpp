#include "datalog/trend_csv.h"

#include <cmath>
#include <ctime>
#include <string>

namespace {

std::string field(const TrendSummary& s, double value) {
  if (s.count == 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// The row's first fields: time_s, and local_time when the wall clock is known.
std::string timeFields(double seconds, const std::optional<double>& wallClockAtZero) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  if (!wallClockAtZero) return text;
  return std::string(text) + "," + isoLocalTime(*wallClockAtZero + seconds);
}

bool writeReading(const TrendStep& step, const std::string& time, std::FILE* out) {
  return std::fprintf(out, "%s,%s,%s\n", time.c_str(), field(step.hertz, step.hertz.mean).c_str(),
                      field(step.volts, step.volts.mean).c_str()) > 0;
}

bool writeStep(const TrendStep& step, const std::string& time, std::FILE* out) {
  const TrendSummary& f = step.hertz;
  const TrendSummary& v = step.volts;
  return std::fprintf(out, "%s,%g,%s,%s,%s,%s,%s,%s\n", time.c_str(), step.stepSeconds,
                      field(f, f.min).c_str(), field(f, f.max).c_str(), field(f, f.mean).c_str(),
                      field(v, v.min).c_str(), field(v, v.max).c_str(),
                      field(v, v.mean).c_str()) > 0;
}

}  // namespace

std::string isoLocalTime(double secondsSinceEpoch) {
  if (!std::isfinite(secondsSinceEpoch)) return {};
  double whole = std::floor(secondsSinceEpoch);
  int millis = static_cast<int>(std::lround((secondsSinceEpoch - whole) * 1000));
  if (millis == 1000) {
    whole += 1;
    millis = 0;
  }
  const auto time = static_cast<std::time_t>(whole);
  std::tm local{};
  if (::localtime_r(&time, &local) == nullptr) return {};
  char date[32];
  char zone[8];
  if (std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local) == 0 ||
      std::strftime(zone, sizeof zone, "%z", &local) != 5) {
    return {};
  }
  // "%z" gives +hhmm; ISO 8601's extended form writes +hh:mm.
  char text[64];
  std::snprintf(text, sizeof text, "%s.%03d%.3s:%.2s", date, millis, zone, zone + 3);
  return text;
}

bool writeTrendCsv(const TrendRing& ring, double spanSeconds, std::FILE* out,
                   std::optional<double> wallClockAtZero) {
  const char* time = wallClockAtZero ? "time_s,local_time," : "time_s,";
  bool headerWritten = false;
  bool ok = true;
  bool single = true;
  ring.forEachStep(spanSeconds, [&](const TrendStep& step) {
    if (!headerWritten) {
      single = step.stepSeconds == 0;
      const char* header = single ? "frequency_hz,level_v\n"
                                  : "step_s,frequency_min_hz,frequency_max_hz,"
                                    "frequency_mean_hz,level_min_v,level_max_v,level_mean_v\n";
      ok = ok && std::fputs(time, out) >= 0 && std::fputs(header, out) >= 0;
      headerWritten = true;
    }
    const std::string fields = timeFields(step.startSeconds, wallClockAtZero);
    ok = ok && (single ? writeReading(step, fields, out) : writeStep(step, fields, out));
  });
  if (!headerWritten) {
    ok = std::fputs(time, out) >= 0 && std::fputs("frequency_hz,level_v\n", out) >= 0;
  }
  return ok && std::fflush(out) == 0 && !std::ferror(out);
}
