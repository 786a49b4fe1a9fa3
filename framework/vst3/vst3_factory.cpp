/*
 * Answers a host's questions about the registered classes by index and builds their objects by
 * class id. Each description is stored once, as a PClassInfo2, and the narrower and the UTF-16
 * forms are derived from that record on request. Registration has to come before the host starts
 * asking, since the valid index range follows the current length of the list and the list has no
 * lock of its own.
 */
#include "framework/vst3/vst3_factory.h"

#include <cstring>

#include "framework/vst3/vst3_text.h"

namespace kestin::framework::vst3 {

using namespace kestin::vst3;

Vst3Factory::Vst3Factory(const PFactoryInfo& info, ReleasedFunc released)
    : factoryInfo(info), onReleased(released) {}

void Vst3Factory::RegisterClass(const PClassInfo2& info, CreateFunc create, void* context) {
  classes.push_back({info, create, context});
}

tresult Vst3Factory::queryInterface(const TUID queriedId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  // The interfaces derive from one another in a single chain, so one IPluginFactory3 pointer
  // serves all four ids.
  if (SameUid(queriedId, FUnknown::iid) || SameUid(queriedId, IPluginFactory::iid) ||
      SameUid(queriedId, IPluginFactory2::iid) || SameUid(queriedId, IPluginFactory3::iid)) {
    *obj = static_cast<IPluginFactory3*>(this);
    addRef();
    return kResultOk;
  }
  return kNoInterface;
}

uint32 Vst3Factory::release() {
  // The new count is kept in a local because refs is gone after the delete; when several threads
  // release at once, just one of them sees 0.
  uint32 left = --refs;
  if (left == 0) {
    if (onReleased) onReleased(this);
    delete this;
  }
  return left;
}

tresult Vst3Factory::getFactoryInfo(PFactoryInfo* info) {
  if (info == nullptr) return kInvalidArgument;
  *info = factoryInfo;
  return kResultOk;
}

int32 Vst3Factory::countClasses() {
  return static_cast<int32>(classes.size());
}

tresult Vst3Factory::getClassInfo(int32 index, PClassInfo* info) {
  // Valid indexes run from 0 to countClasses() - 1, so an empty list refuses every index.
  if (info == nullptr || index < 0 || index >= countClasses()) return kInvalidArgument;
  const PClassInfo2& c = classes[static_cast<std::size_t>(index)].info;
  std::memcpy(info->cid, c.cid, sizeof(info->cid));
  info->cardinality = c.cardinality;
  std::memcpy(info->category, c.category, sizeof(info->category));
  std::memcpy(info->name, c.name, sizeof(info->name));
  return kResultOk;
}

tresult Vst3Factory::getClassInfo2(int32 index, PClassInfo2* info) {
  if (info == nullptr || index < 0 || index >= countClasses()) return kInvalidArgument;
  *info = classes[static_cast<std::size_t>(index)].info;
  return kResultOk;
}

tresult Vst3Factory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  if (info == nullptr || index < 0 || index >= countClasses()) return kInvalidArgument;
  const PClassInfo2& c = classes[static_cast<std::size_t>(index)].info;
  // Clearing first leaves zeros in whatever the copies below don't reach, such as the tail of each
  // text array.
  std::memset(info, 0, sizeof(*info));
  std::memcpy(info->cid, c.cid, sizeof(info->cid));
  info->cardinality = c.cardinality;
  std::memcpy(info->category, c.category, sizeof(info->category));
  info->classFlags = c.classFlags;
  std::memcpy(info->subCategories, c.subCategories, sizeof(info->subCategories));
  // The 8-bit fields are NUL-padded arrays: copy them through bounded strings.
  auto wide = [](const char* src, std::size_t srcSize, char16* dst, std::size_t dstSize) {
    // One byte longer than the largest copy, so the text ends in a zero even if the source array
    // is full: a 64-byte field fills buffer[0] to buffer[63] and buffer[64] stays 0.
    char buffer[129] = {};
    std::memcpy(buffer, src, srcSize < 128 ? srcSize : 128);
    CopyUtf8ToUtf16(buffer, dst, dstSize);
  };
  wide(c.name, sizeof(c.name), info->name, 64);
  wide(c.vendor, sizeof(c.vendor), info->vendor, 64);
  wide(c.version, sizeof(c.version), info->version, 64);
  wide(c.sdkVersion, sizeof(c.sdkVersion), info->sdkVersion, 64);
  return kResultOk;
}

tresult Vst3Factory::createInstance(FIDString cid, FIDString wantedId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  if (cid == nullptr || wantedId == nullptr) return kInvalidArgument;
  for (const Entry& e : classes) {
    // If two entries share an id, the one registered first wins, because the loop returns at its
    // first match.
    if (!SameUid(cid, e.info.cid)) continue;
    FUnknown* instance = e.create(e.context);
    if (instance == nullptr) return kOutOfMemory;
    // If the object lacks the wanted interface, the release below drops the one reference the
    // create function handed over, and r carries the failure to the host.
    tresult r = instance->queryInterface(wantedId, obj);
    instance->release();  // the query's reference is the caller's
    return r;
  }
  return kInvalidArgument;
}

tresult Vst3Factory::setHostContext(FUnknown*) {
  return kResultOk;
}  // nothing of the host is needed here

}  // namespace kestin::framework::vst3
