#pragma once
// Deterministic test signals for the tools: the same samples on every run.
// Tool code: any thread, allocates.
#include <string>
#include <vector>

namespace kestin::tools {

// What to generate; GenerateSignal turns it into samples.
struct SignalDescription {
  std::string kind;             // sine, sweep, white, pink, impulse
  double frequencyHz = 1000.0;  // sine only; finite and above 0
  double seconds = 2.0;         // length; samples = seconds x sampleRate, rounded to nearest
  double levelDbfs = -12.0;     // peak of sine, sweep, impulse and white; pink takes the same gain
  double sampleRate = 48000.0;  // Hz
};

// Parses "sine:HZ", "sweep", "white", "pink" or "impulse" into signal.kind/frequencyHz.
// A sine frequency must be a finite number above 0.
bool ParseSignalKind(const std::string& text, SignalDescription& signal, std::string& error);

// One channel of the signal (a generated signal is stereo with identical channels).
std::vector<double> GenerateSignal(const SignalDescription& signal);

}  // namespace kestin::tools
