/*
 * Runs the panel that edits the selected band and a readout for the band being dragged or hovered.
 * One tick drives both: it compares the model with what was last shown, moves or hides the
 * controls, and repaints on a difference. Input goes the other way: a press picks an item, and the
 * drag, list or typed text that follows changes parameters through the model's shared gestures,
 * for the next tick to pick up. A click on a value is only remembered, and a later tick opens the
 * text entry, which leaves time for a double click.
 */
#include "ui/panel/band_panel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "framework/core/plugin_base.h"
#include "plugin/params/param_defs.h"
#include "plugin/settings/settings_files.h"
#include "ui/controls/knob.h"
#include "ui/panel/band_readout.h"
#include "ui/panel/editor_value_text.h"
#include "ui/text/palette.h"
#include "ui/text/text_style.h"

namespace kestin::ui {

namespace {

// Longest step a tick passes to the placement, a thirtieth of a second, so a stalled window does
// not make it jump by the whole delay.
constexpr double kMaxFrameMs = 33.333333333333336;
// Vertical travel on the panel's background that moves it to the top or bottom side.
constexpr float kBackgroundDragStep = 16.0f;

// Compares in order, index and value both. A NaN never equals itself, so a list holding one counts
// as changed on every tick.
bool SameValues(const ParamValueList& a, const ParamValueList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].index != b[i].index || !(a[i].value == b[i].value)) return false;  // NaN differs
  return true;
}

}  // namespace

MeterDisplay ComputeMeterDisplay(bool dynamics, float rangeDb, float gainDb, float peakDb) {
  MeterDisplay m;
  m.boost = rangeDb > 0.0f;
  auto reading = [&](float v) { return dynamics && (v > 0.0f) == m.boost ? std::fabs(v) : 0.0f; };
  m.reduction = std::round(reading(gainDb) * 20.0f) / 20.0f;
  m.peak = std::round(reading(peakDb) * 10.0f) / 10.0f;
  m.scaleMax = 3.0f * std::max(1.0f, std::ceil((std::max(m.reduction, m.peak) - 0.05f) / 3.0f));
  return m;
}

// The sign is dropped when the number would print as zero: 0.04 with one decimal gives "0.0",
// while a boost of 2.5 gives "+2.5". Other decimal counts use the limit for whole numbers, 0.5.
std::string FormatMeterValue(float value, bool boost, int decimals) {
  const char* sign = "";
  if (!(decimals == 1 ? value < 0.05f : value < 0.5f)) sign = boost ? "+" : "-";
  char text[16];
  std::snprintf(text, sizeof text, "%s%.*f", sign, decimals, static_cast<double>(value));
  return text;
}

// ---- Panel ----

Panel::Panel(BandEditModel* model_, const NodeGeometry* nodes_, Menu* menu_,
             const EditorLayout* layout_, const std::atomic<float>* bandGainDb_,
             std::atomic<float>* bandGainPeakDb_)
    : Control(graphics::Rect{}),
      model(model_),
      nodes(nodes_),
      menu(menu_),
      layout(layout_),
      bandGainDb(bandGainDb_),
      bandGainPeakDb(bandGainPeakDb_) {
  // The model must not be null, but its gestures may be at this point; the drag then has no access
  // either.
  drag.gestures = model->gestures;
  drag.access = model->gestures != nullptr ? model->gestures->access : nullptr;
}

// The shared gestures may already be gone (the background owns them) and end their own open
// edits; the window removes the text entry's keyboard hook itself.
Panel::~Panel() = default;

// Milliseconds from the window's clock, or from the steady clock while the panel is in no window.
// Only differences between readings are used.
double Panel::NowMs() const {
  if (GetUI() != nullptr) return GetUI()->NowMs();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count()) /
         1e6;
}

// The value is in the parameter's own units, not normalized: list row 3 goes in as 3.0. The
// gestures must exist.
void Panel::Apply(int32_t param, double value) {
  model->gestures->ApplyValues({ParamValue{static_cast<uint32_t>(param), value}});
}

// Everything is repainted because the list may have covered controls other than the panel.
void Panel::HideMenu() {
  if (menu == nullptr || menu->IsHidden()) return;
  menu->Hide(true);
  menu->SetDirty();
  if (GetUI() != nullptr) GetUI()->SetAllControlsDirty();
}

