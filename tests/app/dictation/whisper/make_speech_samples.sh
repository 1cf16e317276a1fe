#!/usr/bin/env bash
# Speech for the recogniser's tests: espeak-ng's voice at its own 22,050 Hz and, through sox, at
# 44,100 and 48,000 Hz, so recognition also runs through the resampler.
# Usage: make_speech_samples.sh <output folder>
set -euo pipefail
out=$1
mkdir -p "$out"
espeak-ng -w "$out/hello-world.wav" "hello world"
espeak-ng -w "$out/speech-22050.wav" "hello world, this is a short test of dictation"
sox "$out/speech-22050.wav" -r 44100 "$out/speech-44100.wav"
sox "$out/speech-22050.wav" -r 48000 "$out/speech-48000.wav"
