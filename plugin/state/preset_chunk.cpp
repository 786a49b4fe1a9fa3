/*
 * Wraps a state chunk in an outer header that carries the preset's name, and unwraps it again.
 * Writing drops the Bypass entries, lets WriteStateChunk build the inner chunk and puts header and
 * name in front. Reading checks the outer header and the name length before it hands the rest to
 * ReadStateChunk, and drops Bypass again, so a stored entry for it never reaches the caller.
 */
#include "plugin/state/preset_chunk.h"

#include <limits>

#include "plugin/params/param_ids.h"
#include "plugin/state/byte_io.h"
#include "plugin/state/state_chunk.h"

namespace kestin {
namespace {

ParamValueList WithoutBypass(const ParamValueList& values) {
  ParamValueList kept;
  kept.reserve(values.size());
  for (const ParamValue& entry : values)
    if (entry.index != static_cast<uint32_t>(kParamBypass)) kept.push_back(entry);
  return kept;
}

}  // namespace

std::vector<uint8_t> WritePresetChunk(std::string_view name, const ParamValueList& values) {
  const std::vector<uint8_t> state = WriteStateChunk(WithoutBypass(values), ViewRecord{},
                                                     PresetRef{}, AnalyzerSettings{}, nullptr);
  // An empty inner chunk means that its own lengths did not fit, since a valid one holds at least
  // its header.
  if (state.empty() ||
      name.size() > std::numeric_limits<uint32_t>::max() - kChunkHeaderSize - state.size())
    return {};
  std::vector<uint8_t> out;
  out.reserve(kChunkHeaderSize + name.size() + state.size());
  bytes::PutBytes(out, "KSPR");
  bytes::PutU32(out, kStateChunkVersion);
  bytes::PutU32(out, static_cast<uint32_t>(name.size()));
  bytes::PutBytes(out, name);
  out.insert(out.end(), state.begin(), state.end());
  return out;
}

int64_t ReadPresetChunk(const uint8_t* data, size_t size, std::string* name,
                        ParamValueList* values) {
  if (data == nullptr || size < kChunkHeaderSize || !bytes::TagIs(data, "KSPR") ||
      bytes::GetU32(data + 4) != kStateChunkVersion)
    return -1;
  const uint32_t nameLength = bytes::GetU32(data + 8);
  // The size test above guarantees that this subtraction cannot wrap.
  if (nameLength > size - kChunkHeaderSize) return -1;
  const uint8_t* inner = data + kChunkHeaderSize + nameLength;
  ParamValueList read;
  const int64_t used = ReadStateChunk(inner, size - kChunkHeaderSize - nameLength, &read, nullptr,
                                      nullptr, nullptr, nullptr);
  if (used < 0) return -1;
  if (name) name->assign(reinterpret_cast<const char*>(data + kChunkHeaderSize), nameLength);
  if (values) *values = WithoutBypass(read);
  // Bytes after the inner chunk are not counted: a 4-byte name and an inner chunk of 24 bytes give
  // 12 + 4 + 24 = 40.
  return used + static_cast<int64_t>(nameLength) + static_cast<int64_t>(kChunkHeaderSize);
}

}  // namespace kestin
