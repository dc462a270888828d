#include "datalog/trend_csv.h"

#include <string>

namespace {

std::string field(const TrendSummary& s, double value) {
  if (s.count == 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

bool writeReading(const TrendStep& step, std::FILE* out) {
  return std::fprintf(out, "%.3f,%s,%s\n", step.startSeconds,
                      field(step.hertz, step.hertz.mean).c_str(),
                      field(step.volts, step.volts.mean).c_str()) > 0;
}

bool writeStep(const TrendStep& step, std::FILE* out) {
  const TrendSummary& f = step.hertz;
  const TrendSummary& v = step.volts;
  return std::fprintf(out, "%.3f,%g,%s,%s,%s,%s,%s,%s\n", step.startSeconds, step.stepSeconds,
                      field(f, f.min).c_str(), field(f, f.max).c_str(), field(f, f.mean).c_str(),
                      field(v, v.min).c_str(), field(v, v.max).c_str(),
                      field(v, v.mean).c_str()) > 0;
}

}  // namespace

bool writeTrendCsv(const TrendRing& ring, double spanSeconds, std::FILE* out) {
  bool headerWritten = false;
  bool ok = true;
  bool single = true;
  ring.forEachStep(spanSeconds, [&](const TrendStep& step) {
    if (!headerWritten) {
      single = step.stepSeconds == 0;
      const char* header = single ? "time_s,frequency_hz,level_v\n"
                                  : "time_s,step_s,frequency_min_hz,frequency_max_hz,"
                                    "frequency_mean_hz,level_min_v,level_max_v,level_mean_v\n";
      ok = ok && std::fputs(header, out) >= 0;
      headerWritten = true;
    }
    ok = ok && (single ? writeReading(step, out) : writeStep(step, out));
  });
  if (!headerWritten) ok = std::fputs("time_s,frequency_hz,level_v\n", out) >= 0;
  return ok && std::fflush(out) == 0 && !std::ferror(out);
}
