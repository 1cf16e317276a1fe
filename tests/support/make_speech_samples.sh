#!/usr/bin/env bash
# Speech for the microphone and recogniser tests: one spoken sentence (espeak-ng) as headerless interleaved
# samples (sox), 2 channels (the right one at half the left's level, so a mix-down shows), in the
# formats a microphone may deliver, at 48,000 and 44,100 Hz:
#   speech_<rate>_<i16|u16|i32|f32>.raw
# plus the sentence as mono 16-bit at 48,000 Hz (speech_48000_mono_i16.raw) and the same as 2-channel
# float (speech_48000_mono_f32x2.raw) for the ALSA file device.
set -euo pipefail
out=$1
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
espeak-ng -w "$tmp/voice.wav" "Velnor types what you say, on either computer."
for rate in 48000 44100; do
  sox -q "$tmp/voice.wav" -r "$rate" -c 2 -e signed-integer -b 16 "$tmp/stereo_$rate.wav" remix 1 1v0.5
  sox -q "$tmp/stereo_$rate.wav" -t raw -e signed-integer -b 16 "$out/speech_${rate}_i16.raw"
  sox -q "$tmp/stereo_$rate.wav" -t raw -e unsigned-integer -b 16 "$out/speech_${rate}_u16.raw"
  sox -q "$tmp/stereo_$rate.wav" -t raw -e signed-integer -b 32 "$out/speech_${rate}_i32.raw"
  sox -q "$tmp/stereo_$rate.wav" -t raw -e floating-point -b 32 "$out/speech_${rate}_f32.raw"
done
sox -q "$tmp/voice.wav" -r 48000 -c 1 -t raw -e signed-integer -b 16 "$out/speech_48000_mono_i16.raw"
sox -q -t raw -r 48000 -c 1 -e signed-integer -b 16 "$out/speech_48000_mono_i16.raw" \
  -t raw -e floating-point -b 32 -c 2 "$out/speech_48000_mono_f32x2.raw"
# The recogniser's speech: espeak-ng's voice at its own 22,050 Hz and at 44,100 and 48,000 Hz, so
# recognition also runs through the resampler.
espeak-ng -w "$out/hello-world.wav" "hello world"
espeak-ng -w "$out/speech-22050.wav" "hello world, this is a short test of dictation"
sox -q "$out/speech-22050.wav" -r 44100 "$out/speech-44100.wav"
sox -q "$out/speech-22050.wav" -r 48000 "$out/speech-48000.wav"
