// kestin-chunk: prints a state chunk, a preset chunk or a .kestinpreset file as text, saying
// exactly why a file is rejected, and writes factory presets as preset files.
//   kestin-chunk dump FILE                         exit 0 valid, 1 rejected, 2 usage or I/O
//   kestin-chunk write-factory NAME OUT.kestinpreset
// The walk below mirrors the readers' rules to explain them; the verdict is always the real
// reader's, and a disagreement between the two is reported.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "plugin/params/param_defs.h"
#include "plugin/params/param_ids.h"
#include "plugin/params/value_text.h"
#include "plugin/presets/factory_presets.h"
#include "plugin/presets/preset_folder.h"
#include "plugin/state/byte_io.h"
#include "plugin/state/preset_chunk.h"
#include "plugin/state/state_chunk.h"

namespace {

using kestin::bytes::GetF64;
using kestin::bytes::GetU32;

// to_chars without a precision gives the shortest text that reads back as the same double,
// whatever the locale: 0.1 prints as 0.1. The result is not null-terminated, hence the end
// pointer.
std::string Real(double v) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), v);
  return std::string(buffer, result.ptr);
}

// Tags and names may hold any bytes: print the printable ASCII ones, escape the rest.
std::string Printable(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    // The backslash is itself escaped, as \x5C, so an escape in the output cannot be mistaken for
    // the same characters in the data.
    if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '\\') {
      out += static_cast<char>(p[i]);
    } else if (p[i] >= 0x80) {
      out += static_cast<char>(p[i]);  // UTF-8 passes through
    } else {
      char hex[8];
      std::snprintf(hex, sizeof(hex), "\\x%02X", p[i]);
      out += hex;
    }
  }
  return out;
}

// The text of the value the plug-in would apply: stepped values are rounded, all are clamped.
std::string ValueText(uint32_t index, double value) {
  // The index comes straight from the file, so it has to be checked before it selects a
  // definition.
  if (index >= static_cast<uint32_t>(kestin::kNumParams)) return "(no such parameter: ignored)";
  const kestin::ParamDef& def = kestin::ParamDefs()[index];
  // Has to come before the rounding and the conversion to int below, which is undefined for a NaN
  // or an infinity.
  if (!std::isfinite(value)) return std::string(def.name) + " = (not a finite number)";
  const bool stepped = def.kind != kestin::ParamKind::kContinuous;
  double applied = stepped ? std::round(value) : value;
  applied = std::min(std::max(applied, def.minimum), def.maximum);
  // A stepped value is itself the index into texts, so the clamp above must come first to keep it
  // in the parameter's range.
  std::string text = stepped ? def.texts[static_cast<int>(applied)]
                             : kestin::FormatValue(def.displayKind, applied);
  // Compared with the raw value, so rounding counts as well as clamping: a stepped 1.6 shows the
  // text for 2 and is marked.
  if (applied != value) text += " (constrained)";
  return std::string(def.name) + " = " + text;
}

// Prints a value list; returns an empty text when the list is acceptable, else why not.
std::string DumpValueList(const uint8_t* p, uint64_t length, const char* indent) {
  if (length < 4) return "value list shorter than its 4-byte count";
  const uint64_t count = GetU32(p);
  // An entry is a 4-byte index and an 8-byte double. Both tests are needed: 30 bytes with count 2
  // pass the division, since 26 / 12 is 2, and fail on the remainder of 2.
  if ((length - 4) % 12 != 0 || count != (length - 4) / 12)
    return "value list of " + std::to_string(length) + " bytes cannot hold " +
           std::to_string(count) +
           " entries (needs 4 + 12 x count = " + std::to_string(4 + 12 * count) + ")";
  std::printf("%scount %llu\n", indent, static_cast<unsigned long long>(count));
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* e = p + 4 + 12 * i;
    const uint32_t index = GetU32(e);
    const double value = GetF64(e + 4);
    std::printf("%s[%3llu] index %3u  %-22s %s\n", indent, static_cast<unsigned long long>(i),
                index, Real(value).c_str(), ValueText(index, value).c_str());
    // Tested after the row is printed, so the offending entry is the last one shown.
    if (!std::isfinite(value)) return "entry " + std::to_string(i) + " holds a non-finite value";
  }
  return {};
}

