#include "tools/render/engine_settings.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string_view>

namespace kestin::tools {

namespace {

enum class Kind { kFlag, kInt, kDouble };

struct Field {
  const char* name;
  Kind kind;
  double lo, hi;
  size_t offset;
};

#define KESTIN_HEADER(f, k, lo, hi)          \
  Field {                                    \
#f, Kind::k, lo, hi, offsetof(Params, f) \
  }
#define KESTIN_BAND(f, k, lo, hi)                \
  Field {                                        \
#f, Kind::k, lo, hi, offsetof(BandParams, f) \
  }

const Field kHeaderFields[] = {
    KESTIN_HEADER(outputGainDb, kDouble, -30, 30),
    KESTIN_HEADER(autoGain, kFlag, 0, 1),
    KESTIN_HEADER(bypass, kFlag, 0, 1),
    KESTIN_HEADER(phaseMode, kInt, 0, 1),
    KESTIN_HEADER(wetPercent, kDouble, 0, 100),
    KESTIN_HEADER(gainScalePercent, kDouble, 0, 200),
};

const Field kBandFields[] = {
    KESTIN_BAND(active, kFlag, 0, 1),
    KESTIN_BAND(type, kInt, 0, 7),
    KESTIN_BAND(frequencyHz, kDouble, 15, 30000),
    KESTIN_BAND(gainDb, kDouble, -30, 30),
    KESTIN_BAND(q, kDouble, 0.025, 40),
    KESTIN_BAND(slopeDbPerOct, kInt, 6, 96),
    KESTIN_BAND(placement, kInt, 0, 4),
    KESTIN_BAND(dynamics, kFlag, 0, 1),
    KESTIN_BAND(thresholdDb, kDouble, -60, 0),
    KESTIN_BAND(rangeDb, kDouble, -30, 30),
    KESTIN_BAND(ratio, kDouble, 1, 100),
    KESTIN_BAND(attackMs, kDouble, 0.1, 500),
    KESTIN_BAND(releaseMs, kDouble, 1, 5000),
    KESTIN_BAND(sidechain, kInt, 0, 1),
};

#undef KESTIN_HEADER
#undef KESTIN_BAND

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool ParseNumber(std::string_view text, double& value) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool IsSlope(double v) {
  for (int32_t s : kSlopeDbPerOct)
    if (v == s) return true;
  return false;
}

bool Store(const Field& field, unsigned char* base, std::string_view text, std::string& error) {
  double v = 0;
  if (!ParseNumber(text, v)) {
    error = "'" + std::string(text) + "' is not a number";
    return false;
  }
  if (v < field.lo || v > field.hi) {
    error = std::string(field.name) + " must be within " + std::to_string(field.lo) + " and " +
            std::to_string(field.hi);
    return false;
  }
  if (field.kind != Kind::kDouble && v != std::floor(v)) {
    error = std::string(field.name) + " takes a whole number";
    return false;
  }
  if (std::strcmp(field.name, "slopeDbPerOct") == 0 && !IsSlope(v)) {
    error = "slopeDbPerOct must be one of 6, 12, 18, 24, 30, 36, 48, 72, 96";
    return false;
  }
  unsigned char* p = base + field.offset;
  switch (field.kind) {
    case Kind::kFlag: {
      const uint8_t b = static_cast<uint8_t>(v);
      std::memcpy(p, &b, sizeof b);
      break;
    }
    case Kind::kInt: {
      const int32_t i = static_cast<int32_t>(v);
      std::memcpy(p, &i, sizeof i);
      break;
    }
    case Kind::kDouble:
      std::memcpy(p, &v, sizeof v);
      break;
  }
  return true;
}

}  // namespace

bool ApplySetting(Params& params, const std::string& assignment, std::string& error) {
  const std::string_view line = Trim(assignment);
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    error = "expected field=value";
    return false;
  }
  const std::string_view name = Trim(line.substr(0, eq));
  const std::string_view value = Trim(line.substr(eq + 1));

  if (name.rfind("bands[", 0) == 0) {
    const size_t close = name.find("].");
    int index = -1;
    const std::string_view digits =
        close == std::string_view::npos ? std::string_view() : name.substr(6, close - 6);
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() ||
        index < 0 || index >= kNumBands) {
      error = "band index must be 0 to 15 in '" + std::string(name) + "'";
      return false;
    }
    const std::string_view fieldName = name.substr(close + 2);
    for (const Field& field : kBandFields) {
      if (fieldName == field.name) {
        auto* base = reinterpret_cast<unsigned char*>(&params.bands[index]);
        return Store(field, base, value, error);
      }
    }
    error = "unknown band field '" + std::string(fieldName) + "'";
    return false;
  }
  for (const Field& field : kHeaderFields) {
    if (name == field.name)
      return Store(field, reinterpret_cast<unsigned char*>(&params), value, error);
  }
  error = "unknown field '" + std::string(name) + "'";
  return false;
}

bool LoadSettingsFile(Params& params, const std::string& path, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = path + ": cannot open";
    return false;
  }
  Params staged = params;
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    std::string_view body = Trim(line);
    if (body.empty() || body.front() == '#') continue;
    std::string why;
    if (!ApplySetting(staged, std::string(body), why)) {
      error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  params = staged;
  return true;
}

}  // namespace kestin::tools
