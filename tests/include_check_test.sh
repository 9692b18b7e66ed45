#!/usr/bin/env bash
# The include check on small trees: each case is one include line in one file
# and whether the check lets it pass. A check that passes everything would
# keep the real tree green while folders reach up.
# Usage: include_check_test.sh <path of check_includes.sh>
set -uo pipefail

check=${1:?path of check_includes.sh}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# expect | file | include line
cases=$(cat <<'EOF'
pass|core/Clock.cpp|#include "core/Clock.h"
pass|core/Clock.cpp|#include "Clock.h"
pass|core/Clock.cpp|#include <SFML/System/Clock.hpp>
pass|core/Clock.cpp|// #include "scenes/SceneManager.h"
fail|core/Clock.cpp|#include "scenes/SceneManager.h"
fail|core/Clock.cpp|#include "../scenes/SceneManager.h"
fail|core/Clock.h|  #  include "map/Map.h"
fail|core/Clock.h|#include "party/Party.h"
fail|core/Clock.h|#include "game/GameController.h"
fail|core/MathHelper.h|#include "game/GameController.h"
pass|core/MathHelper.h|#include "core/RandomEngine.h"
pass|scenes/Menu.cpp|#include "game/GameController.h"
fail|battle/Skill.cpp|#include "game/SaveGame.h"
fail|map/MapEvent.h|#include "../game/SaveGame.h"
pass|battle/Skill.cpp|#include "core/LoadCheck.h"
fail|core/LoadCheck.h|#include "map/DungeonConfiguration.h"
pass|scenes/Menu.cpp|#include "map/Map.h"
fail|scenes/Menu.cpp|#include "game/KeySource.h"
fail|presentation/Node.cpp|#include "../game/KeySource.h"
pass|party/CharacterClass.cpp|#include "game/PersistentProgress.h"
fail|map/Hero.cpp|#include "game/PersistentProgress.h"
pass|game/GameController.cpp|#include "scenes/SceneManager.h"
EOF
)

failed=0
while IFS='|' read -r expect file line; do
  tree="$scratch/tree"
  rm -rf "$tree"
  mkdir -p "$tree"/{core,presentation,battle,party,map,scenes,game}
  # The headers the cases name, so that includes beside the file resolve.
  touch "$tree"/core/{Clock,MathHelper,RandomEngine,LoadCheck}.h "$tree"/scenes/SceneManager.h "$tree"/map/Map.h \
        "$tree"/party/Party.h "$tree"/game/{GameController,SaveGame,PersistentProgress,KeySource}.h
  mkdir -p "$tree/$(dirname "$file")"
  printf '#pragma once\n%s\n' "$line" >"$tree/$file"
  if output=$(bash "$check" "$tree" 2>&1); then got=pass; else got=fail; fi
  if [[ $got != "$expect" ]]; then
    echo "$file with '$line': expected $expect, got $got"
    [[ -n $output ]] && printf '  %s\n' "$output"
    failed=1
  fi
done <<<"$cases"
exit $failed