// The panel's own band is the one it showed last, so a difference from the model's selection is
// what signals a change. The steps run in order: close what is stale, adopt the new band, place
// the panel, compare values, and only then open a text entry.
void Panel::UpdatePanel() {
  framework::EditorGraphics* ui = GetUI();
  if (ui == nullptr) return;
  const double now = NowMs();
  const float dt = static_cast<float>(std::min(kMaxFrameMs, now - lastTickMs));
  lastTickMs = now;

  if (menu != nullptr && !menu->IsHidden() &&
      (menu->GetRECT().W() != static_cast<float>(ui->Width()) ||
       menu->GetRECT().H() != static_cast<float>(ui->Height())))
    HideMenu();  // a resize closes an open list

  // Until textParam is cleared the panel neither moves nor answers the wheel over its values, so a
  // lost entry has to be noticed here.
  if (entry.entryActive && ui->TextEntryOwner() != this) {  // dismissed
    entry.entryActive = false;
    textParam = -1;
    SetDirty();
  }

  // Listening stays on its band when the selection moves, and ends here once that band is no
  // longer in use. The range is tested first because it guards the index into inUse.
  if (listenMode != kListenOff &&
      (listenBand < 0 || listenBand >= kNumBands || !model->inUse[listenBand])) {
    listenMode = kListenOff;
    model->soloBand = -1;
    SendListen(kListenOff, listenBand);
    SetDirty();
  }

  bool bandChanged = false;
  if (model->selectedBand != band) {
    bandChanged = true;
    // Closes the edits of the old band before the new one is adopted, so that no gesture spans two
    // bands.
    EndPanelGestures();
    // A click still waiting to become a text entry would otherwise open it on the new band.
    textPending = false;
    // An entry typed for the previous band must not land on it (it may just have been
    // deleted): close it without applying.
    if (textParam >= 0) {
      // Cleared before the entry is closed: OnTextEntryCompletion returns at once when textParam
      // is negative, so a late completion applies nothing.
      textParam = -1;
      entry.entryActive = false;
      if (ui->TextEntryOwner() == this) ui->CloseTextEntry();
    }
    hoveredItem = kItemNone;
    band = model->selectedBand;
    // Placement choices belong to one band; the next one starts unpinned and unflipped.
    placement.flipped = false;
    placement.pinned = false;
    HideMenu();
    if (band < 0) {
      Hide(true);
      SetDirty();
      ui->SetAllControlsDirty();
    }
  }
  // All that follows uses the band as an index or reads its parameters.
  if (band < 0) return;

  // The panel holds still while a text entry is open, since the entry's rectangle was computed
  // from the geometry at opening.
  if (textParam < 0) PlacePanel(dt);
  const BandParams b = ReadSelectedBand();
  ParamValueList values = BandToParamValues(b, band);
  if (bandChanged || !SameValues(values, lastValues)) {
    lastValues = std::move(values);
    SetDirty();
  }

  // The warning concerns a band that is active, dynamic and set to the external source, with an
  // input connected but no signal present. A negative signalMissingSince means that no wait is
  // running. One tick with a signal resets it, so the silence must last kSignalWarningMs without a
  // break.
  const bool watch = geometry.dynamics && b.dynamics != 0 && model->sidechainConnected &&
                     b.active != 0 && b.sidechain == kSourceExternal;
  if (!watch || model->sidechainPresent)
    signalMissingSince = -1.0;
  else if (signalMissingSince < 0.0)
    signalMissingSince = now;
  const bool warning = signalMissingSince >= 0.0 && now - signalMissingSince >= kSignalWarningMs;
  if (model->sidechainConnected != sidechainShown || warning != signalWarning) {
    sidechainShown = model->sidechainConnected;
    signalWarning = warning;
    SetDirty();
  }

  if (geometry.dynamics && bandGainDb != nullptr && bandGainPeakDb != nullptr) {
    // The two levels are independent display values, so relaxed loads are enough. They are rounded
    // before the comparison, which keeps tiny changes from causing a repaint.
    const MeterDisplay m =
        ComputeMeterDisplay(b.dynamics != 0, static_cast<float>(b.rangeDb),
                            bandGainDb[band].load(std::memory_order_relaxed),
                            bandGainPeakDb[band].load(std::memory_order_relaxed));
    if (!(m == meter)) {
      meter = m;
      SetDirty();
    }
  }

  // Comes after the placement, so the entry opens where the panel stands in this tick.
  if (const auto request = PrepareTextEntry(now)) OpenTextEntry(*request);
}

