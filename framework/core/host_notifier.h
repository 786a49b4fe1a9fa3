#pragma once
// What the plug-in tells its host, implemented by the format layer (VST3, CLAP, a test host).
// Every operation has a do-nothing default, so a host implements only what it speaks.
// Called on the UI (main) thread unless a comment says otherwise; implementations may allocate
// there. The plug-in never calls these from its audio-thread paths.
namespace kestin::framework {

class HostNotifier {
 public:
  virtual ~HostNotifier() = default;

  // An edit gesture from the editor: begin, one or more values (normalised 0..1), end.
  virtual void BeginParamEdit(int /*index*/) {}
  virtual void PerformParamEdit(int /*index*/, double /*normalized*/) {}
  virtual void EndParamEdit(int /*index*/) {}

  // The plug-in set its latency (samples). Called on every set, also with an unchanged value;
  // the format layer decides whether the host must hear of it.
  virtual void LatencyChanged(int /*samples*/) {}
  // The plug-in set its tail length (samples).
  virtual void TailChanged(int /*samples*/) {}

  // A state or preset was restored: every parameter value may have changed.
  virtual void AllParamValuesChanged() {}
  // The plug-in's state changed without a parameter change.
  virtual void MarkDirty() {}

  // True when this host adopts a latency change only through a restart of the plug-in
  // (deactivate, activate); the plug-in then calls RequestRestart instead of changing its
  // latency while active.
  virtual bool LatencyChangeNeedsRestart() const { return false; }
  virtual void RequestRestart() {}

  // The editor asks for a new window size; true when the host agreed.
  virtual bool RequestEditorResize(int /*width*/, int /*height*/) { return false; }
};

}  // namespace kestin::framework
