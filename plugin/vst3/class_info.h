#pragma once
// What a host reads of the module before any instance exists: the factory information and the
// class record of the one registered class. Built once per process; any thread after that.
#include "sdk/vst3/vst3.h"

namespace kestin {

// The class id as four words, as the format writes ids: on Windows its bytes are
// 0D E7 AE F2 DE 00 4E 4F, then the characters QNLW and KsEQ (the maker and plug-in codes); on
// Linux they are ordered so that the id's text, F2AEE70D00DE4F4E514E4C574B734551, is the same,
// and a host that keys projects or presets by it finds the plug-in on both.
inline constexpr kestin::vst3::Uid kKestinClassId =
    kestin::vst3::MakeUid(0xF2AEE70D, 0x00DE4F4E, 0x514E4C57, 0x4B734551);

const kestin::vst3::PFactoryInfo& KestinFactoryInfo();
// Fills the class record once for the class id (later calls find it filled).
const kestin::vst3::PClassInfo2& GetFactoryClassInfo(const kestin::vst3::Uid& classId);

}  // namespace kestin