// Gathers the window, graph and node state for one placement step and applies its result. Needs a
// window and a valid band, both checked by UpdatePanel.
void Panel::PlacePanel(float dt) {
  framework::EditorGraphics* ui = GetUI();
  PlacementInput in;
  in.editorWidth = static_cast<float>(ui->Width());
  in.editorHeight = static_cast<float>(ui->Height());
  in.graph = layout != nullptr ? layout->graph
                               : ComputeEditorLayout(in.editorWidth, in.editorHeight).graph;
  in.notesVisible = nodes != nullptr && nodes->NotesVisible();
  in.bandType = ReadSelectedBand().type;
  if (nodes != nullptr) in.node = nodes->NodePosition(band);
  in.panelTop = model->view != nullptr && model->view->panelTop.load();
  in.panelMini = model->view != nullptr && model->view->panelMini.load();
  in.hidden = IsHidden();
  const PlacementResult r = PlacePanelStep(placement, geometry, in, dt);
  // A change of side is repainted even when the panel's rectangle stays the same.
  if (r.sideChanged) SetDirty();
  if (!r.relayout) return;
  SetTargetAndDrawRECTs(geometry.panelRect.ToRect());
  OnResize();
  // Shown only once its rectangles are set, so the panel does not appear at an old place.
  if (IsHidden()) Hide(false);
  SetDirty();
  ui->SetAllControlsDirty();
}

// ---- Presses ----

void Panel::OnMouseDown(float x, float y, const framework::MouseMod& mod) {
  // The press goes first because it decides dblClickAsPress, which the next line hands to the
  // framework. Buttons then take a fast second click as another press, while knobs, the slope and
  // the meter receive a real double click.
  const int32_t action = PressItem(x, y, mod);
  if (mod.L && band >= 0) SetMouseDblAsSingleClick(dblClickAsPress);
  RunPanelAction(action);
}