// The payload is a run of fields that may stop early: each step prints if the length covers its
// fields. With 30 bytes the output ends at "show all ranges". An arrow shows the value used in
// place of the stored one. Nothing found here rejects the chunk.
void DumpView(const uint8_t* p, uint32_t length) {
  if (length < 8) {
    std::printf("    ignored: shorter than 8 bytes\n");
    return;
  }
  std::printf("    editor size %u x %u%s\n", GetU32(p), GetU32(p + 4),
              (GetU32(p) != 0 && GetU32(p + 4) != 0) ? "" : " (not recorded: needs both)");
  if (length >= 16) {
    const double warp = GetF64(p + 8);
    std::printf("    frequency warp %s -> %s\n", Real(warp).c_str(),
                Real(kestin::ClampWarp(warp)).c_str());
  }
  if (length >= 24)
    std::printf("    dB range (integer) %u%s\n    notes %u\n", GetU32(p + 16),
                (GetU32(p + 16) >= 6 && GetU32(p + 16) <= 30) ? "" : " -> 12", GetU32(p + 20));
  if (length >= 28) std::printf("    show all ranges %u\n", GetU32(p + 24));
  if (length >= 32) std::printf("    panel top %u\n", GetU32(p + 28));
  if (length >= 40) {
    // A NaN fails both comparisons below and so is shown as replaced by 12, like a value out of
    // range.
    const double range = GetF64(p + 32);
    std::printf("    dB range (real) %s%s\n", Real(range).c_str(),
                (range >= 6 && range <= 30) ? "" : " -> 12");
  }
  if (length >= 44) std::printf("    panel mini %u\n", GetU32(p + 40));
  if (length > 44) std::printf("    %u further bytes ignored\n", length - 44);
}

void DumpAnalyzer(const uint8_t* p, uint32_t length) {
  if (length < 16) {
    std::printf("    ignored: shorter than 16 bytes\n");
    return;
  }
  const uint32_t speed = GetU32(p), tilt = GetU32(p + 4), range = GetU32(p + 8);
  const uint32_t flags = GetU32(p + 12);
  // Each choice has its own fallback when it is out of range: speed 7 prints "7 -> 2", while range
  // 7 prints "7 -> 1".
  std::printf("    speed %u%s, tilt %u%s, range %u%s\n", speed, speed < 4 ? "" : " -> 2", tilt,
              tilt < 5 ? "" : " -> 2", range, range < 3 ? "" : " -> 1");
  // One bit per switch from the lowest up: flags 0x15 print pre 1, post 0, sidechain 1, peak hold
  // 0, and bit 4 brings the note about higher bits.
  std::printf("    pre %u, post %u, sidechain %u, peak hold %u%s\n", flags & 1, (flags >> 1) & 1,
              (flags >> 2) & 1, (flags >> 3) & 1,
              (flags >> 4) ? " (higher flag bits ignored)" : "");
}

void DumpPreset(const uint8_t* p, uint32_t length) {
  if (length < 4) {
    std::printf("    ignored: shorter than 4 bytes\n");
    return;
  }
  const uint32_t kind = GetU32(p);
  if (kind != kestin::kPresetFactory && kind != kestin::kPresetUser) {
    std::printf("    ignored: kind %u is neither 1 (factory) nor 2 (user)\n", kind);
    return;
  }
  // The name has no length field: it is whatever follows the kind, so a 4-byte payload has an
  // empty name.
  std::printf("    %s preset \"%s\"\n", kind == 1 ? "factory" : "user",
              Printable(p + 4, length - 4).c_str());
}

// Layout: live side, kind and name length as 4-byte words, then the name, then a value list that
// fills the rest. A fault in here is printed as ignored and leaves the verdict on the whole chunk
// alone.
void DumpABSlot(const uint8_t* p, uint32_t length) {
  if (length < 12) {
    std::printf("    ignored: shorter than 12 bytes\n");
    return;
  }
  const uint32_t kind = GetU32(p + 4), nameLength = GetU32(p + 8);
  std::printf("    live side %s, stored kind %u\n", GetU32(p) != 0 ? "B" : "A", kind);
  if (kind > 2) {
    std::printf("    ignored: kind above 2\n");
    return;
  }
  // The subtraction cannot wrap, since length is at least 12 by now; adding 12 to a length taken
  // from the file could.
  if (nameLength > length - 12) {
    std::printf("    ignored: name length %u runs past the payload\n", nameLength);
    return;
  }
  std::printf("    stored name \"%s\"\n", Printable(p + 12, nameLength).c_str());
  const std::string why = DumpValueList(p + 12 + nameLength, length - 12 - nameLength, "    ");
  if (!why.empty()) std::printf("    ignored: %s\n", why.c_str());
}

