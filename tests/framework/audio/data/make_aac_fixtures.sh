#!/bin/sh
# Remakes the AAC fixtures with FFmpeg's AAC encoder (Debian package ffmpeg, needed only here).
# The input is the test signal of mf_codec_test.cpp (TestSignal), 0.5 s as 16-bit PCM:
#   left  = 0.4 sin(2 pi 440 t) + 0.2 sin(2 pi 1250 t)
#   right = 0.3 sin(2 pi 660 t) + 0.15 sin(2 pi 2000 t)   (mono files: left only)
# tone_stereo_32k.m4a: stereo at 32000 Hz in MP4 with the index first; tone_mono_22k.aac: mono
# ADTS at 22050 Hz.
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp" <<'PY'
import math, struct, sys, wave
def write(path, rate, channels):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels); w.setsampwidth(2); w.setframerate(rate)
        frames = bytearray()
        for i in range(rate // 2):
            t = i / rate
            l = 0.4 * math.sin(2 * math.pi * 440 * t) + 0.2 * math.sin(2 * math.pi * 1250 * t)
            r = 0.3 * math.sin(2 * math.pi * 660 * t) + 0.15 * math.sin(2 * math.pi * 2000 * t)
            for v in ([l, r] if channels == 2 else [l]):
                frames += struct.pack("<h", round(v * 32767))
        w.writeframes(bytes(frames))
write(sys.argv[1] + "/stereo.wav", 32000, 2)
write(sys.argv[1] + "/mono.wav", 22050, 1)
PY
ffmpeg -v error -y -i "$tmp/stereo.wav" -c:a aac -aac_coder fast -b:a 192k -movflags +faststart -map_metadata -1 -fflags +bitexact -flags:a +bitexact tone_stereo_32k.m4a
ffmpeg -v error -y -i "$tmp/mono.wav" -c:a aac -aac_coder fast -b:a 96k -f adts -map_metadata -1 -fflags +bitexact -flags:a +bitexact tone_mono_22k.aac
