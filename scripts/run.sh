#!/usr/bin/env bash
# Builds the project (Linux release, the modules included) and renders audio: through the engine
# with kestin-render, and through the VST3 and CLAP modules with kestin-host, printing what each run did.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release
out=build/render
mkdir -p "$out"
render=build/linux-release/tools/kestin-render
echo "== sine 1 kHz through examples/demo.settings; output gain to -6 dB at 1 s"
"$render" --settings examples/demo.settings --signal sine:1000 --seconds 2 \
  --automate 1:outputGainDb=-6 --out "$out/sine.wav"
echo "== log sweep through examples/demo.settings at 96 kHz; output gain to +3 dB at 2 s"
"$render" --settings examples/demo.settings --signal sweep --seconds 4 --rate 96000 \
  --automate 2:outputGainDb=3 --out "$out/sweep.wav"
host=build/linux-release/tools/kestin-host/kestin-host
echo "== the VST3 module KestinEQ.vst3 in kestin-host: a sine through a +6 dB Bell at 1 kHz, Natural Phase"
"$host" build/linux-release/KestinEQ.vst3 --signal sine:1000 --seconds 2 \
  --set "Band 1 Active=On" --set "Band 1 Frequency=1 kHz" --set "Band 1 Gain=6 dB" \
  --set "Phase Mode=Natural Phase" --out "$out/vst3_sine.wav"
echo "== the CLAP module KestinEQ.clap in kestin-host: the same sine and settings"
"$host" build/linux-release/KestinEQ.clap --signal sine:1000 --seconds 2 \
  --set "Band 1 Active=On" --set "Band 1 Frequency=1 kHz" --set "Band 1 Gain=6 dB" \
  --set "Phase Mode=Natural Phase" --out "$out/clap_sine.wav"
echo "outputs in $out/"
