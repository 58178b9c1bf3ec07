#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what lands there: the media with the help
# page beside them, the icon at both sizes, a desktop entry that validates, and the programs
# named on the command line (paths below the prefix).
#
#   install.sh BUILD_FOLDER [bin/PROGRAM ...]
set -euo pipefail

build=${1:?build folder}
shift
prefix=$(mktemp -d -t korvelan-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || {
  cat "$prefix.log" >&2
  rm -f "$prefix.log"
  exit 1
}
rm -f "$prefix.log"

share=$prefix/share
media=$share/korvelan2/media
for file in "$media/Korvelan.html" "$media/demo.dat" "$media/modele1/roi.x" "$media/modele2/roi.x" \
  "$media/modele1/plateau.x" "$media/textures/bois1.bmp" "$media/textures/bruit1.wav" \
  "$share/korvelan2/splash.bmp" "$share/applications/korvelan2.desktop"; do
  [ -s "$file" ] || fail "missing or empty: ${file#"$prefix"/}"
done
for program in "$@"; do
  [ -x "$prefix/$program" ] || fail "missing program: $program"
done

# A PNG's width and height stand as two big-endian 32-bit numbers from byte 16.
png_size() { od -An -j16 -N8 -tu1 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }
for size in 64 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/korvelan2.png
  if [ ! -s "$icon" ]; then
    fail "missing icon: ${icon#"$prefix"/}"
  elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
    fail "icon ${size}x${size} is $(png_size "$icon")"
  fi
done

entry=$share/applications/korvelan2.desktop
if [ -s "$entry" ]; then
  desktop-file-validate "$entry" || fail "the desktop entry does not validate"
  grep -qx 'Icon=korvelan2' "$entry" || fail "the desktop entry does not name the icon korvelan2"
  grep -qx 'Exec=korvelan2 %f' "$entry" || fail "the desktop entry does not start korvelan2"
  grep -qx 'MimeType=application/x-chess-pgn;' "$entry" || fail "the desktop entry does not open PGN"
fi

# The help page stands on its own: no scripts, nothing fetched from elsewhere.
help=$media/Korvelan.html
if [ -s "$help" ]; then
  grep -qi '<script' "$help" && fail "the help page holds a script"
  grep -Eqi '(src|href)[[:space:]]*=[[:space:]]*"(https?:)?//' "$help" && fail "the help page loads something from elsewhere"
  grep -Eqi '@import|url\(' "$help" && fail "the help page's style loads something"
  for text in '$XDG_DATA_HOME/Korvelan2/saves' '$XDG_CONFIG_HOME/Korvelan2/settings.ini' \
    '$XDG_CONFIG_HOME/Korvelan2/keys.ini' 'Print a game' 'Load a game' 'Save a game' 'deep'; do
    grep -qF -- "$text" "$help" || fail "the help page does not mention $text"
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; installed files:" >&2
  (cd "$prefix" && find . -type f | sort) >&2
  exit 1
fi
echo "installed and checked: $(cd "$prefix" && find . -type f | wc -l) files"
