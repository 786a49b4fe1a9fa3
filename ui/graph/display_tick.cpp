/*
 * Runs one display frame's updates in a fixed order: model first, since the analyzer step takes
 * its sample rate and side-chain flag, then the graph check, then the chained tick.
 */
#include "ui/graph/display_tick.h"

namespace kestin::ui {

void DisplayTick::operator()() {
  if (sidechainConnectedFlag != nullptr)
    model->sidechainConnected = sidechainConnectedFlag->load() != 0;
  if (engine != nullptr) model->sidechainPresent = engine->sidechainPresent.load() != 0;
  RefreshBandModel(*model);

  const int64_t now = clock != nullptr ? clock->NowNs() : 0;
  // Ticks 16.7 ms apart run the analyzer every second time. Without a clock, now stays 0 and every
  // tick is due.
  const bool due = analyzerLastNs == 0 || now - analyzerLastNs >= kAnalyzerPeriodNs;
  bool analyzerChanged = false;
  if (due) {
    analyzerLastNs = now;
    if (analyzerStep) {
      analyzerChanged =
          analyzerStep(graph->GetRECT(), view->frequencyWarp.load(), model->sampleRate,
                       model->sidechainPresent, view->analyzer.load());
    }
  }
  graph->meterPickup = due;
  const int32_t previousSolo = graph->drawnSoloBand;
  graph->drawnSoloBand = model->soloBand;
  // UpdateGraphInputs must stay first, or short-circuiting could skip it.
  if (graph->UpdateGraphInputs() || analyzerChanged || previousSolo != graph->drawnSoloBand)
    graph->SetDirty();
  if (next) next();
}

}  // namespace kestin::ui
