#!/usr/bin/env bash
# sologame in a real SDL window on a virtual X screen, with SDL's dummy audio
# driver and what the mixer plays captured to a WAV file. Screenshots taken
# every half second until the level starts must show the two logo animations
# (the publisher's golden sun, the studio's green pogglet); once the level has
# started (the level setting takes the front end on to level 1 at once), its
# tune must be heard in the capture at its notes' times. Skipped
# when xvfb-run, xwd, ImageMagick or a General MIDI soundfont is missing.
set -euo pipefail
build="$(cd "$1" && pwd)"
for tool in xvfb-run xwd convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 0; }
done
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
# A display number of this script's own to start from: two searches for a free
# one that start at the same moment (the run scripts go side by side) can pick the same.
timeout 150 xvfb-run -n 140 -a -s "-screen 0 1024x768x24" bash -c "
  cd '$out'
  SDL_AUDIODRIVER=dummy POGGLETS_AUDIO_WAV='$out/music.wav' POGGLETS_LOG='$out/log' POGGLETS_HOST=sdl POGGLETS_LEVEL=1 \
    '$build/sologame' >'$out/game.out' 2>&1 &
  pid=\$!
  for i in \$(seq 1 200); do
    sleep 0.5
    xwd -root -silent | convert xwd:- '$out/shot.png'
    # The full colours of the logos: the sun's centre and the pogglet's body.
    sun=\$(convert '$out/shot.png' -fill black +opaque 'rgb(255,200,40)' -fill white -opaque 'rgb(255,200,40)' -format '%[fx:int(mean*w*h)]' info:)
    pog=\$(convert '$out/shot.png' -fill black +opaque 'rgb(48,178,65)' -fill white -opaque 'rgb(48,178,65)' -format '%[fx:int(mean*w*h)]' info:)
    [ \"\$sun\" -gt 20 ] && touch '$out/sun'
    [ \"\$pog\" -gt 200 ] && touch '$out/pogglet'
    grep -q 'music: tune' '$out/log' 2>/dev/null && break
    kill -0 \$pid 2>/dev/null || break
  done
  sleep 11
  kill -KILL \$pid 2>/dev/null || true
  wait \$pid 2>/dev/null || true"
[ -e "$out/sun" ] || { echo "the publisher's animation was never seen"; tail -20 "$out/game.out"; exit 1; }
[ -e "$out/pogglet" ] || { echo "the studio's animation was never seen"; exit 1; }
echo "sologame: both logo animations seen"
tune="$(grep -o 'music: tune [^ ]*' "$out/log" | tail -1 | cut -d' ' -f3 || true)"
[ -n "$tune" ] || { echo "no level tune was asked for"; tail -20 "$out/log"; exit 1; }
[ -s "$out/music.wav" ] || { echo "no audio was captured"; tail -20 "$out/log"; exit 1; }
"$build/tests/music_wav_check" "$out/music.wav" "$build/data/disc/PGLS/$tune"