// Handles what it can at once and returns 0; otherwise returns the code that RunPanelAction
// carries out, such as 1 for the type list.
int32_t Panel::PressItem(float x, float y, const framework::MouseMod& mod) {
  // A gesture whose release never arrived is closed before a new one starts.
  EndPanelGestures();
  backgroundDrag = false;
  textPending = false;
  if (!mod.L || band < 0) return 0;
  const int32_t id = PanelItemAt(geometry, x, y);
  const PanelItem& row = FindPanelItem(id);
  dblClickAsPress = !(row.style != nullptr || id == kItemSlope || id == kItemMeter);
  const BandParams b = ReadSelectedBand();
  if (row.style != nullptr) {
    if (IsItemDisabled(id, b)) return 0;
    pressedItem = id;
    const int32_t p = ItemParam(row, band);
    const LayoutRect& r = geometry.*row.rect;
    const float s = geometry.scale;
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    const float vy = cy + s * row.style->valueOffset;
    // The value area is 66 by 22 at scale 1: around a centre of x 100 it takes 67 up to but not
    // including 133. It matches the rectangle OpenTextEntry uses. In the mini layout the whole
    // item counts as the value.
    const bool onValue = geometry.mini || (x >= cx - 33 * s && x < cx + 33 * s &&
                                           y >= vy - 11 * s && y < vy + 11 * s);
    const bool snap = id == kItemFrequency && nodes != nullptr && nodes->NotesVisible();
    BeginDrag(drag, p, Access().GetValue(p), onValue, {}, snap);
    return 0;
  }
  switch (id) {
    case kItemNone:
      backgroundDrag = true;
      dragAccum = 0.0f;
      break;
    case kItemEnable:
      Apply(BandParam(kBandActive), b.active != 0 ? 0.0 : 1.0);
      break;
    case kItemDelete:
      // Ignored while a drag is running in the model. The model is refreshed straight after the
      // reset, so it does not wait for another update to show the band gone.
      if (model->selectedBand >= 0 && !model->dragging) {
        model->dragBand = -1;
        ResetBand(*model->gestures, model->selectedBand);
        RefreshBandModel(*model);
      }
      break;
    case kItemType:
      return 1;
    case kItemPlacement:
      return 2;
    case kItemSolo:
      return 3;
    case kItemDelta:
      return 4;
    case kItemSlope:
      // The press itself already selects the slope under the pointer; types without slope choices
      // start no drag.
      if (SlopeChoiceCount(b.type) > 0) {
        slopeDrag = true;
        DragSlope(x, y);
      }
      break;
    case kItemDynamics:
      Apply(BandParam(kBandDynamics), b.dynamics != 0 ? 0.0 : 1.0);
      break;
    case kItemSidechain:
      if (b.dynamics != 0 && model->sidechainConnected) {
        const LayoutRect& r = geometry.sidechainRect;
        // The two halves lie side by side in the full layout and one above the other in the mini
        // one. With x 40 and width 60, a press at 70 or beyond picks the external source.
        const bool external = geometry.mini ? y >= r.y + r.h / 2 : x >= r.x + r.w / 2;
        const int32_t source = external ? kSourceExternal : kSourceBandInput;
        // Pressing the source already in use makes no edit.
        if (source != b.sidechain) Apply(BandParam(kBandSidechain), source);
      }
      break;
    case kItemSize: {
      // Pins the panel to its present side, so that the change of size does not also move it
      // across. The node's position is kept with the pin.
      placement.pinned = true;
      placement.pinnedTop = placement.atTop;
      if (nodes != nullptr) placement.pinnedNode = nodes->NodePosition(band);
      if (model->view != nullptr) {
        const bool mini = !model->view->panelMini.load();
        model->view->panelMini.exchange(mini);
        SetPanelFlag(false, mini);
      }
      break;
    }
    default:  // the meter: a single press does nothing
      break;
  }
  return 0;
}

// Stores the flag in the settings folder only; callers set the live flag in the view themselves.
void Panel::SetPanelFlag(bool top, bool value) {
  if (model->view == nullptr) return;
  WriteDisplayFlag(model->view->settingsFolder,
                   top ? DisplayFlag::kPanelTop : DisplayFlag::kPanelMini, value);
}

// Codes 1 to 4 come from PressItem, and 5, which clears the held peak, from a double click on the
// meter.
void Panel::RunPanelAction(int32_t action) {
  switch (action) {
    case 1:
      OpenChoiceMenu(geometry.typeRect, kMenuIconBandType, kBandType);
      break;
    case 2:
      OpenChoiceMenu(geometry.placeRect, kMenuIconPlacement, kBandPlacement);
      break;
    case 3:
      ToggleListen(kListenSolo);
      break;
    case 4:
      ToggleListen(kListenDelta);
      break;
    case 5:
      if (band >= 0 && bandGainPeakDb != nullptr)
        bandGainPeakDb[band].store(0.0f, std::memory_order_relaxed);
      break;
    default:
      break;
  }
}

// The edit is opened at the first real change and stays open until EndPanelGestures, so a whole
// drag is one gesture and a press on the current slope makes none.
void Panel::DragSlope(float x, float y) {
  const int32_t count = SlopeChoiceCount(ReadSelectedBand().type);
  if (count == 0) return;
  const int32_t i = SlopeIndexAt(geometry, x, y, count);
  const int32_t p = BandParam(kBandSlope);
  if (i == static_cast<int32_t>(Access().GetValue(p))) return;
  if (!slopeEditOpen) {
    model->gestures->BeginEdits({p});
    slopeEditOpen = true;
  }
  // SetFromUI takes a normalized value, so the slope's index is converted first.
  Access().SetFromUI(p, Access().ToNormalized(p, i));
}

