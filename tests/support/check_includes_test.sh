#!/usr/bin/env bash
# The include check on small planted trees: each upward include is caught,
# downward and same-level includes pass, and a named exception is let by.
set -uo pipefail
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0
cases=0

# expect pass|fail <file> <include> [<exceptions line>]
expect() {
  local want="$1" file="$2" include="$3" known="${4:-}"
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/$(dirname "$file")"
  printf '#pragma once\n#include "%s"\n' "$include" >"$tree/$file"
  if [[ -n "$known" ]]; then
    mkdir -p "$tree/scripts"
    printf '# why\n%s\n' "$known" >"$tree/scripts/include-exceptions.txt"
  fi
  bash "$check" "$tree" >/dev/null 2>&1
  local got=$?
  cases=$((cases + 1))
  if [[ "$want" == fail && $got -eq 0 ]] || [[ "$want" == pass && $got -ne 0 ]]; then
    echo "FAILED: $file including $include should $want"
    failures=$((failures + 1))
  fi
}

expect fail platform/data/A.h wzcommon/foundation/wzTypes.h
expect fail wzcommon/foundation/a.cpp wzcommon/expressions/wzPascalParser.h
expect fail wzcommon/foundation/a.cpp wzreport/engine/wzReport.h
expect fail wzreport/engine/a.cpp wzcommon/controls/x.h
expect fail wzcommon/controls/a.cpp app/main/x.h
expect fail tests/wzcommon/foundation/a.cpp wzreport/engine/x.h
expect pass wzcommon/expressions/a.cpp wzcommon/foundation/x.h
expect pass platform/os/a.cpp platform/rtl/x.h
expect pass tests/wzcommon/foundation/a.cpp tests/support/TestSupport.h
expect pass app/dialogs/a.cpp wzcommon/controls/x.h

# wzcommon never includes wzreport, whatever its level.
expect fail wzcommon/dataexport/a.cpp wzreport/export/wzXlsx.h
expect fail wzcommon/dataexport/a.cpp wzreport/engine/wzEngineUtils.h
expect fail wzcommon/dialects/a.cpp wzreport/engine/x.h
expect fail wzcommon/controls/a.cpp wzreport/engine/x.h
expect fail tests/wzcommon/dataexport/a.cpp wzreport/export/x.h
expect pass wzreport/engine/a.cpp wzcommon/dialects/x.h

# The document writers sit under both exports and over the foundation.
expect pass wzreport/export/a.cpp wzcommon/documents/wzPDFDocument.h
expect pass wzcommon/dataexport/a.cpp wzcommon/documents/wzXlsx.h
expect pass wzcommon/documents/a.cpp wzcommon/foundation/x.h
expect fail wzcommon/documents/a.cpp wzcommon/expressions/x.h
expect fail wzcommon/documents/a.h wzcommon/dataexport/x.h

# The application: services, dialogs, preview, designer, main window.
expect fail app/dialogs/a.cpp app/main/Unit1.h
expect fail app/dialogs/a.cpp app/preview/repview.h
expect fail app/preview/a.cpp app/designer/x.h
expect fail app/preview/a.cpp app/main/Unit1.h
expect fail app/services/myutils.cpp app/dialogs/ListFrm.h
expect fail app/services/a.cpp app/preview/repview.h
expect fail app/dialogs/a.cpp app/designer/x.h
expect fail app/services/AppStartup.h app/main/Unit1.h
expect fail app/services/CommandLine.cpp app/main/Unit1.h
expect fail tests/app/preview/a.cpp app/main/Unit1.h
expect fail tests/app/designer/a.cpp app/main/Unit1.h
expect fail tests/app/dialogs/a.h app/main/MainConnections.h
expect pass app/preview/a.cpp app/dialogs/PrnPrompt.h
expect pass app/dialogs/a.cpp app/services/myutils.h
expect pass app/designer/a.cpp app/preview/repview.h
expect pass app/main/Unit1Events.cpp app/preview/repview.h
expect fail app/services/AppStartup.cpp app/main/Unit1.h
expect pass app/main/ProgramStart.cpp app/main/Unit1.h
expect pass app/designer/a.cpp app/services/DialogKit.h
expect pass app/services/myutils.cpp app/services/DialogKit.h
expect pass app/main/cmdline/MainWindowCommandLine.cpp app/main/Unit1.h

# A named exception is let by, and only that one.
expect pass app/dialogs/a.cpp app/main/Unit1.h "app/dialogs/a.cpp app/main/Unit1.h  # reason"
expect fail app/dialogs/b.cpp app/main/Unit1.h "app/dialogs/a.cpp app/main/Unit1.h  # reason"

echo "$((cases - failures)) passed, $failures failed"
((failures == 0))
