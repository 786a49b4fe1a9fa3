#pragma once
// The fonts and images compiled into the module, looked up by name.
// Any thread; allocates nothing (the data are constant arrays of the module).

#include <cstddef>
#include <string_view>

namespace kestin::resources {

struct EmbeddedResource {
  const char* name;           // "Kestin-Inter-Regular", "Kestin-Inter-Bold", "Quenlow.png"
  const unsigned char* data;  // the file's bytes, unchanged
  std::size_t size;           // in bytes
};

// The resource of that name, or nullptr when the module holds none.
const EmbeddedResource* FindResource(std::string_view name);

namespace detail {
extern const EmbeddedResource* const kAllResources[];
}

}  // namespace kestin::resources
