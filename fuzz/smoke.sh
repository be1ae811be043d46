#!/usr/bin/env bash
# The fuzz smoke run (make fuzz-smoke): for each target, the seeds are written again and must
# match the committed corpus, then the fuzzer runs for a while on a copy of it. Non-zero exit on
# stale seeds or on a crash, whose input is kept under <build dir>/artifacts/.
#
# Usage: fuzz/smoke.sh <build dir> <seconds> <target>...
set -euo pipefail

build_dir=$1
seconds=$2
shift 2
repo_dir=$(cd "$(dirname "$0")/.." && pwd)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

check_seeds() {
  local target=$1 writer=$build_dir/${1}_seeds fresh=$build_dir/seeds/$1
  [ -x "$writer" ] || return 0
  rm -rf "$fresh" && mkdir -p "$fresh"
  "$writer" "$fresh" >/dev/null
  if ! diff -r -q "$repo_dir/fuzz/corpus/$target" "$fresh"; then
    echo "fuzz-smoke: the seeds of $target are stale; write them again with"
    echo "  $writer $repo_dir/fuzz/corpus/$target"
    return 1
  fi
}

run_fuzzer() {
  local target=$1 corpus=$build_dir/corpus/$1 log=$build_dir/$1.log
  local options=(-max_total_time="$seconds" -artifact_prefix="$build_dir/artifacts/$target-")
  [ -f "$repo_dir/fuzz/$target.dict" ] && options+=(-dict="$repo_dir/fuzz/$target.dict")
  rm -rf "$corpus" && mkdir -p "$corpus" "$build_dir/artifacts"
  cp "$repo_dir/fuzz/corpus/$target/"* "$corpus/"
  echo "fuzz-smoke: $target for $seconds s"
  if ! "$build_dir/${target}_fuzz" "${options[@]}" "$corpus" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzz-smoke: $target failed; the input is in $build_dir/artifacts/, the log in $log"
    return 1
  fi
  grep -E '^Done [0-9]+ runs' "$log" || tail -n 3 "$log"
}

for target in "$@"; do
  check_seeds "$target"
  run_fuzzer "$target"
done
