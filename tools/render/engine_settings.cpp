/*
 * Turns field=value text into writes to the engine's Params record, and lists the fields such text
 * may name. Two tables tie each field name to a parameter definition, a byte offset and a storage
 * kind; ApplySetting finds the row, and Store checks the number against the definition before
 * writing it. LoadSettingsFile sends its lines through ApplySetting on a copy of the record, which
 * replaces the caller's once the whole file has passed. The listing reads the same tables, so a
 * row added there becomes both settable and listed.
 */
#include "tools/render/engine_settings.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>
#include <type_traits>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"

namespace kestin::tools {

namespace {

// How a field is held in the Params record.
enum class Storage { kByte, kInt32, kDouble };

template <class T>
constexpr Storage StorageOf() {
  // A member of another type stops the build here; supporting it takes a new Storage value, a
  // branch below and a case in Store.
  static_assert(std::is_same_v<T, uint8_t> || std::is_same_v<T, int32_t> ||
                std::is_same_v<T, double>);
  if constexpr (std::is_same_v<T, uint8_t>)
    return Storage::kByte;
  else if constexpr (std::is_same_v<T, int32_t>)
    return Storage::kInt32;
  else
    return Storage::kDouble;
}

// A settings field: its name in the text, the parameter that gives its range (an index for the
// header, an offset within a band for band fields) and where it sits in the record.
struct Field {
  const char* name;
  int param;
  Storage storage;
  size_t offset;
};

template <class T>
constexpr Field MakeField(const char* name, int param, size_t offset) {
  return Field{name, param, StorageOf<T>(), offset};
}

// The accepted name is the member's own spelling, so renaming a Params member changes what
// settings files must say. Storage and offset also come from the member and cannot drift from the
// record.
#define KESTIN_HEADER(f, index) MakeField<decltype(Params::f)>(#f, index, offsetof(Params, f))
#define KESTIN_BAND(f, offsetInBand) \
  MakeField<decltype(BandParams::f)>(#f, offsetInBand, offsetof(BandParams, f))

const Field kHeaderFields[] = {
    KESTIN_HEADER(outputGainDb, kParamOutputGain), KESTIN_HEADER(autoGain, kParamAutoGain),
    KESTIN_HEADER(bypass, kParamBypass),           KESTIN_HEADER(phaseMode, kParamPhaseMode),
    KESTIN_HEADER(wetPercent, kParamWet),          KESTIN_HEADER(gainScalePercent, kParamGainScale),
};

const Field kBandFields[] = {
    KESTIN_BAND(active, kBandActive),
    KESTIN_BAND(type, kBandType),
    KESTIN_BAND(frequencyHz, kBandFrequency),
    KESTIN_BAND(gainDb, kBandGain),
    KESTIN_BAND(q, kBandQ),
    KESTIN_BAND(slopeDbPerOct, kBandSlope),
    KESTIN_BAND(placement, kBandPlacement),
    KESTIN_BAND(dynamics, kBandDynamics),
    KESTIN_BAND(thresholdDb, kBandThreshold),
    KESTIN_BAND(rangeDb, kBandRange),
    KESTIN_BAND(ratio, kBandRatio),
    KESTIN_BAND(attackMs, kBandAttack),
    KESTIN_BAND(releaseMs, kBandRelease),
    KESTIN_BAND(sidechain, kBandSidechain),
};

#undef KESTIN_HEADER
#undef KESTIN_BAND

// Every band has the same ranges: band 0's definitions stand for all.
const ParamDef& DefOf(const Field& field, bool band) {
  // A band field's param is an offset within a band and must go through BandParamIndex; a header
  // field's is already a table index.
  return ParamDefs()[band ? BandParamIndex(0, field.param) : field.param];
}

// The slope parameter is a choice of list entries; the record holds the slope in dB per octave.
bool IsSlopeField(const Field& field, bool band) {
  // The band test is needed because header and band fields number their params differently, so a
  // header index could equal kBandSlope.
  return band && field.param == kBandSlope;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

const char* UnitOf(const ParamDef& def) {
  switch (def.displayKind) {
    case kValueDecibels:
      return " dB";
    case kValuePercent:
      return " %";
    case kValueHertz:
      return " Hz";
    case kValueMilliseconds:
      return " ms";
    case kValueRatio:
      return " (x:1)";
    default:
      return "";
  }
}

std::string SlopeList() {
  std::string list;
  for (int i = 0; i < kNumSlopeChoices; ++i)
    list += (i ? ", " : "") + std::to_string(kSlopeDbPerOct[i]);
  return list;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool ParseNumber(std::string_view text, double& value) {
  // std::from_chars takes no leading plus, so one is dropped: "+3" reads as 3. "+-3" keeps its
  // plus and is refused.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be used up, which refuses "3dB" and "1=2". from_chars does read "inf" and
  // "nan", so the finite test turns those away.
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool IsSlope(double v) {
  for (int32_t s : kSlopeDbPerOct)
    if (v == s) return true;
  return false;
}

bool Store(const Field& field, bool band, unsigned char* base, std::string_view text,
           std::string& error) {
  double v = 0;
  if (!ParseNumber(text, v)) {
    error = "'" + std::string(text) + "' is not a number";
    return false;
  }
  const ParamDef& def = DefOf(field, band);
  // The definition's range counts list entries, not dB per octave, so a slope is checked against
  // the list instead.
  if (IsSlopeField(field, band)) {
    if (!IsSlope(v)) {
      error = std::string(field.name) + " must be one of " + SlopeList();
      return false;
    }
  } else {
    // NaN would pass both comparisons; ParseNumber has already refused it.
    if (v < def.minimum || v > def.maximum) {
      error = std::string(field.name) + " must be within " + Number(def.minimum) + " and " +
              Number(def.maximum);
      return false;
    }
    // Choices may be written "2" or "2.0", but 2.5 is refused, not rounded.
    if (def.kind != ParamKind::kContinuous && v != std::floor(v)) {
      error = std::string(field.name) + " takes a whole number";
      return false;
    }
  }
  // Each refusal has returned by now, so a failed assignment leaves the record untouched. The
  // bytes copied must match the member's size, which field.storage stands for.
  unsigned char* p = base + field.offset;
  switch (field.storage) {
    case Storage::kByte: {
      const uint8_t b = static_cast<uint8_t>(v);
      std::memcpy(p, &b, sizeof b);
      break;
    }
    case Storage::kInt32: {
      const int32_t i = static_cast<int32_t>(v);
      std::memcpy(p, &i, sizeof i);
      break;
    }
    case Storage::kDouble:
      std::memcpy(p, &v, sizeof v);
      break;
  }
  return true;
}

std::string Describe(const Field& field, bool band) {
  const ParamDef& def = DefOf(field, band);
  if (IsSlopeField(field, band)) return SlopeList() + " (dB/oct)";
  if (def.kind == ParamKind::kContinuous)
    return Number(def.minimum) + " to " + Number(def.maximum) + UnitOf(def);
  std::string names;
  // Puts the number to type before its name: texts A and B give "0 A, 1 B".
  for (int i = 0; i < def.numTexts; ++i)
    names += (i ? ", " : "") + std::to_string(i) + " " + def.texts[i];
  return names;
}

}  // namespace

bool ApplySetting(Params& params, const std::string& assignment, std::string& error) {
  const std::string_view line = Trim(assignment);
  // Splits at the first '='; a later one stays in the value, which then fails as a number.
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    error = "expected field=value";
    return false;
  }
  const std::string_view name = Trim(line.substr(0, eq));
  const std::string_view value = Trim(line.substr(eq + 1));

  if (name.rfind("bands[", 0) == 0) {
    // Without "]." the digits stay empty and the name is refused as a bad band index. In
    // "bands[12].q" close is 8, so two characters from position 6 give "12".
    const size_t close = name.find("].");
    int index = -1;
    const std::string_view digits =
        close == std::string_view::npos ? std::string_view() : name.substr(6, close - 6);
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // Covers an empty index, one too big for int, and trailing characters as in "2x"; "-1" does
    // parse and is caught by the range test.
    if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() ||
        index < 0 || index >= kNumBands) {
      error = "band index must be 0 to " + std::to_string(kNumBands - 1) + " in '" +
              std::string(name) + "'";
      return false;
    }
    const std::string_view fieldName = name.substr(close + 2);
    for (const Field& field : kBandFields) {
      if (fieldName == field.name) {
        // Offsets in kBandFields count from the start of a BandParams, so the base is the chosen
        // band, not the whole record.
        auto* base = reinterpret_cast<unsigned char*>(&params.bands[index]);
        return Store(field, true, base, value, error);
      }
    }
    error = "unknown band field '" + std::string(fieldName) + "' (--fields lists them)";
    return false;
  }
  for (const Field& field : kHeaderFields) {
    if (name == field.name)
      return Store(field, false, reinterpret_cast<unsigned char*>(&params), value, error);
  }
  error = "unknown field '" + std::string(name) + "' (--fields lists them)";
  return false;
}

bool LoadSettingsFile(Params& params, const std::string& path, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = path + ": cannot open";
    return false;
  }
  // Lines are applied to this copy, so an error halfway through leaves params as they were.
  Params staged = params;
  std::string line;
  int number = 0;
  while (std::getline(file, line)) {
    ++number;
    // Editors that save "UTF-8 with BOM" put the mark before the first line.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Trim does not remove the mark, which would otherwise become part of the first field name or
    // hide a leading '#'.
    if (number == 1 && line.rfind(kByteOrderMark, 0) == 0) line.erase(0, kByteOrderMark.size());
    std::string_view body = Trim(line);
    // '#' counts only as the first character after trimming; "bypass=1 # note" is refused as not a
    // number.
    if (body.empty() || body.front() == '#') continue;
    std::string why;
    if (!ApplySetting(staged, std::string(body), why)) {
      // Skipped lines are counted too, so the number matches what an editor shows.
      error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  params = staged;
  return true;
}

std::string DescribeSettingsFields() {
  std::string text =
      "Settings fields (--settings FILE holds field=value lines, '#' starts a comment;\n"
      "--set and --automate take the same field=value):\n";
  // snprintf cuts a row at 255 characters, so this must hold the longest list of names.
  char line[256];
  for (const Field& field : kHeaderFields) {
    std::snprintf(line, sizeof line, "  %-26s %s\n", field.name, Describe(field, false).c_str());
    text += line;
  }
  std::snprintf(line, sizeof line, "Band fields, band B = 0 to %d:\n", kNumBands - 1);
  text += line;
  for (const Field& field : kBandFields) {
    const std::string name = std::string("bands[B].") + field.name;
    std::snprintf(line, sizeof line, "  %-26s %s\n", name.c_str(), Describe(field, true).c_str());
    text += line;
  }
  return text;
}

}  // namespace kestin::tools
