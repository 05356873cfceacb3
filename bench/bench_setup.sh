# The set-up every bench script shares. A script sources it, after its own
# `set -euo pipefail`, with
#   source "$(dirname "$0")/bench_setup.sh"
# and finds:
#   bench   its own name, the prefix of its messages;
#   here    the bench folder;
#   build   the build folder given as its first argument (default build),
#           as an absolute path;
#   bench_need PROGRAM...  stops the script (status 2) unless each program
#           is in the build;
#   bench_scratch          makes the scratch folder $work, removed when the
#           script ends;
#   bench_demo             makes $work, goes into it and writes there the
#           demo kit's game files and the bench's varied battles
#           (bench_battles.py).

bench=$(basename "$0" .sh)
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "$bench: there is no build folder ${1:-build}" >&2; exit 2; }

bench_need() {
  local program
  for program in "$@"; do
    [ -x "$build/bin/$program" ] || { echo "$bench: $build/bin/$program is missing" >&2; exit 2; }
  done
}

bench_scratch() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/kor-bench-XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

bench_demo() {
  bench_scratch
  cd "$work"
  "$build/bin/kordemo" . >/dev/null
  python3 "$here/bench_battles.py" .
}