void Panel::OnMouseDrag(float x, float y, float /*dX*/, float dY, const framework::MouseMod& mod) {
  if (backgroundDrag) {
    // Small movements add up: -5, -5 and -6 reach -16, which sends the panel to the top, since y
    // grows downwards. The sum then restarts, so going back takes another full step.
    dragAccum += dY;
    if (std::fabs(dragAccum) >= kBackgroundDragStep) {
      const bool top = dragAccum < 0.0f;
      dragAccum = 0.0f;
      if (model->view != nullptr) {
        model->view->panelTop.exchange(top);
        SetPanelFlag(true, top);
      }
      placement.pinned = true;
      placement.pinnedTop = top;
      if (nodes != nullptr && band >= 0) placement.pinnedNode = nodes->NodePosition(band);
    }
    return;
  }
  if (slopeDrag) {
    DragSlope(x, y);
    return;
  }
  if (drag.active) UpdateDrag(drag, dY, mod.S);
}

void Panel::OnMouseUp(float /*x*/, float /*y*/, const framework::MouseMod& /*mod*/) {
  backgroundDrag = false;
  // A release without movement is a click on the value; only its item and time are kept, for
  // PrepareTextEntry.
  if (drag.active && !drag.moved && drag.deadZone) {
    textItem = pressedItem;
    clickTime = NowMs();
    textPending = true;
  } else if (drag.moved && drag.gestures != nullptr) {
    drag.gestures->EndEdits();
  }
  // Cleared before EndPanelGestures, which would otherwise end the knob's edit a second time; only
  // an open slope edit is left for it.
  drag.active = false;
  drag.moved = false;
  EndPanelGestures();
}

// May be called at any time, and twice in a row: each EndEdits is guarded by a flag that is
// cleared afterwards, so it runs only for an edit that was opened.
void Panel::EndPanelGestures() {
  if (drag.moved && drag.gestures != nullptr) drag.gestures->EndEdits();
  drag.active = false;
  drag.moved = false;
  if (slopeEditOpen && model->gestures != nullptr) model->gestures->EndEdits();
  slopeDrag = false;
  slopeEditOpen = false;
}

void Panel::OnMouseDblClick(float x, float y, const framework::MouseMod& mod) {
  // The first click of the pair has armed the text entry; without this it would open after the
  // value was reset.
  textPending = false;
  const int32_t id = PanelItemAt(geometry, x, y);
  if (!mod.L || band < 0) return;
  if (id == kItemMeter) {
    RunPanelAction(5);
    return;
  }
  // Items without a default give no value and are left alone.
  const std::optional<double> v = ItemDefaultValue(Access(), band, id);
  if (!v) return;
  const PanelItem& row = FindPanelItem(id);
  Apply(ItemParam(row, band), *v);
}

// Ignored during a drag, whose open gesture it would disturb. The slope is handled before the text
// entry test, so it can still be stepped while a value is being typed.
void Panel::OnMouseWheel(float x, float y, const framework::MouseMod& mod, float d) {
  if (band < 0 || drag.active || slopeDrag) return;
  const int32_t id = PanelItemAt(geometry, x, y);
  if (id == kItemSlope) {
    if (const auto i = StepSlope(Access(), band, d)) Apply(BandParam(kBandSlope), *i);
    return;
  }
  if (textParam >= 0) return;
  textPending = false;
  const bool snap = nodes != nullptr && nodes->NotesVisible();
  if (const auto v = StepItemValue(Access(), band, id, d, mod.S, snap))
    Apply(ItemParam(FindPanelItem(id), band), *v);
}

void Panel::OnMouseOver(float x, float y, const framework::MouseMod& mod) {
  Control::OnMouseOver(x, y, mod);
  const int32_t id = PanelItemAt(geometry, x, y);
  // Repaints only when the pointer crosses to another item, not on each movement.
  if (id != hoveredItem) {
    hoveredItem = id;
    SetDirty();
  }
}

void Panel::OnMouseOut() {
  Control::OnMouseOut();
  if (hoveredItem != kItemNone) {
    hoveredItem = kItemNone;
    SetDirty();
  }
}

// ---- Listening ----

void Panel::SendListen(int32_t mode, int32_t listened) {
  framework::PluginBase* plugin = GetDelegate();
  if (plugin == nullptr) return;
  const auto bytes = ListenMessageBytes({mode, listened});
  plugin->SendArbitraryMsgFromUI(kListenMessageTag, -1, kListenMessageSize, bytes.data());
}

