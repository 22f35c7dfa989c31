#!/usr/bin/env bash
# Makes the demo's audio assets and the audio test clips from nothing but espeak-ng, sox,
# oggenc and lame, so every committed sound can be regenerated.
#
#   make_demo_audio.sh speech OUT SECONDS TEXT   spoken words, padded or cut to SECONDS
#   make_demo_audio.sh tone   OUT SECONDS HZ     a plain sine tone
#   make_demo_audio.sh effect OUT chime|pop|shutter  a short sound effect
#   make_demo_audio.sh music  OUT BARS           a looping bed of plucked tones, 2 s a bar
#   make_demo_audio.sh all                       the committed set (menu music, test clips, and the
#                                                cards' sounds and names by make_packs.py)
#
# OUT ends in .wav, .ogg or .mp3, which picks the encoding. Options before the command:
#   --rate HZ      sample rate (default 22050; output is always mono)
#   --mp3-no-tag   leave out the MP3 encoder tag (the frame that carries the exact length)
#   --voice NAME   the espeak-ng voice of speech (default: espeak-ng's own)
set -euo pipefail

rate=22050
mp3_tag=1
voice=
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

die() { echo "make_demo_audio: $*" >&2; exit 1; }

# Encodes the mono WAV $1 into $2 by its extension.
encode() {
  local in="$1" out="$2"
  mkdir -p "$(dirname "$out")"
  case "$out" in
    *.wav) sox "$in" -b 16 -r "$rate" -c 1 "$out" ;;
    *.ogg) sox "$in" -b 16 -r "$rate" -c 1 "$work/enc.wav" && oggenc -Q -q 2 -o "$out" "$work/enc.wav" ;;
    *.mp3)
      local flags=(--quiet -b 64)   # 64 kbit/s leaves room for the tag at every rate
      [ "$mp3_tag" -eq 1 ] || flags+=(-t)
      sox "$in" -b 16 -r "$rate" -c 1 "$work/enc.wav" && lame "${flags[@]}" "$work/enc.wav" "$out" ;;
    *) die "unknown audio extension: $out" ;;
  esac
}

speech() {
  local out="$1" seconds="$2" text="$3"
  printf '%s' "$text" | espeak-ng ${voice:+-v "$voice"} --stdin -w "$work/voice.wav"
  # The cut ends the stream before the end padding is reached, which sox reports; it is expected.
  sox -V1 "$work/voice.wav" -r "$rate" "$work/speech.wav" pad 0 "$seconds" trim 0 "$seconds"
  encode "$work/speech.wav" "$out"
}

tone() {
  local out="$1" seconds="$2" hz="$3"
  sox -n -r "$rate" -c 1 "$work/tone.wav" synth "$seconds" sine "$hz" vol 0.5 fade q 0.01 "$seconds" 0.01
  encode "$work/tone.wav" "$out"
}

effect() {
  local out="$1" kind="$2"
  case "$kind" in
    chime) sox -n -r "$rate" -c 1 "$work/fx.wav" synth 0.6 pluck E5 pluck B5 vol 0.6 fade q 0.005 0.6 0.3 ;;
    pop) sox -n -r "$rate" -c 1 "$work/fx.wav" synth 0.12 sine 900-200 vol 0.7 fade q 0.005 0.12 0.06 ;;
    shutter)  # two clicks of filtered noise, the opening and closing of a camera's shutter
      sox -n -r "$rate" -c 1 "$work/click.wav" synth 0.035 whitenoise lowpass 6000 vol 0.7 fade q 0.001 0.035 0.025
      sox -n -r "$rate" -c 1 "$work/gap.wav" trim 0 0.06
      sox "$work/click.wav" "$work/gap.wav" "$work/click.wav" "$work/fx.wav" ;;
    *) die "unknown effect: $kind" ;;
  esac
  encode "$work/fx.wav" "$out"
}

# Each bar is four plucked notes over a soft bass; every note fades to silence, so the loop
# point makes no click.
music() {
  local out="$1" bars="$2" parts=()
  local melody=(C5 E5 G5 E5 A4 C5 E5 C5 F4 A4 C5 A4 G4 B4 D5 B4)
  local bass=(C3 A2 F2 G2)
  local i
  for ((i = 0; i < bars * 4; i++)); do
    local note="${melody[i % ${#melody[@]}]}" low="${bass[(i / 4) % ${#bass[@]}]}"
    sox -n -r "$rate" -c 1 "$work/n$i.wav" synth 0.5 pluck "$note" sine "$low" vol 0.35 fade q 0.01 0.5 0.15
    parts+=("$work/n$i.wav")
  done
  sox "${parts[@]}" "$work/music.wav"
  encode "$work/music.wav" "$out"
}

all() {
  local data="$root/tests/data/audio"
  "$0" music "$root/assets/resources/music/menu.ogg" 2
  "$0" --rate 44100 speech "$data/speech.wav" 1.5 "apple, banana"
  "$0" --rate 44100 speech "$data/speech.ogg" 1.5 "apple, banana"
  "$0" --rate 44100 speech "$data/speech.mp3" 1.5 "apple, banana"
  "$0" --rate 44100 --mp3-no-tag speech "$data/speech_notag.mp3" 1.5 "apple, banana"
  "$0" --mp3-no-tag speech "$data/speech_22k_notag.mp3" 1.5 "apple, banana"
  "$0" tone "$data/tone_2s.wav" 2 440
  "$0" tone "$data/tone_3s.wav" 3 660
  python3 "$root/scripts/make_packs.py"
  "$0" effect "$root/assets/resources/photo/shutter.ogg" shutter
}

while [ $# -gt 0 ]; do
  case "$1" in
    --rate) [ $# -ge 2 ] || die "--rate needs a value"; rate="$2"; shift 2 ;;
    --mp3-no-tag) mp3_tag=0; shift ;;
    --voice) [ $# -ge 2 ] || die "--voice needs a name"; voice="$2"; shift 2 ;;
    *) break ;;
  esac
done
[[ "$rate" =~ ^[0-9]+$ ]] || die "the rate must be a whole number of hertz: $rate"

command="${1:-}"
[ $# -gt 0 ] && shift
case "$command" in
  speech) [ $# -eq 3 ] || die "usage: speech OUT SECONDS TEXT"; speech "$@" ;;
  tone) [ $# -eq 3 ] || die "usage: tone OUT SECONDS HZ"; tone "$@" ;;
  effect) [ $# -eq 2 ] || die "usage: effect OUT chime|pop|shutter"; effect "$@" ;;
  music) [ $# -eq 2 ] || die "usage: music OUT BARS"; music "$@" ;;
  all) [ $# -eq 0 ] || die "usage: all"; all ;;
  *) die "usage: make_demo_audio.sh [--rate HZ] [--mp3-no-tag] [--voice NAME] speech|tone|effect|music|all ..." ;;
esac
