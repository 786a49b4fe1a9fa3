/*
 * Fills a heap record with pointers to constant texts, so deleting the record frees nothing else.
 */
#include "clap/descriptor.h"

#include <cstring>

namespace kestin::clap {

namespace {
const char kManualPage[] = KESTIN_CLAP_PRODUCT_PAGE "manual/1.0.0/";
// The null ends the list; the record carries no count, so a host reads features until it meets it.
const char* const kFeatures[] = {"audio-effect", "equalizer", "stereo", nullptr};
}  // namespace

clap_plugin_descriptor_t* BuildDescriptor() {
  auto* d = new clap_plugin_descriptor_t;
  std::memset(d, 0, sizeof(*d));
  d->clap_version = kClapVersion;
  d->id = kPluginId;
  d->name = "Kestin EQ";
  d->vendor = "Quenlow";
  d->url = kProductPage;
  d->manual_url = kManualPage;
  d->support_url = kProductPage;
  d->version = "1.0.0";
  d->description = "Parametric equalizer";
  d->features = kFeatures;
  return d;
}

void FreeDescriptor(clap_plugin_descriptor_t* descriptor) {
  delete descriptor;
}

}  // namespace kestin::clap
