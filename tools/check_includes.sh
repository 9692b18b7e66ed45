#!/usr/bin/env bash
# Checks that the game's folders stand on each other from the ground up, as
# the README's "Layout" tells: core/, presentation/, battle/, party/, map/,
# scenes/, game/. Two rules:
#   - a core/ file includes no header of the other folders;
#   - a file below game/ includes no game/ header but the controller, and the
#     single files listed below the one further header each that the game's
#     design needs.
# Every quoted include is followed as the compiler does: beside the file
# first, then from the source folder. Prints each include that breaks a rule
# and fails if there is one.
# Usage: check_includes.sh [source folder]   (default: the one above tools/)
set -euo pipefail

root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

# game/ headers every folder below game/ may include: the controller, which
# scenes, events and battle rules ask for the party and the active scene.
game_down=(game/GameController.h)
# Further game/ headers for single files below it: "file header".
game_down_single=(
  # The locked classes are those the lasting progress has not unlocked.
  "party/CharacterClass.cpp game/PersistentProgress.h"
)
lower="presentation battle party map scenes"

# shellcheck disable=SC2086
mapfile -t sources < <(find core $lower -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
((${#sources[@]})) || { echo "no sources under $root"; exit 1; }

# One awk for the whole tree: the first input is the list of every source
# file, so that "beside the file" is a lookup, not a process per include.
join() { local IFS=$'\n'; printf '%s' "$*"; }
# shellcheck disable=SC2086
{ find core $lower game -type f 2>/dev/null || true; } |
  awk -v game_down="$(join "${game_down[@]}")" \
      -v game_down_single="$(join "${game_down_single[@]}")" \
      -v lower="$lower" '
    function set(text, into, sep,   n, i, parts) {
      n = split(text, parts, sep)
      for (i = 1; i <= n; i++) if (parts[i] != "") into[parts[i]] = 1
    }
    # Folds "." and ".." out of a relative path.
    function normalise(path,   n, i, parts, out, k, result) {
      n = split(path, parts, "/")
      k = 0
      for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".") continue
        if (parts[i] == ".." && k > 0 && out[k] != "..") { k--; continue }
        out[++k] = parts[i]
      }
      result = ""
      for (i = 1; i <= k; i++) result = result (i > 1 ? "/" : "") out[i]
      return result
    }
    BEGIN {
      set(game_down, gameDown, "\n")
      set(game_down_single, gameDownSingle, "\n"); set(lower, lowerFolder, " ")
      set(lower " game tests bench tools", higherFolder, " ")
    }
    FNR == NR { known[$0] = 1; next }
    FNR == 1 {
      file = FILENAME
      folder = file; sub(/\/.*/, "", folder)
      dir = file; sub(/\/[^\/]*$/, "", dir)
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      include = $0
      sub(/^[^"]*"/, "", include); sub(/".*/, "", include)
      beside = normalise(dir "/" include)
      target = (beside in known) ? beside : normalise(include)
      top = target; sub(/\/.*/, "", top)
      if (folder == "core") {
        if (!(top in higherFolder)) next
      } else if (folder in lowerFolder) {
        if (target !~ /^game\// || target in gameDown || (file " " target) in gameDownSingle) next
      } else next
      print file ":" FNR ": includes " target
      faults++
    }
    END {
      if (faults) {
        print faults " include(s) reach up past the layout (README, \"Layout\")"
        exit 1
      }
    }
  ' - "${sources[@]}"
