/*
 * Holds the two records that describe the module and its class to a host. Each is
 * zero-initialised, filled by a lambda on the first call and kept in a function-local static, so
 * callers share one object that they must not free.
 */
#include "plugin/vst3/class_info.h"

#include <cstring>

#include "framework/vst3/vst3_text.h"

#ifndef KESTIN_VST3_URL
// The build can define this macro or the e-mail one itself; these values apply only when it does
// not.
#define KESTIN_VST3_URL "https://www.quenlow.example/kestin-eq/"
#endif
#ifndef KESTIN_VST3_EMAIL
#define KESTIN_VST3_EMAIL "support@quenlow.example"
#endif

namespace kestin {

using framework::vst3::CopyText;
using namespace kestin::vst3;

const PFactoryInfo& KestinFactoryInfo() {
  static const PFactoryInfo info = [] {
    PFactoryInfo f{};
    CopyText("Quenlow", f.vendor, sizeof(f.vendor));
    CopyText(KESTIN_VST3_URL, f.url, sizeof(f.url));
    CopyText(KESTIN_VST3_EMAIL, f.email, sizeof(f.email));
    f.flags = PFactoryInfo::kUnicode;
    return f;
  }();
  return info;
}

const PClassInfo2& GetFactoryClassInfo(const Uid& classId) {
  static const PClassInfo2 info = [&] {
    PClassInfo2 c{};
    // The id is copied as 16 raw bytes, not as text, so no terminator is involved.
    std::memcpy(c.cid, classId.bytes, 16);
    c.cardinality = PClassInfo::kManyInstances;
    CopyText(kVstAudioEffectClass, c.category, sizeof(c.category));
    CopyText("Kestin EQ", c.name, sizeof(c.name));
    c.classFlags = kSimpleModeSupported;
    CopyText("Fx|EQ", c.subCategories, sizeof(c.subCategories));
    CopyText("", c.vendor, sizeof(c.vendor));
    CopyText("1.0.0", c.version, sizeof(c.version));
    CopyText("VST 3.8.1", c.sdkVersion, sizeof(c.sdkVersion));
    return c;
  }();
  return info;
}

}  // namespace kestin