void Panel::ToggleListen(int32_t mode) {
  // Pressing the running mode again on the same band turns it off. With solo on band 2, delta on
  // band 2 switches the mode, and solo with band 4 selected moves listening to band 4.
  const int32_t next = mode == listenMode && band == listenBand ? kListenOff : mode;
  listenBand = band;
  listenMode = next;
  // Delta listening leaves no solo mark in the model.
  model->soloBand = next == kListenSolo ? band : -1;
  SendListen(next, band);
  SetDirty();
}

// ---- Lists ----

void Panel::OpenChoiceMenu(const LayoutRect& anchor, int32_t iconKind, int32_t offset) {
  if (menu == nullptr) return;
  const int32_t p = BandParam(offset);
  const bool types = offset == kBandType;
  std::vector<std::string> rows;
  const int n = types ? kNumBandTypes : kNumPlacements;
  for (int i = 0; i < n; ++i) rows.emplace_back(types ? kBandTypeTexts[i] : kPlacementTexts[i]);
  const int32_t current = static_cast<int32_t>(Access().GetValue(p));
  // The rows are in the order of the parameter's values, so a row number is applied as it is. The
  // callback keeps the parameter rather than the band, so a choice cannot land on another band; it
  // also keeps this panel, which must outlive the open list.
  OpenMenu(*menu, MenuBox{anchor.x, anchor.y, anchor.w, anchor.h}, iconKind, std::move(rows),
           current, geometry.scale, [this, p](int32_t row) { OnPanelMenuSelect(p, row); });
}

void Panel::OnPanelMenuSelect(int32_t param, int32_t row) {
  Apply(param, static_cast<double>(row));
}

// ---- Text entry ----

std::optional<TextEntryRequest> Panel::PrepareTextEntry(double now) {
  // Waits kClickToTypeMs after the click, in which a double click, the wheel or a new press can
  // still cancel it.
  if (!textPending || now - clickTime < kClickToTypeMs) return std::nullopt;
  textPending = false;
  // Tested again because the item may have become disabled since the click.
  if (IsItemDisabled(textItem, ReadSelectedBand())) return std::nullopt;
  const PanelItem& row = FindPanelItem(textItem);
  if (row.style == nullptr) return std::nullopt;
  const int32_t p = ItemParam(row, band);
  textParam = p;
  textKind = row.valueKind;
  entry.entryText = FormatValueText(row.valueKind, Access().GetValue(p)).edit;
  entry.entryActive = true;
  return TextEntryRequest{p, textItem, entry.entryText};
}

// The item must have a knob style; PrepareTextEntry returns no request without one.
void Panel::OpenTextEntry(const TextEntryRequest& request) {
  framework::EditorGraphics* ui = GetUI();
  const PanelItem& row = FindPanelItem(request.item);
  const KnobStyle& style = geometry.mini ? kKnobStyleMini : *row.style;
  const LayoutRect& r = geometry.*row.rect;
  const float s = geometry.scale;
  const float cy = r.y + r.h / 2 + s * style.valueOffset;
  // Centred on the value: with centre 100, 50 at scale 1 and no offset, the box starts at 67, 39.
  textEntryRect = {r.x + r.w / 2 - 33 * s, cy - 11 * s, 66 * s, 22 * s};
  graphics::Text text = MakeTextStyle(14.0f * s, palette::kWhite, palette::kBoldFont);
  text.textEntryBgColor = graphics::Color::FromRgb(palette::kEntryGround);
  text.textEntryFgColor = graphics::Color::FromRgb(palette::kWhite);
  ui->CreateTextEntry(*this, text, textEntryRect.ToRect(), request.text.c_str());
  SetDirty();
}

void Panel::OnTextEntryCompletion(const char* str, int /*valIdx*/) {
  // No entry is expected, as after a change of band, so the text is dropped.
  if (textParam < 0) return;
  const int32_t p = textParam;
  std::optional<double> value;
  const framework::PluginBase* plugin = GetDelegate();
  if (plugin != nullptr && p < plugin->NumParams()) {
    const framework::Param& param = plugin->GetParam(p);
    value = ParseEntryValue(entry, str, textKind, param.Min(), param.Max());
  }
  // The state is closed before the value is applied. Text that gives no value changes nothing, and
  // a parsed one is constrained to what the parameter accepts.
  textParam = -1;
  entry.entryActive = false;
  if (value) Apply(p, Access().Constrain(p, *value));
  SetDirty();
}