// Walks a state chunk; returns an empty text when it is acceptable, else why not.
std::string DumpStateChunk(const uint8_t* data, size_t size, size_t base) {
  if (size < 12) return "state chunk shorter than its 12-byte header";
  if (!kestin::bytes::TagIs(data, "KSEQ"))
    return "state chunk tag is \"" + Printable(data, 4) + "\", not \"KSEQ\"";
  const uint32_t version = GetU32(data + 4);
  const uint32_t body = GetU32(data + 8);
  std::printf("state chunk at byte %zu: version %u, body %u bytes\n", base, version, body);
  if (version != kestin::kStateChunkVersion)
    return "version " + std::to_string(version) + " is not 1";
  if (body > size - 12)
    return "body length " + std::to_string(body) + " runs past the " + std::to_string(size - 12) +
           " bytes that follow the header";
  bool parmSeen = false;
  size_t pos = 12;
  uint64_t remaining = body;
  // Counts down the bytes of the body, not of the file, so a sub-chunk cannot reach into what
  // follows the chunk. A PARM with one entry uses 8 + 4 + 12 = 24 of them.
  while (remaining > 0) {
    if (remaining < 8)
      return std::to_string(remaining) + " stray bytes at the end of the body (byte " +
             std::to_string(base + pos) + ")";
    // Escaping leaves the known tags as they are and makes a tag with control bytes longer than 4
    // characters, so the comparisons below still match the exact bytes.
    const std::string tag = Printable(data + pos, 4);
    const uint32_t length = GetU32(data + pos + 4);
    std::printf("  %s at byte %zu, %u bytes\n", tag.c_str(), base + pos, length);
    if (length > remaining - 8)
      return "sub-chunk \"" + tag + "\" at byte " + std::to_string(base + pos) + ": length " +
             std::to_string(length) + " runs past the body (" + std::to_string(remaining - 8) +
             " bytes left)";
    const uint8_t* payload = data + pos + 8;
    if (tag == "PARM") {
      // A repeat is fatal for PARM; this walk lets the other tags repeat and prints each one.
      if (parmSeen) return "a second PARM sub-chunk";
      parmSeen = true;
      const std::string why = DumpValueList(payload, length, "    ");
      if (!why.empty()) return "PARM: " + why;
    } else if (tag == "PRST") {
      DumpPreset(payload, length);
    } else if (tag == "ABSL") {
      DumpABSlot(payload, length);
    } else if (tag == "VIEW") {
      DumpView(payload, length);
    } else if (tag == "ANLZ") {
      DumpAnalyzer(payload, length);
    } else {
      std::printf("    unknown tag: skipped\n");
    }
    // The sum cannot wrap in 32 bits: length was checked against remaining - 8, and remaining
    // starts from a 32-bit body length.
    pos += 8 + length;
    remaining -= 8 + length;
  }
  if (!parmSeen) return "no PARM sub-chunk";
  return {};
}

