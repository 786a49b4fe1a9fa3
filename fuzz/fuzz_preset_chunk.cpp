// Feeds arbitrary bytes to the preset chunk reader; whatever it accepts must write and read back
// to the same name and values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugin/params/param_ids.h"
#include "plugin/state/preset_chunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestin;
  std::string name;
  kestin::ParamValueList values;
  const int64_t used = ReadPresetChunk(data, size, &name, &values);
  if (used < 0) return 0;
  if (static_cast<uint64_t>(used) > size) std::abort();
  for (const ParamValue& v : values)
    if (v.index == static_cast<uint32_t>(kParamBypass)) std::abort();

  const std::vector<uint8_t> again = WritePresetChunk(name, values);
  std::string name2;
  ParamValueList values2;
  if (ReadPresetChunk(again.data(), again.size(), &name2, &values2) !=
      static_cast<int64_t>(again.size()))
    std::abort();
  if (name2 != name || !(values2 == values)) std::abort();
  return 0;
}
