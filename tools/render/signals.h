#pragma once
// Deterministic test signals for the tools: the same samples on every run.
#include <string>
#include <vector>

namespace kestin::tools {

struct SignalSpec {
  std::string kind;  // sine, sweep, white, pink, impulse
  double frequencyHz = 1000.0;
  double seconds = 2.0;
  double levelDbfs = -12.0;
  double sampleRate = 48000.0;
};

// Parses "sine:HZ", "sweep", "white", "pink" or "impulse" into signal.kind/frequencyHz.
bool ParseSignalKind(const std::string& text, SignalSpec& signal, std::string& error);

// One channel of the signal (a generated signal is stereo with identical channels).
std::vector<double> GenerateSignal(const SignalSpec& signal);

}  // namespace kestin::tools