// Gathers two independent judgements: why, from the explaining walk, is empty when it found no
// fault, and used, from the real reader, is negative on refusal. Accepting the file takes both.
int Dump(const char* path) {
  std::ifstream file(kestin::PathFromUtf8(path), std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "kestin-chunk: cannot open %s\n", path);
    return 2;
  }
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  std::printf("%s: %zu bytes\n", path, data.size());
  std::string why;
  int64_t used = -1;
  if (data.size() >= 4 && kestin::bytes::TagIs(data.data(), "KSPR")) {
    if (data.size() < 12) {
      why = "preset chunk shorter than its 12-byte header";
    } else {
      const uint32_t version = GetU32(data.data() + 4);
      const uint32_t nameLength = GetU32(data.data() + 8);
      std::printf("preset chunk: version %u, name %u bytes\n", version, nameLength);
      if (version != kestin::kStateChunkVersion)
        why = "version " + std::to_string(version) + " is not 1";
      else if (nameLength > data.size() - 12)
        why = "name length " + std::to_string(nameLength) + " runs past the data";
      else {
        std::printf("name \"%s\"\n", Printable(data.data() + 12, nameLength).c_str());
        const size_t inner = 12 + nameLength;
        // The state chunk sits right after the name, so a 5-byte name puts it at byte 17, which is
        // also the base for printed positions.
        why = DumpStateChunk(data.data() + inner, data.size() - inner, inner);
      }
    }
    std::string name;
    kestin::ParamValueList values;
    // Runs whatever the walk concluded, since a walk that stopped early must still be compared
    // with the reader's verdict.
    used = kestin::ReadPresetChunk(data.data(), data.size(), &name, &values);
    if (used >= 0 && why.empty())
      std::printf("accepted: preset \"%s\" with %zu values (Bypass entries dropped)\n",
                  Printable(reinterpret_cast<const uint8_t*>(name.data()), name.size()).c_str(),
                  values.size());
  } else {
    if (data.size() >= 4 && !kestin::bytes::TagIs(data.data(), "KSEQ")) {
      why = "neither a preset chunk (\"KSPR\") nor a state chunk (\"KSEQ\"): starts with \"" +
            Printable(data.data(), 4) + "\"";
    } else {
      // Also takes files under 4 bytes, which have no tag to quote; the walk then names the short
      // header.
      why = DumpStateChunk(data.data(), data.size(), 0);
    }
    kestin::ParamValueList values;
    std::optional<kestin::ABSlot> slot;
    used =
        kestin::ReadStateChunk(data.data(), data.size(), &values, nullptr, nullptr, nullptr, &slot);
    if (used >= 0 && why.empty())
      std::printf("accepted: state with %zu values%s\n", values.size(),
                  slot ? ", with an A/B slot" : "");
  }
  if (used >= 0 && why.empty()) {
    // used is the number of bytes the reader consumed, so a file of 104 bytes with 100 used has 4
    // left over, and those are also shown as a bypass word.
    if (static_cast<size_t>(used) < data.size()) {
      const size_t extra = data.size() - static_cast<size_t>(used);
      std::printf("%zu bytes after the chunk (not read)", extra);
      if (extra == 4) std::printf("; as a VST3 bypass word: %u", GetU32(data.data() + used));
      std::printf("\n");
    }
    return 0;
  }
  // Both sides refuse, so the walk's reason can stand as the explanation. What remains below is
  // disagreement, in either direction, and it exits with 1 even when the reader accepted.
  if (used < 0 && !why.empty()) {
    std::printf("rejected: %s\n", why.c_str());
    return 1;
  }
  std::printf("rejected: the reader %s this file but the explanation %s (%s)\n",
              used < 0 ? "refuses" : "accepts", why.empty() ? "found no fault" : "did",
              why.empty() ? "please report" : why.c_str());
  return 1;
}

// Returns 1 for an unknown name, after listing the known ones, and 2 when the file cannot be
// written.
int WriteFactory(const char* name, const char* out) {
  const int index = kestin::FindFactoryPreset(name);
  if (index < 0) {
    std::fprintf(stderr, "kestin-chunk: no factory preset named \"%s\"; the names are:\n", name);
    for (const kestin::FactoryPreset& preset : kestin::FactoryPresets())
      std::fprintf(stderr, "  %s\n", preset.name);
    return 1;
  }
  const kestin::FactoryPreset& preset = kestin::FactoryPresets()[index];
  const std::vector<uint8_t> chunk = kestin::WritePresetChunk(preset.name, preset.values);
  std::ofstream file(kestin::PathFromUtf8(out), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(chunk.data()),
             static_cast<std::streamsize>(chunk.size()));
  // Closed before the test because buffered bytes may reach the disk only now; a full disk would
  // go unnoticed if the state were read earlier.
  file.close();
  if (!file) {
    std::fprintf(stderr, "kestin-chunk: cannot write %s\n", out);
    return 2;
  }
  std::printf("wrote %s: \"%s\", %zu bytes\n", out, preset.name, chunk.size());
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: kestin-chunk dump FILE\n"
               "       kestin-chunk write-factory NAME OUT.kestinpreset\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "dump") return Dump(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "write-factory") return WriteFactory(argv[2], argv[3]);
  return Usage();
}
