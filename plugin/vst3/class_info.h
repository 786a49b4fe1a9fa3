#pragma once
// What a host reads of the module before any instance exists: the factory information and the
// class record of the one registered class. Built once per process; any thread after that.
#include "sdk/vst3/vst3.h"

namespace kestin {

// 0D E7 AE F2 DE 00 4E 4F, then the characters QNLW and KsEQ (the maker and plug-in codes).
inline constexpr unsigned char kKestinClassId[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                                     'Q',  'N',  'L',  'W',  'K',  's',  'E',  'Q'};

const kestin::vst3::PFactoryInfo& KestinFactoryInfo();
// Fills the class record once for the class id (later calls find it filled).
const kestin::vst3::PClassInfo2& GetFactoryClassInfo(const unsigned char (&classId)[16]);

}  // namespace kestin