// ---- Readout ----

BandReadout::BandReadout(BandEditModel* model_, const NodeGeometry* nodes_, const Panel* panel_)
    : Control(graphics::Rect{}), model(model_), nodes(nodes_), panel(panel_) {
  // Lets the mouse reach the graph beneath the readout.
  SetIgnoreMouse(true);
}

void BandReadout::UpdateReadout() {
  framework::EditorGraphics* ui = GetUI();
  if (ui == nullptr) return;
  // A dragged band wins over a hovered one; with neither, the readout is hidden.
  int32_t b = model->dragBand;
  if (b < 0) b = model->hoveredBand;
  if (b < 0 || b >= kNumBands) {
    if (!IsHidden()) {
      Hide(true);
      SetDirty();
      ui->SetAllControlsDirty();
    }
    return;
  }
  LayoutRect area =
      ComputeEditorLayout(static_cast<float>(ui->Width()), static_cast<float>(ui->Height())).graph;
  // Keeps the readout off the strip of 24 at the bottom while the notes are shown.
  if (nodes != nullptr && nodes->NotesVisible()) area.h -= 24;
  // Stays at its default while the panel is hidden, so an old panel position does not push the
  // readout aside.
  LayoutRect avoid;
  if (panel != nullptr && !panel->IsHidden()) {
    const graphics::Rect& r = panel->GetRECT();
    avoid = {r.L, r.T, r.W(), r.H()};
  }
  const NodePointF node = nodes != nullptr ? nodes->NodePosition(b) : NodePointF{};
  const LayoutRect next = PlaceReadout(area, node, avoid);
  const BandParams params = model->params.bands[b];
  const auto nextLines = ReadoutText(params);
  // Clamped so that a type out of range still gives a name: -1 reads as the first one.
  const char* nextType = kBandTypeTexts[std::clamp(params.type, 0, kNumBandTypes - 1)];
  const char* nextPlacement = kPlacementTexts[std::clamp(params.placement, 0, kNumPlacements - 1)];
  // Leaves early when place and content are both unchanged, which avoids a repaint of the whole
  // window on each tick.
  if (!IsHidden() && b == band && next.x == box.x && next.y == box.y && nextLines == lines &&
      nextType == typeName && nextPlacement == placementName && params.active == shown.active)
    return;
  band = b;
  box = next;
  shown = params;
  lines = nextLines;
  typeName = nextType;
  placementName = nextPlacement;
  SetTargetAndDrawRECTs(box.ToRect());
  ClearMouseOver();
  OnResize();
  Hide(false);
  SetDirty();
  ui->SetAllControlsDirty();
}

// ---- Creation ----

std::function<void()> CreateBandPanel(framework::EditorGraphics& g, BandEditModel* model,
                                      const NodeGeometry* nodes, const EditorLayout* layout,
                                      const std::atomic<float>* bandGainDb,
                                      std::atomic<float>* bandGainPeakDb,
                                      BandPanelControls* created) {
  // The menu is made first because the panel keeps a pointer to it, and the readout in turn needs
  // the panel. The returned tick holds plain pointers, so it must not run once the controls are
  // destroyed.
  auto* menu = new Menu();
  auto* panel = new Panel(model, nodes, menu, layout, bandGainDb, bandGainPeakDb);
  auto* readout = new BandReadout(model, nodes, panel);
  g.AttachControl(panel, -1);
  g.AttachControl(readout, -1);
  g.AttachControl(menu, -1);
  for (framework::Control* c :
       {static_cast<framework::Control*>(panel), static_cast<framework::Control*>(readout),
        static_cast<framework::Control*>(menu)}) {
    // All three start hidden; the ticks show the panel and the readout when there is a band for
    // them.
    c->Hide(true);
    c->SetDirty();
  }
  if (created != nullptr) *created = {panel, readout, menu};
  return PanelTick{panel, readout};
}

// The panel goes first: the readout avoids its rectangle and needs the position from this same
// tick.
void PanelTick::operator()() const {
  panel->UpdatePanel();
  readout->UpdateReadout();
}

}  // namespace kestin::ui
