/*
 * Paints the response graph as a stack of layers and turns pointer events into band edits. Model
 * and view state pass through UpdateGraphInputs into inputs and drawKeys, PrepareDraw rebuilds the
 * curves from inputs, and Draw paints them. PrepareDraw also fills nowState_, which StartLayer
 * compares with the states stored beside two pixel snapshots, so a draw can resume above the
 * layers that did not change. The combined curve, the new-band preview and the note strip lie
 * above the cached stack and are painted on every draw. Pointer handlers refresh the model before
 * they hit-test, because Geometry uses the warp and dB range gathered last.
 */
#include "ui/graph/graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dsp/design/response.h"
#include "framework/editor/editor_graphics.h"
#include "ui/analyzer/analyzer_drawing.h"
#include "ui/graph/band_colours.h"
#include "ui/graph/frequency_axis.h"
#include "ui/text/palette.h"
#include "ui/text/text_fit.h"
#include "ui/text/text_style.h"

namespace kestin::ui {

namespace {

using graphics::Color;
using graphics::Rect;

constexpr uint32_t kCurveColour = 0xF3E3BD;  // combined curve, preview, placement arcs
constexpr uint32_t kLabelColour = palette::kDimText;
constexpr uint32_t kWhiteKeyColour = 0xB8C0CA;
constexpr uint32_t kBlackKeyColour = 0x20252D;
constexpr uint32_t kNumberColour = palette::kGround;
constexpr uint32_t kNoteLabelColour = palette::kOnAccent;
constexpr int32_t kSoloAlpha = 56;        // what another band's 255 becomes while soloing
constexpr float kCurveOvershoot = 10.0f;  // curves are drawn at most this far outside
constexpr float kNoteStripHeight = 24.0f;
constexpr float kBlackKeyHeight = 14.4f;
constexpr double kPolylineTolerance = 0.05;  // px a dropped point may lie off its segment
constexpr float kHintNear = 40.0f;           // the preview is invisible this close to a node
constexpr float kHintFar = 220.0f;           // and full from here
// Solo shading alpha is rounded to this many steps, so neighbouring columns share a value and
// merge into one rectangle.
constexpr int kShadeSteps = 24;
constexpr int kShadeMaxAlpha = 232;

struct FrequencyLabel {
  double hz;
  const char* text;
};
// Must stay in ascending order: DrawGrid walks the labels left to right and drops one that would
// start before the previous one's end.
constexpr FrequencyLabel kFrequencyLabels[] = {
    {15, "15"},   {20, "20"},   {50, "50"},   {100, "100"},   {200, "200"},  {500, "500"},
    {1000, "1k"}, {2000, "2k"}, {5000, "5k"}, {10000, "10k"}, {20000, "20k"}};

Color White(int alpha) {
  return Color::FromRgb(palette::kWhite, alpha);
}

// The lower bound is tested last, so it wins if low exceeds high. A NaN fails both comparisons and
// comes back unchanged, so callers must replace it first.
float Clamp(float v, float low, float high) {
  if (v > high) v = high;
  if (v < low) v = low;
  return v;
}

// The same simplification as AddPolylinePath over the points from last to first, continuing
// the current path (the back edge of a dynamic range's fill).
void AddPolylineReversed(graphics::Graphics& g, float x0, const std::vector<float>& y,
                         std::vector<float>& reversed) {
  const int n = static_cast<int>(y.size());
  if (n == 0) return;
  // Copies y backwards into scratch that keeps its capacity. reversed must not be the same vector
  // as y, since the iterators would then point into the storage being overwritten.
  reversed.assign(y.rbegin(), y.rend());
  // Reversed, point j lies at x0 + n - 1 - j: walk it as a mirrored polyline.
  g.PathLineTo(x0 + static_cast<float>(n - 1), reversed[0]);
  // a is the last emitted point; lo and hi bound the slopes from it that pass within the tolerance
  // of every point skipped since. With heights 0, 0, 1 the second point narrows the bounds to
  // +-0.05; the third needs slope 0.5, so the second is emitted and becomes the new anchor.
  int a = 0;
  float lo = -INFINITY, hi = INFINITY;
  const float tol = static_cast<float>(kPolylineTolerance);
  auto xAt = [&](int j) { return x0 + static_cast<float>(n - 1 - j); };
  for (int i = 0; i <= n - 2; ++i) {
    float d = static_cast<float>(i - a + 1);
    const float s = (reversed[i + 1] - reversed[a]) / d;
    if ((s < lo || s > hi) && a < i) {
      // Point i is the last one the old segment could reach within tolerance. The bounds restart
      // from it, with d back to 1 because point i + 1 is now one column away.
      g.PathLineTo(xAt(i), reversed[i]);
      a = i;
      d = 1.0f;
      lo = -INFINITY;
      hi = INFINITY;
    }
    // Runs after a possible restart, so the bounds always belong to the current anchor. Each
    // further point can only narrow them.
    hi = std::min(hi, (reversed[i + 1] + tol - reversed[a]) / d);
    lo = std::max(lo, (reversed[i + 1] - tol - reversed[a]) / d);
  }
  // The loop emits point n - 2 at the latest, so the end point is added here; with a single point
  // the opening PathLineTo has already placed it.
  if (n > 1) g.PathLineTo(xAt(n - 1), reversed[n - 1]);
}

// One y per grid point, held within kCurveOvershoot outside the graph (minus infinity included),
// into y (which keeps its capacity).
void CurveToPoints(const DbCurve& db, const GraphGeometry& geometry, std::vector<float>& y) {
  y.resize(db.size());
  const float low = geometry.top - kCurveOvershoot;
  const float high = geometry.top + geometry.height + kCurveOvershoot;
  for (std::size_t i = 0; i < db.size(); ++i) {
    float v = GainToY(geometry, db[i]);
    // Clamp would let a NaN through into the path, so it is sent to the bottom limit like a very
    // low level.
    if (std::isnan(v)) v = high;
    y[i] = Clamp(v, low, high);
  }
}

void StrokeCurve(graphics::Graphics& g, const std::vector<float>& y, float left, Color c,
                 float thickness) {
  if (y.empty()) return;
  g.PathClear();
  AddPolylinePath(left, y.data(), static_cast<int>(y.size()), g);
  g.PathStroke(c, thickness);
}

// The note of semitone n counting C as 0: a modulo that stays non-negative below C4, where
// n + 9 is negative.
int NoteIndex(int n) {
  // n = 0 gives 9 (A), n = -9 gives 0 (C), and n = -10 gives -1 % 12 = -1, then 11 (B).
  return ((n + 9) % 12 + 12) % 12;
}

}  // namespace

void GridLevels(double dbRange, std::vector<int>& levels) {
  levels.clear();
  // Written as a negation so that NaN is rejected along with zero and negative ranges, leaving the
  // list empty.
  if (!(dbRange > 0.0)) return;
  const int step = dbRange <= 9.0 ? 3 : (dbRange <= 24.0 ? 6 : 10);
  const int c = static_cast<int>(std::ceil(dbRange));
  // Starts at the lowest multiple of step above -dbRange. For 12 dB, step is 6 and c is 12, so v
  // starts at 11 % 6 - 11 = -6 and the levels are -6, 0, 6; 12 itself fails the strict test. Since
  // every v is a multiple of step, 0 is always among them.
  for (int v = ((c - 1) % step) - c + 1; v < dbRange; v += step) {
    if (v > -dbRange) levels.push_back(v);
  }
}

std::vector<int> GridLevels(double dbRange) {
  std::vector<int> levels;
  GridLevels(dbRange, levels);
  return levels;
}

// Tests the fields in drawing order and stops at the first mismatch, so a result greater than L
// means layers 0 to L would look the same. A new input to a layer's drawing must be added to
// GraphLayerState and compared here, or stale cached pixels would be reused.
int FirstDifferentLayer(const GraphLayerState& a, const GraphLayerState& b) {
  if (!(a.rect == b.rect && a.scale == b.scale && a.editorWidth == b.editorWidth &&
        a.editorHeight == b.editorHeight && a.warp == b.warp && a.dbRange == b.dbRange &&
        a.notes == b.notes))
    return kGraphLayerGrid;
  // Two unknown states also count as different: nothing then shows whether the traces moved, so
  // only the grid below can be reused.
  if (!a.analyzerKnown || !b.analyzerKnown) return kGraphLayerAnalyzer;
  for (int t = 0; t < 2 * kAnalyzerChannels; ++t) {
    if (a.traces[t] != b.traces[t]) return kGraphLayerAnalyzer;
  }
  if (!(a.solo == b.solo && a.soloType == b.soloType && a.soloFrequency == b.soloFrequency &&
        a.soloQ == b.soloQ && a.sampleRate == b.sampleRate))
    return kGraphLayerShading;
  for (int i = 0; i < kNumBands; ++i) {
    if (!(a.bands[i] == b.bands[i])) return kGraphLayerFirstBand + i;
  }
  return kGraphLayers;
}

bool IsBlackKey(int n) {
  const int note = NoteIndex(n);
  return note == 1 || note == 3 || note == 6 || note == 8 || note == 10;
}

int NoteOctave(int n) {
  // C4 is n = -9, giving 48 / 12 = 4. Division truncates toward zero, so the result holds from n =
  // -57 (C0) up; the strip asks for C notes only, and -57 is its lowest.
  return (n + 57) / 12;
}

Graph::Graph(const Rect& bounds, BandEditModel* bandModel, ViewState* viewState,
             const std::atomic<float>* gainMeter, AnalyzerDrawFunc analyzerDraw)
    : Control(bounds),
      model(bandModel),
      view(viewState),
      bandGainDb(gainMeter),
      drawAnalyzer(std::move(analyzerDraw)) {
  // model must be non-null, and its gestures are read here, once. Without gestures, access stays
  // null and DrawNewBandPreview draws nothing. The refresh callback captures this, so it must not
  // be called after the graph is gone.
  interaction.model = model;
  interaction.gestures = model->gestures;
  interaction.access = model->gestures != nullptr ? model->gestures->access : nullptr;
  interaction.refresh = [this] { RefreshGraph(); };
}

GraphGeometry Graph::Geometry() const {
  const Rect& r = GetRECT();
  // The rectangle and the notes flag are read live, while warp and dbRange are those of the last
  // UpdateGraphInputs, so a changed view setting reaches hit tests only after a refresh.
  return {r.L, r.T, r.W(), r.H(), inputs.warp, dbRange, view->notes.load()};
}

NodePointF Graph::NodePosition(int32_t band) const {
  return NodePoint(*model, band, Geometry());
}

bool Graph::NotesVisible() const {
  return view->notes.load();
}

int32_t Graph::HoverHitTest(float x, float y) const {
  return HitTestNode(*model, x, y, Geometry());
}

// Reads the model as it stands, so RefreshBandModel has to run first. Each band's visible state is
// compared with drawKeys and stored there, which means a true result is reported once: the caller
// must act on it.
bool Graph::UpdateGraphInputs() {
  const double warp = view->frequencyWarp.load();
  const double range = view->dbRange.load();
  const bool notesNow = view->notes.load();
  const bool allRanges = view->showAllRanges.load();
  bool rangeChanged = !(range == dbRange);
  bool keysChanged = notesNow != notes || allRanges != showAllRanges;
  dbRange = range;
  notes = notesNow;
  showAllRanges = allRanges;

  // The curves use gains with Gain Scale applied; key.gain below is taken from the model's own
  // parameters, without it.
  inputs.params = ApplyGainScale(model->params);
  inputs.warp = warp;
  inputs.sampleRate = model->sampleRate;
  inputs.analog = model->params.phaseMode == kNaturalPhase;
  inputs.wet = model->params.wetPercent / 100.0;

  for (int i = 0; i < kNumBands; ++i) {
    const BandParams& band = inputs.params.bands[i];
    const bool dynamic = IsDynamicBand(band);
    // A band that is inactive or not dynamic is reset to 0. Otherwise the gain held from the
    // previous check stands unless meterPickup allows a new reading.
    double g = 0.0;
    if (band.active && dynamic) {
      g = inputs.dynamicGainDb[i];
      if (meterPickup) {
        const double meter = bandGainDb != nullptr ? bandGainDb[i].load() : 0.0;
        // Rounding to 0.01 dB keeps tiny meter movements from forcing a redraw: -3.14159 becomes
        // -3.14, and -3.1412 gives the same value.
        g = std::round(meter * 100.0) / 100.0;
      }
    }
    inputs.dynamicGainDb[i] = g;
    GraphBandKey key;
    key.inUse = model->inUse[i];
    key.active = band.active != 0;
    key.type = band.type;
    key.frequency = band.frequencyHz;
    key.gain = model->params.bands[i].gainDb;
    key.placement = band.placement;
    key.dynamic = dynamic;
    key.range = band.rangeDb;
    key.dynamicGainDb = g;
    if (!(key == drawKeys[i])) {
      drawKeys[i] = key;
      keysChanged = true;
    }
  }
  const Rect& r = GetRECT();
  inputs.left = r.L;
  inputs.top = r.T;
  inputs.width = r.W();
  inputs.height = r.H();

  // UpdateCurveInputs must stay on the left of the ||, or a range change would skip it. The range
  // is tested apart because it is not stored in inputs: it changes how dB values map to the
  // screen.
  const bool curvesChanged = UpdateCurveInputs(curves, inputs) || rangeChanged;
  // A node can move under a resting pointer, so the hover is tested again at the last pointer
  // position. The new warp and dbRange are already stored, so Geometry matches what will be drawn.
  if (model->hoveredBand >= 0) {
    if (!curvesChanged && !keysChanged) return false;
    const int32_t hover = HoverHitTest(lastMouseX, lastMouseY);
    if (hover != model->hoveredBand) {
      model->hoveredBand = hover;
      keysChanged = true;
    }
  }
  return curvesChanged || keysChanged;
}

// Refreshes the model first, so that the drag check and the gathered inputs both see current
// bands. A drag ends here if its band has gone out of use.
void Graph::RefreshGraph() {
  RefreshBandModel(*model);
  if (model->dragBand >= 0 && !model->inUse[model->dragBand]) EndNodeDrag(interaction);
  const int32_t previousSolo = drawnSoloBand;
  // An edit redraws with the dynamic gains already held. The flag stays down after this call.
  meterPickup = false;
  drawnSoloBand = model->soloBand;
  // The soloed band is not part of GraphBandKey, so a change of solo is compared separately.
  if (UpdateGraphInputs() || previousSolo != drawnSoloBand) SetDirty();
}

void Graph::OnAttached() {
  // Fills inputs and drawKeys before the first draw; the result is ignored because there is no
  // earlier picture to compare with.
  RefreshBandModel(*model);
  UpdateGraphInputs();
}

// ---- Drawing ----

bool Graph::Emphasised(int32_t band) const {
  // While a band is soloed it takes the emphasis, even if another band is selected.
  return model->soloBand >= 0 ? band == model->soloBand : band == model->selectedBand;
}

int32_t Graph::SoloScaled(int32_t band, int32_t alpha) const {
  const bool other = model->soloBand >= 0 && band != model->soloBand;
  // Integer arithmetic, rounded down: 255 becomes 56 and a fill of 70 becomes 3920 / 255 = 15.
  return other ? alpha * kSoloAlpha / 255 : alpha;
}

// The rectangle is read again because it may have changed since the last UpdateGraphInputs. The
// order matters: GatherLayerState records the curves' build counts, so it has to follow
// RebuildCurves.
void Graph::PrepareDraw(graphics::Graphics& g) {
  const Rect r = GetRECT();
  inputs.left = r.L;
  inputs.top = r.T;
  inputs.width = r.W();
  inputs.height = r.H();
  UpdateCurveInputs(curves, inputs);
  RebuildCurves(curves);
  GatherLayerState(g, nowState_);
}

const graphics::PixelSnapshot* Graph::StartLayer(int& next) const {
  next = 0;
  if (!cacheLayers) return nullptr;
  // The kept snapshot is tried first because it reaches higher than the grid's. One taken after
  // band 4 has depth 7 and serves if the first difference is at layer 8 or above; drawing then
  // resumes at 8.
  if (keptLayer_.Holds() && FirstDifferentLayer(keptState_, nowState_) > keptDepth_) {
    next = keptDepth_ + 1;
    return &keptLayer_;
  }
  if (gridLayer_.Holds() && FirstDifferentLayer(gridState_, nowState_) > kGraphLayerGrid) {
    next = kGraphLayerGrid + 1;
    return &gridLayer_;
  }
  return nullptr;
}

graphics::IntRect Graph::CoveredPixels() {
  framework::EditorGraphics* ui = GetUI();
  if (ui == nullptr || !cacheLayers) return {};
  // Brings nowState_ up to date so that StartLayer decides here on the same grounds as in Draw. An
  // empty result promises no coverage.
  PrepareDraw(*ui);
  int next = 0;
  const graphics::PixelSnapshot* start = StartLayer(next);
  if (start == nullptr) return {};
  // The put covers its bounds within the clip, which holds every pixel wholly inside the graph.
  return start->Bounds()
      .Intersect(graphics::InnerPixels(GetRECT(), ui->TotalScale()))
      .Intersect(ui->GetCanvas().Region());
}

void Graph::Draw(graphics::Graphics& g) {
  const Rect r = GetRECT();
  PrepareDraw(g);

  g.PathClipRegion(r);
  graphics::Canvas& canvas = g.GetCanvas();
  // Layers are taken only from a draw that covers the whole graph.
  const float s = g.TotalScale();
  const graphics::IntRect region = canvas.Region();
  // Edges are rounded outward to device pixels: a left edge of 10.5 at scale 1.5 is 15.75, so the
  // region must begin at 15 or less. A snapshot from a partial draw would hold pixels this draw
  // never painted.
  const bool whole = region.left <= std::floor(r.L * s) && region.top <= std::floor(r.T * s) &&
                     region.right >= std::ceil(r.R * s) && region.bottom >= std::ceil(r.B * s);
  int next = 0;  // the first layer to draw
  if (const graphics::PixelSnapshot* start = StartLayer(next)) {
    start->Put(canvas);
    ++cachedDraws;
  }
  // Everything below the first layer that changed since the last draw is likely to stay: keep
  // it (while a band is dragged, the layers under that band).
  const int keep = std::min(FirstDifferentLayer(lastState_, nowState_), kGraphLayers) - 1;
  // keep is the layer just under the first change: if band 2 (layer 5) moved, it is 4. If nothing
  // changed it is the top layer, so the next draw can skip the whole stack. When the draw starts
  // above keep, that layer is not visited and the older snapshot stays.
  for (int layer = next; layer < kGraphLayers; ++layer) {
    DrawLayer(g, layer);
    if (!cacheLayers || !whole) continue;
    if (layer == kGraphLayerGrid &&
        !(gridLayer_.Holds() && FirstDifferentLayer(gridState_, nowState_) > kGraphLayerGrid)) {
      // Retaken only when missing or out of date. Pixels and state must be replaced together,
      // since StartLayer judges the pixels by the state alone.
      gridLayer_.Take(canvas, canvas.ClipBounds());
      gridState_ = nowState_;
    }
    // The grid has a snapshot of its own, so this one is for deeper layers, and it is left alone
    // if it already holds this layer in the current state.
    if (layer == keep && layer > kGraphLayerGrid &&
        !(keptLayer_.Holds() && keptDepth_ == layer &&
          FirstDifferentLayer(keptState_, nowState_) > layer)) {
      keptLayer_.Take(canvas, canvas.ClipBounds());
      keptState_ = nowState_;
      keptDepth_ = layer;
    }
  }
  // Stored only after keep has been worked out from the previous draw's state.
  lastState_ = nowState_;
  DrawCombined(g);
  DrawNewBandPreview(g);
  if (notes) DrawNoteStrip(g);
  g.PathClipRegion();
}

// The numbering must match the order in which FirstDifferentLayer tests, as a snapshot is taken to
// contain every layer up to its depth.
void Graph::DrawLayer(graphics::Graphics& g, int layer) {
  if (layer == kGraphLayerGrid) {
    DrawGrid(g);
  } else if (layer == kGraphLayerAnalyzer) {
    // An empty std::function throws when called, hence the test.
    if (drawAnalyzer) drawAnalyzer(g, GetRECT());
  } else if (layer == kGraphLayerShading) {
    DrawSoloShading(g);
  } else {
    DrawBand(g, layer - kGraphLayerFirstBand);
  }
}

void Graph::GatherLayerState(graphics::Graphics& g, GraphLayerState& state) const {
  const framework::EditorGraphics* ui = GetUI();
  state.rect = GetRECT();
  state.scale = g.TotalScale();
  state.editorWidth = ui != nullptr ? ui->Width() : 0;
  state.editorHeight = ui != nullptr ? ui->Height() : 0;
  state.warp = inputs.warp;
  state.dbRange = dbRange;
  state.notes = notes;
  // Known when the traces can be read, or when there is no analyzer to draw. A draw function
  // without analyzerState leaves the traces unknown.
  state.analyzerKnown = analyzerState != nullptr || !drawAnalyzer;
  for (int c = 0; c < kAnalyzerChannels; ++c) {
    if (analyzerState != nullptr) {
      state.traces[2 * c] = analyzerState->traces[c].level;
      state.traces[2 * c + 1] = analyzerState->traces[c].peak;
    } else {
      state.traces[2 * c].clear();
      state.traces[2 * c + 1].clear();
    }
  }
  const int32_t solo = model->soloBand;
  state.solo = solo;
  state.sampleRate = model->sampleRate;
  if (solo >= 0) {
    const BandParams& band = model->params.bands[solo];
    state.soloType = band.type;
    state.soloFrequency = band.frequencyHz;
    state.soloQ = band.q;
  } else {
    // Neutral values when nothing is soloed, so that parameters of a band soloed earlier cannot
    // make two equal pictures differ.
    state.soloType = 0;
    state.soloFrequency = state.soloQ = 0.0;
  }
  for (int32_t i = 0; i < kNumBands; ++i) {
    GraphLayerState::Band& b = state.bands[i];
    // The build counts stand in for the curve data, which saves comparing every point of every
    // band.
    b.builds = curves.counts.band[i];
    b.dynamicBuilds = curves.counts.dynamic[i];
    b.curve = !curves.bandDb[i].empty();
    b.range = !curves.rangeDb[i].empty();
    b.dynamicCurve = !curves.dynamicDb[i].empty();
    b.emphasised = Emphasised(i);
    b.showRange = showAllRanges;
    b.dimmed = model->soloBand >= 0 && i != model->soloBand;
  }
}

const std::vector<float>& Graph::CurvePoints(const DbCurve& db, const GraphGeometry& geometry,
                                             int slot) {
  // The returned reference is overwritten by the next call with the same slot. DrawBand holds its
  // main curve in slot 0 while slot 1 serves the range and then the dynamic curve; the curves
  // above the bands take turns in slot 2.
  CurveToPoints(db, geometry, points_[slot]);
  return points_[slot];
}

void Graph::DrawGrid(graphics::Graphics& g) {
  const Rect r = GetRECT();
  const GraphGeometry geo = Geometry();
  const AxisRect axis{r.L, r.W()};
  // Visits 10, 20 .. 90, 100, 200 and so on, skipping what lies off the axis: 10 is too low and
  // 30000 is the last line drawn. The first line of each decade is brighter.
  for (double decade = 10.0; decade <= 10000.0; decade *= 10.0) {
    for (int i = 1; i <= 9; ++i) {
      const double hz = i * decade;
      if (hz < kAxisLowHz || hz > kAxisHighHz) continue;
      const float x = std::floor(FrequencyToX(axis, hz, inputs.warp));
      g.FillRect(White(i == 1 ? 28 : 9), {x, r.T, x + 1.0f, r.B});
    }
  }

  const graphics::Text style =
      MakeTextStyle(10.0f, kLabelColour, palette::kRegularFont, graphics::Align::kNear);
  char text[16];
  GridLevels(dbRange, levels_);
  for (const int v : levels_) {
    const float y = std::floor(GainToY(geo, v));
    g.FillRect(White(v == 0 ? 40 : 11), {r.L, y, r.R, y + 1.0f});
    // Only positive levels need an explicit plus; negative ones bring their own sign and zero has
    // none.
    std::snprintf(text, sizeof text, v > 0 ? "+%d" : "%d", v);
    g.DrawText(style, text, {r.R - 20.0f, y - 13.0f, r.R, y - 1.0f});
  }

  const float b = notes ? r.B - kNoteStripHeight : r.B;
  float skipEdge = r.L;
  for (const FrequencyLabel& label : kFrequencyLabels) {
    const float x = FrequencyToX(axis, label.hz, inputs.warp) + 3.0f;
    if (x < skipEdge) continue;
    const Rect box{x, b - 16.0f, x + 28.0f, b - 3.0f};
    // MeasureText writes its result into the rectangle, so it gets a copy and box stays as the
    // drawing area.
    Rect measured = box;
    g.MeasureText(style, label.text, measured);
    skipEdge = measured.R + 3.0f;
    g.DrawText(style, label.text, box);
  }
}

void Graph::DrawSoloShading(graphics::Graphics& g) {
  const int32_t solo = model->soloBand;
  const double fs = model->sampleRate;
  if (solo < 0 || !(fs > 0.0)) return;
  const Rect r = GetRECT();
  const BandParams& band = model->params.bands[solo];
  const SvfCoefficients region = DesignBandRegionFilter(band.type, band.frequencyHz, band.q, fs);
  const AxisRect axis{r.L, r.W()};
  auto alphaAt = [&](float x) {
    // Keeps the evaluation just under half the sample rate: at 44100 Hz the limit is 22005.9 Hz,
    // while the axis runs on to 30 kHz.
    const double f = std::min(0.499 * fs, XToFrequency(axis, x, inputs.warp));
    const double h = std::abs(EvaluateSvfSection(region, f, fs));
    // Maps attenuation to darkness: 0 dB or more gives 0, -6 dB gives 0.5, and -12 dB or less
    // gives 1. The floor of 1e-9 avoids the logarithm of zero.
    const double a = std::clamp(-20.0 * std::log10(std::max(h, 1e-9)) / 12.0, 0.0, 1.0);
    // At 6 dB of attenuation a is 0.5, which is 12 steps, and 12 * 232 / 24 gives an alpha of 116.
    return static_cast<int>(std::round(a * kShadeSteps)) * kShadeMaxAlpha / kShadeSteps;
  };
  const int columns = static_cast<int>(r.W());
  int runStart = 0;
  int runAlpha = alphaAt(r.L);
  for (int i = 1; i <= columns; ++i) {
    // The -1 past the last column matches no real alpha, so it closes the final run.
    const int a = i == columns ? -1 : alphaAt(r.L + static_cast<float>(i));
    if (a == runAlpha) continue;
    if (runAlpha > 0) {
      g.FillRect(Color{runAlpha, 12, 13, 16},
                 {r.L + static_cast<float>(runStart), r.T, r.L + static_cast<float>(i), r.B});
    }
    runStart = i;
    runAlpha = a;
  }
}

void Graph::DrawBand(graphics::Graphics& g, int32_t i) {
  if (curves.bandDb[i].empty()) return;
  const Rect r = GetRECT();
  const GraphGeometry geo = Geometry();
  const float zeroY = GainToY(geo, 0.0);
  const uint32_t colour = static_cast<uint32_t>(BandColour(i));
  const bool emphasised = Emphasised(i);
  // Must hold everything that affects the shapes drawn below, including the emphasis, which sets
  // the stroke width and whether the range is filled. Anything left out would let an old record be
  // painted again after that thing changed.
  const BandShapeKey key{r,           g.TotalScale(),  geo.warp,
                         geo.dbRange, geo.snapToNotes, nowState_.bands[i]};
  graphics::Canvas& canvas = g.GetCanvas();
  canvas.BeginCoverageRecord(bandShapes_[i], cacheLayers && bandShapeKeys_[i] == key);
  bandShapeKeys_[i] = key;
  const std::vector<float>& y = CurvePoints(curves.bandDb[i], geo, 0);
  const int n = static_cast<int>(y.size());

  g.PathClear();
  AddPolylinePath(r.L, y.data(), n, g);
  // Closes the curve along the 0 dB line, so the fill lies between the response and zero for
  // boosts and cuts alike.
  g.PathLineTo(r.L + static_cast<float>(n - 1), zeroY);
  g.PathLineTo(r.L, zeroY);
  g.PathClose();
  g.PathFill(Color::FromRgb(colour, SoloScaled(i, emphasised ? 70 : 26)));

  StrokeCurve(g, y, r.L, Color::FromRgb(colour, SoloScaled(i, 255)), emphasised ? 1.8f : 1.0f);

  if ((emphasised || showAllRanges) && !curves.rangeDb[i].empty()) {
    g.PathClear();
    AddPolylinePath(r.L, y.data(), n, g);
    // Running the range curve backwards from the end of the band's own curve makes one closed
    // outline around the area between them.
    AddPolylineReversed(g, r.L, CurvePoints(curves.rangeDb[i], geo, 1), reversed_);
    g.PathClose();
    g.PathFill(Color::FromRgb(colour, SoloScaled(i, emphasised ? 36 : 18)));
  }
  if (!curves.dynamicDb[i].empty()) {
    StrokeCurve(g, CurvePoints(curves.dynamicDb[i], geo, 1), r.L,
                Color::FromRgb(colour, SoloScaled(i, 255)), 1.4f);
  }
  canvas.EndCoverageRecord();
}

void Graph::DrawCombined(graphics::Graphics& g) {
  const Rect r = GetRECT();
  const GraphGeometry geo = Geometry();
  const bool soloing = model->soloBand >= 0;
  if (curves.fullWetDb.size() >= 2) {
    const std::vector<float>& y = CurvePoints(curves.fullWetDb, geo, 2);
    const int n = static_cast<int>(y.size());
    const Color dash = Color::FromRgb(kCurveColour, soloing ? 24 : 110);
    // Each dash joins points j - 1 to j + 3, so points 0 to 4, then 8 to 12: four pixels on and
    // four off, following the curve.
    for (int j = 1; j < n; j += 8) {
      g.PathClear();
      g.PathMoveTo(r.L + static_cast<float>(j - 1), y[j - 1]);
      for (int k = j; k <= j + 3 && k < n; ++k) g.PathLineTo(r.L + static_cast<float>(k), y[k]);
      g.PathStroke(dash, 1.0f);
    }
  }
  StrokeCurve(g, CurvePoints(curves.totalDb, geo, 2), r.L,
              Color::FromRgb(kCurveColour, soloing ? kSoloAlpha : 255), 2.2f);
}

float Graph::NewBandHintAlpha() const {
  if (!mouseOver) return 0.0f;
  bool anyFree = false;
  for (const bool used : model->inUse) anyFree = anyFree || !used;
  if (!anyFree) return 0.0f;
  // Starting from the far distance gives full strength when no node is nearer. A nearest node 130
  // px away gives (130 - 40) / 180 = 0.5.
  float d = kHintFar;
  for (int32_t i = 0; i < kNumBands; ++i) {
    if (!drawKeys[i].inUse) continue;
    const NodePointF p = NodePosition(i);
    d = std::min(d, std::hypot(mouseX - p.x, mouseY - p.y));
  }
  return std::clamp((d - kHintNear) / (kHintFar - kHintNear), 0.0f, 1.0f);
}

void Graph::DrawNewBandPreview(graphics::Graphics& g) {
  const float h = NewBandHintAlpha();
  if (h <= 0.0f || curves.frequencies.empty()) return;
  int32_t free = 0;
  while (free < kNumBands && model->inUse[free]) ++free;
  if (free == kNumBands || interaction.access == nullptr) return;
  const GraphGeometry geo = Geometry();
  BandParams band = NewBandAt(*interaction.access, free, mouseX, mouseY, geo);
  const double scale = model->params.gainScalePercent / 100.0;
  // The other curves are computed with Gain Scale applied, so the preview needs it too: 6 dB at 50
  // % is previewed as 3 dB.
  band.gainDb *= scale;
  band.gainScale = scale;
  const DbCurve db = ResponseToDb(
      ComputeBandResponse(band, curves.frequencies, model->sampleRate, inputs.analog, 0.0), 1.0);
  StrokeCurve(g, CurvePoints(db, geo, 2), GetRECT().L,
              Color::FromRgb(kCurveColour, static_cast<int>(std::round(h * 65.0f))), 1.3f);
}

void Graph::DrawNoteStrip(graphics::Graphics& g) {
  const Rect r = GetRECT();
  const AxisRect axis{r.L, r.W()};
  const float top = r.B - kNoteStripHeight;
  // The semitones around the axis ends, A4 = 440 Hz at 0.
  constexpr int kFirst = -59, kLast = 74;
  for (int n = kFirst; n <= kLast; ++n) {
    // A key reaches half a semitone to each side of its note; A4 runs from about 427.5 to 452.9
    // Hz. Keys wholly outside the graph have both edges clamped to the same x and are skipped
    // below.
    const float x0 =
        Clamp(FrequencyToX(axis, 440.0 * std::exp2((n - 0.5) / 12.0), inputs.warp), r.L, r.R);
    const float x1 =
        Clamp(FrequencyToX(axis, 440.0 * std::exp2((n + 0.5) / 12.0), inputs.warp), r.L, r.R);
    if (!(x1 > x0)) continue;
    g.FillRect(Color::FromRgb(kWhiteKeyColour), {x0, top, x1 - 0.5f, r.B});
    if (IsBlackKey(n))
      g.FillRect(Color::FromRgb(kBlackKeyColour), {x0, top, x1 - 0.5f, top + kBlackKeyHeight});
  }
  const graphics::Text style =
      MakeTextStyle(9.0f, kNoteLabelColour, palette::kBoldFont, graphics::Align::kCenter);
  char text[16];
  // A second pass, because a label's plate spans several keys and keys drawn later would paint
  // over it.
  for (int n = kFirst; n <= kLast; ++n) {
    if (NoteIndex(n) != 0) continue;
    const float x = FrequencyToX(axis, 440.0 * std::exp2(n / 12.0), inputs.warp);
    if (x < r.L || x >= r.R) continue;
    std::snprintf(text, sizeof text, "C%d", NoteOctave(n));
    // The label spans several key columns: it sits on a plate of the white keys' colour that
    // covers the gaps between them, below the black keys and inside the strip.
    const float roomTop = top + kBlackKeyHeight + kTextClearance;
    const Rect room{std::max(r.L + kTextClearance, x - 10.0f), roomTop,
                    std::min(r.R - kTextClearance, x + 10.0f), r.B};
    const FittedText fit = FitText(g, style, text, {x - 10.0f, r.B - 10.0f, x + 10.0f, r.B}, room);
    const Rect ink = InkBox(g, fit);
    g.FillRect(Color::FromRgb(kWhiteKeyColour),
               {std::max(r.L, ink.L - kTextClearance - 1.0f), top + kBlackKeyHeight,
                std::min(r.R, ink.R + kTextClearance + 1.0f), r.B});
    DrawFitted(g, fit, room);
  }
}

// Works from drawKeys, so the look is that of the last change check, while the position comes from
// the model.
void Graph::DrawNode(graphics::Graphics& g, int32_t i) {
  const GraphBandKey& key = drawKeys[i];
  if (!key.inUse) return;
  const GraphGeometry geo = Geometry();
  const NodePointF p = NodePosition(i);
  const uint32_t colour = static_cast<uint32_t>(BandColour(i));
  const bool otherSoloed = model->soloBand >= 0 && i != model->soloBand;
  const float low = geo.top + kNodeInset;
  const float high = geo.top + geo.height - kNodeInset;

  if (key.dynamicGainDb != 0.0 && key.active) {
    // Measured from the scaled gain, or from 0 dB for types without gain. A gain of 6 dB at 50 %
    // with -4 dB of dynamic gain puts the marker at -1 dB.
    const double e =
        IsGainBearing(key.type) ? key.gain * model->params.gainScalePercent / 100.0 : 0.0;
    const float y2 = Clamp(GainToY(geo, key.dynamicGainDb + e), low, high);
    const Color c = Color::FromRgb(colour, otherSoloed ? kSoloAlpha : 255);
    g.DrawLine(c, p.x, p.y, p.x, y2, nullptr, 3.0f);
    g.DrawCircle(c, p.x, y2, 8.0f, nullptr, 1.5f);
  }
  // RangeHandleY is given the model and no band index, so the handle is drawn for the selected
  // band alone.
  if (i == model->selectedBand && key.dynamic) {
    const float hy = RangeHandleY(*model, geo);
    g.DrawDottedLine(White(otherSoloed ? 29 : 136), p.x, p.y, p.x, hy, nullptr, 1.0f, 2.0f);
    g.FillRect(White(otherSoloed ? kSoloAlpha : 255),
               {p.x - 4.0f, hy - 4.0f, p.x + 4.0f, hy + 4.0f});
  }
  const int32_t nodeAlpha = SoloScaled(i, key.active ? 255 : 100);
  g.FillCircle(Color::FromRgb(colour, nodeAlpha), p.x, p.y, 8.0f);

  const Color arc = Color::FromRgb(kCurveColour, nodeAlpha);
  constexpr float kArcRadius = 13.5f;
  // Side lights both the left and the right arc; mid uses the top and bottom ones instead.
  const bool left = key.placement == kPlaceLeft || key.placement == kPlaceSide;
  const bool right = key.placement == kPlaceRight || key.placement == kPlaceSide;
  if (left) g.DrawArc(arc, p.x, p.y, kArcRadius, 235.0f, 305.0f, nullptr, 2.0f);
  if (right) g.DrawArc(arc, p.x, p.y, kArcRadius, 55.0f, 125.0f, nullptr, 2.0f);
  if (key.placement == kPlaceMid) {
    // Ends at 395 rather than 35 so that the arc runs straight through 360 degrees.
    g.DrawArc(arc, p.x, p.y, kArcRadius, 325.0f, 395.0f, nullptr, 2.0f);
    g.DrawArc(arc, p.x, p.y, kArcRadius, 145.0f, 215.0f, nullptr, 2.0f);
  }
  const bool selected = i == model->selectedBand;
  if (selected || i == model->hoveredBand) {
    int ring = selected ? 255 : 140;
    if (otherSoloed) ring /= 2;
    g.DrawCircle(White(ring), p.x, p.y, 9.5f, nullptr, 1.5f);
  }
  char text[12];
  std::snprintf(text, sizeof text, "%d", i + 1);
  g.DrawText(MakeTextStyle(10.0f, kNumberColour, palette::kBoldFont, graphics::Align::kCenter),
             text, {p.x - 8.0f, p.y - 8.0f, p.x + 8.0f, p.y + 8.0f});
}

// ---- Pointer ----

void Graph::SetMouseHint(bool show, float x, float y) {
  // The strength is taken before and after the change: a preview that was visible needs a redraw
  // to erase it, even if the new one is invisible.
  const float before = NewBandHintAlpha();
  mouseOver = show;
  if (show) {
    mouseX = x;
    mouseY = y;
  }
  if (before > 0.0f || NewBandHintAlpha() > 0.0f) SetDirty();
}

void Graph::UpdateHover(float x, float y) {
  // Kept so that UpdateGraphInputs can repeat the hit test when nodes move without the pointer.
  lastMouseX = x;
  lastMouseY = y;
  const int32_t hover = HoverHitTest(x, y);
  if (hover != model->hoveredBand) {
    model->hoveredBand = hover;
    SetDirty();
  }
}

void Graph::OnMouseDown(float x, float y, const framework::MouseMod& mod) {
  SetMouseHint(false);
  // Comes before the button test, so a press of any button ends a drag still open.
  EndNodeDrag(interaction);
  if (!mod.L) return;
  const int32_t selected = model->selectedBand;
  RefreshGraph();
  const int r = BeginNodePress(interaction, x, y, mod.A, Geometry());
  // A double-click on empty graph must arrive as OnMouseDblClick, which creates a band. When the
  // press hit something, the second click counts as another single press.
  SetMouseDblAsSingleClick(r != kPressNothing);
  // The selection is not part of GraphBandKey, so a change is noticed only by this comparison.
  if (model->selectedBand != selected) SetDirty();
}

void Graph::OnMouseDrag(float, float, float dX, float dY, const framework::MouseMod& mod) {
  DragNode(interaction, dX, dY, mod.S, Geometry());
}

void Graph::OnMouseUp(float x, float y, const framework::MouseMod&) {
  EndNodeDrag(interaction);
  RefreshGraph();
  UpdateHover(x, y);
}

void Graph::OnMouseDblClick(float x, float y, const framework::MouseMod& mod) {
  RefreshGraph();
  if (!mod.L) return;
  const int32_t selected = model->selectedBand;
  // A negative result means no band to show, so selection and hover are left alone.
  if (CreateBandAt(interaction, x, y, Geometry()) < 0) return;
  if (model->selectedBand != selected) SetDirty();
  // The new node may lie under the pointer, so it is highlighted without waiting for a move.
  UpdateHover(x, y);
}

void Graph::OnMouseWheel(float x, float y, const framework::MouseMod&, float d) {
  RefreshGraph();
  WheelNode(interaction, x, y, d, Geometry());
}

void Graph::OnMouseOver(float x, float y, const framework::MouseMod& mod) {
  Control::OnMouseOver(x, y, mod);
  // The refresh comes first because both the hover test and the preview's strength depend on
  // current node positions.
  RefreshGraph();
  UpdateHover(x, y);
  SetMouseHint(true, x, y);
}

void Graph::OnMouseOut() {
  Control::OnMouseOut();
  if (model->hoveredBand != -1) {
    // With no hovered band, UpdateGraphInputs also stops repeating the hit test, so a node moving
    // to the old pointer position does not light up.
    model->hoveredBand = -1;
    SetDirty();
  }
  SetMouseHint(false);
}

}  // namespace kestin::ui
