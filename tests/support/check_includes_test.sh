#!/usr/bin/env bash
# The include check on small planted trees: each upward include is caught,
# downward and same-level includes pass.
set -uo pipefail
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

expect() {
  local want="$1" file="$2" include="$3"
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/$(dirname "$file")"
  printf '#pragma once\n#include "%s"\n' "$include" >"$tree/$file"
  bash "$check" "$tree" >/dev/null 2>&1
  local got=$?
  if [[ "$want" == fail && $got -eq 0 ]] || [[ "$want" == pass && $got -ne 0 ]]; then
    echo "FAILED: $file including $include should $want"
    failures=$((failures + 1))
  fi
}

expect fail platform/data/A.h wzcommon/foundation/wzTypes.h
expect fail wzcommon/foundation/a.cpp wzcommon/expressions/wzPascalParser.h
expect fail wzcommon/foundation/a.cpp wzreport/engine/wzReport.h
expect fail wzreport/engine/a.cpp wzcommon/dialects/x.h
expect fail wzcommon/controls/a.cpp app/main/x.h
expect fail tests/wzcommon/foundation/a.cpp wzreport/engine/x.h
expect pass wzcommon/dialects/a.cpp wzreport/engine/x.h
expect pass wzcommon/expressions/a.cpp wzcommon/foundation/x.h
expect pass platform/os/a.cpp platform/rtl/x.h
expect pass tests/wzcommon/foundation/a.cpp tests/support/TestSupport.h
expect pass app/dialogs/a.cpp wzcommon/controls/x.h

echo "$((11 - failures)) passed, $failures failed"
((failures == 0))
