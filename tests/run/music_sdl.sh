#!/usr/bin/env bash
# sologame in a real SDL window on a virtual X screen, with SDL's dummy audio
# driver and what the mixer plays captured to a WAV file: once a level has
# started, its tune is heard in the capture at its notes' times. Skipped when
# xvfb-run or a General MIDI soundfont is missing.
set -euo pipefail
build="$(cd "$1" && pwd)"
command -v xvfb-run >/dev/null || { echo "skipped: xvfb-run missing"; exit 0; }
if [ -z "${POGGLETS_SOUNDFONT:-}" ] && [ ! -e /usr/share/sounds/sf2/TimGM6mb.sf2 ] &&
   [ ! -e /usr/share/sounds/sf2/default-GM.sf2 ]; then
  echo "skipped: no General MIDI soundfont (timgm6mb-soundfont)"
  exit 0
fi
[ -x "$build/sologame" ] || { echo "sologame is not built"; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cp "$build/data/play/pogglets.pgl" "$out/"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash -c "
  cd '$out'
  SDL_AUDIODRIVER=dummy POGGLETS_AUDIO_WAV='$out/music.wav' POGGLETS_LOG='$out/log' POGGLETS_HOST=sdl \
    '$build/sologame' >'$out/game.out' 2>&1 &
  pid=\$!
  for i in \$(seq 1 100); do
    sleep 1
    grep -q 'music: tune' '$out/log' 2>/dev/null && break
  done
  sleep 16
  kill -KILL \$pid 2>/dev/null || true
  wait \$pid 2>/dev/null || true"
tune="$(grep -o 'music: tune [^ ]*' "$out/log" | tail -1 | cut -d' ' -f3 || true)"
[ -n "$tune" ] || { echo "no level tune was asked for"; tail -20 "$out/log"; exit 1; }
[ -s "$out/music.wav" ] || { echo "no audio was captured"; tail -20 "$out/log"; exit 1; }
"$build/tests/music_wav_check" "$out/music.wav" "$build/data/disc/PGLS/$tune"
