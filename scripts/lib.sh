# Shared by the project's scripts: paths and the build step.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${TABULIX_BUILD_DIR:-$root/build}"

# ccache: shared across clones of the repository, tolerant of precompiled headers.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# The sanitizers' settings for the sanitized tests and the fuzz targets; a
# caller's own values win.
tabulix_export_sanitizer_options() {
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/cmake/lsan.supp:print_suppressions=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
}

# How many build and test jobs run at once: TABULIX_JOBS, or every core.
tabulix_jobs() {
  echo "${TABULIX_JOBS:-$(nproc)}"
}

# Configures (once) and builds the folder $build_dir; extra arguments go to
# the build. TABULIX_CMAKE_ARGS adds options to the first configuration.
tabulix_build() {
  if [[ ! -f "$build_dir/build.ninja" ]]; then
    # shellcheck disable=SC2086
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TABULIX_CMAKE_ARGS:-} >&2
  fi
  tabulix_refresh_moc_stamps
  cmake --build "$build_dir" --parallel "$(tabulix_jobs)" "$@" >&2
}

# Qt's moc step reruns only when a header that already needed moc changes, so
# a new header, or one that just gained Q_OBJECT, would be missed and the link
# would fail. Drop the stamp of every moc step older than some source; the
# step's own parse cache keeps the rerun cheap.
tabulix_refresh_moc_stamps() {
  local stamp
  while IFS= read -r stamp; do
    if [[ -n "$(find "$root" \( -path "$build_dir" -o -path "$root/.git" \) -prune -o \
                 \( -name '*.h' -o -name '*.cpp' \) -newer "$stamp" -print -quit)" ]]; then
      rm -f "$stamp"
    fi
  done < <(find "$build_dir" -path '*_autogen/timestamp' 2>/dev/null)
}

# Stages of a run: tabulix_stage NAME ends the stage under way (printing its
# time) and starts NAME; tabulix_stage_summary ends the last one and prints
# the table of all of them.
tabulix_stages=()
tabulix_stage_name=""
tabulix_stage_start=0
tabulix_stage_end() {
  [[ -n "$tabulix_stage_name" ]] || return 0
  local took=$((SECONDS - tabulix_stage_start))
  tabulix_stages+=("$(printf '%-34s %4d min %02d s' "$tabulix_stage_name" $((took / 60)) $((took % 60)))")
  echo "stage: $tabulix_stage_name took $((took / 60)) min $((took % 60)) s" >&2
  tabulix_stage_name=""
}
tabulix_stage() {
  tabulix_stage_end
  tabulix_stage_name="$1"
  tabulix_stage_start=$SECONDS
  echo "stage: $1 starts at $(date +%H:%M:%S)" >&2
}
tabulix_stage_summary() {
  tabulix_stage_end
  local line
  echo "stages:" >&2
  for line in "${tabulix_stages[@]}"; do echo "  $line" >&2; done
}
