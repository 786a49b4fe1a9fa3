#pragma once
// The edit controller side: parameters and their texts, the host's component handler, units with
// program lists, MIDI mapping and channel-context information. UI thread only (the host may read
// getParamNormalized elsewhere); nothing here allocates.
#include "sdk/vst3/base.h"
#include "sdk/vst3/component.h"
#include "sdk/vst3/processor.h"

namespace kestin::vst3 {

class IAttributeList;
class IPlugView;

using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;
using KnobMode = int32;
inline constexpr UnitID kRootUnitId = 0;
inline constexpr UnitID kNoParentUnitId = -1;
inline constexpr ProgramListID kNoProgramListId = -1;

struct ParameterInfo {
  static constexpr int32 kNoFlags = 0;
  static constexpr int32 kCanAutomate = 1 << 0;
  static constexpr int32 kIsReadOnly = 1 << 1;
  static constexpr int32 kIsWrapAround = 1 << 2;
  static constexpr int32 kIsList = 1 << 3;
  static constexpr int32 kIsHidden = 1 << 4;
  static constexpr int32 kIsProgramChange = 1 << 15;
  static constexpr int32 kIsBypass = 1 << 16;

  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  int32 stepCount;  // 0 continuous, else the number of steps (a switch has 1)
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};

// Flags of IComponentHandler::restartComponent.
inline constexpr int32 kReloadComponent = 1 << 0;
inline constexpr int32 kIoChanged = 1 << 1;
inline constexpr int32 kParamValuesChanged = 1 << 2;
inline constexpr int32 kLatencyChanged = 1 << 3;
inline constexpr int32 kParamTitlesChanged = 1 << 4;
inline constexpr int32 kMidiCCAssignmentChanged = 1 << 5;

// The host's side of parameter edits. vtable after FUnknown: beginEdit, performEdit, endEdit,
// restartComponent.
class IComponentHandler : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL beginEdit(ParamID id) = 0;
  virtual tresult KESTIN_VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult KESTIN_VST3_CALL endEdit(ParamID id) = 0;
  virtual tresult KESTIN_VST3_CALL restartComponent(int32 flags) = 0;
  // Published id of the component handler interface.
  static constexpr Uid iid = MakeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

 protected:
  ~IComponentHandler() = default;
};

// vtable after FUnknown: setDirty, requestOpenEditor, startGroupEdit, finishGroupEdit.
class IComponentHandler2 : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL setDirty(TBool state) = 0;
  virtual tresult KESTIN_VST3_CALL requestOpenEditor(FIDString name) = 0;
  virtual tresult KESTIN_VST3_CALL startGroupEdit() = 0;
  virtual tresult KESTIN_VST3_CALL finishGroupEdit() = 0;
  // Published id of the second component handler interface.
  static constexpr Uid iid = MakeUid(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);

 protected:
  ~IComponentHandler2() = default;
};

// vtable after IPluginBase: setComponentState, setState, getState, getParameterCount,
// getParameterInfo, getParamStringByValue, getParamValueByString, normalizedParamToPlain,
// plainParamToNormalized, getParamNormalized, setParamNormalized, setComponentHandler, createView.
class IEditController : public IPluginBase {
 public:
  virtual tresult KESTIN_VST3_CALL setComponentState(IBStream* state) = 0;
  virtual tresult KESTIN_VST3_CALL setState(IBStream* state) = 0;
  virtual tresult KESTIN_VST3_CALL getState(IBStream* state) = 0;
  virtual int32 KESTIN_VST3_CALL getParameterCount() = 0;
  virtual tresult KESTIN_VST3_CALL getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  virtual tresult KESTIN_VST3_CALL getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                         String128 string) = 0;
  virtual tresult KESTIN_VST3_CALL getParamValueByString(ParamID id, TChar* string,
                                                         ParamValue& valueNormalized) = 0;
  virtual ParamValue KESTIN_VST3_CALL normalizedParamToPlain(ParamID id,
                                                             ParamValue valueNormalized) = 0;
  virtual ParamValue KESTIN_VST3_CALL plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue KESTIN_VST3_CALL getParamNormalized(ParamID id) = 0;
  virtual tresult KESTIN_VST3_CALL setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult KESTIN_VST3_CALL setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* KESTIN_VST3_CALL createView(FIDString name) = 0;
  // Published id of the edit controller interface.
  static constexpr Uid iid = MakeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

 protected:
  ~IEditController() = default;
};

inline constexpr const char* kEditorViewType = "editor";

// vtable after FUnknown: setKnobMode, openHelp, openAboutBox.
class IEditController2 : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL setKnobMode(KnobMode mode) = 0;
  virtual tresult KESTIN_VST3_CALL openHelp(TBool onlyCheck) = 0;
  virtual tresult KESTIN_VST3_CALL openAboutBox(TBool onlyCheck) = 0;
  // Published id of the second edit controller interface.
  static constexpr Uid iid = MakeUid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);

 protected:
  ~IEditController2() = default;
};

struct UnitInfo {
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};

struct ProgramListInfo {
  ProgramListID id;
  String128 name;
  int32 programCount;
};

// vtable after FUnknown: getUnitCount, getUnitInfo, getProgramListCount, getProgramListInfo,
// getProgramName, getProgramInfo, hasProgramPitchNames, getProgramPitchName, getSelectedUnit,
// selectUnit, getUnitByBus, setUnitProgramData.
class IUnitInfo : public FUnknown {
 public:
  virtual int32 KESTIN_VST3_CALL getUnitCount() = 0;
  virtual tresult KESTIN_VST3_CALL getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
  virtual int32 KESTIN_VST3_CALL getProgramListCount() = 0;
  virtual tresult KESTIN_VST3_CALL getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
  virtual tresult KESTIN_VST3_CALL getProgramName(ProgramListID listId, int32 programIndex,
                                                  String128 name) = 0;
  virtual tresult KESTIN_VST3_CALL getProgramInfo(ProgramListID listId, int32 programIndex,
                                                  CString attributeId,
                                                  String128 attributeValue) = 0;
  virtual tresult KESTIN_VST3_CALL hasProgramPitchNames(ProgramListID listId,
                                                        int32 programIndex) = 0;
  virtual tresult KESTIN_VST3_CALL getProgramPitchName(ProgramListID listId, int32 programIndex,
                                                       int16 midiPitch, String128 name) = 0;
  virtual UnitID KESTIN_VST3_CALL getSelectedUnit() = 0;
  virtual tresult KESTIN_VST3_CALL selectUnit(UnitID unitId) = 0;
  virtual tresult KESTIN_VST3_CALL getUnitByBus(MediaType type, BusDirection dir, int32 busIndex,
                                                int32 channel, UnitID& unitId) = 0;
  virtual tresult KESTIN_VST3_CALL setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                                      IBStream* data) = 0;
  // Published id of the unit information interface.
  static constexpr Uid iid = MakeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

 protected:
  ~IUnitInfo() = default;
};

// vtable after FUnknown: getMidiControllerAssignment.
class IMidiMapping : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                               CtrlNumber midiControllerNumber,
                                                               ParamID& id) = 0;
  // Published id of the MIDI mapping interface.
  static constexpr Uid iid = MakeUid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

 protected:
  ~IMidiMapping() = default;
};

// vtable after FUnknown: setChannelContextInfos.
class IInfoListener : public FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL setChannelContextInfos(IAttributeList* list) = 0;
  // Published id of the channel-context information listener interface.
  static constexpr Uid iid = MakeUid(0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0);

 protected:
  ~IInfoListener() = default;
};

static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260 &&
              offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, name) == 8 &&
              offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);

}  // namespace kestin::vst3
