/*
 * Finds an embedded resource by exact name, scanning a pointer table that a null entry ends.
 */
#include "resources/embedded_resources.h"

namespace kestin::resources {

const EmbeddedResource* FindResource(std::string_view name) {
  for (const EmbeddedResource* const* r = detail::kAllResources; *r != nullptr; ++r) {
    if (name == (*r)->name) return *r;
  }
  return nullptr;
}

}  // namespace kestin::resources
