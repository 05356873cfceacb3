#!/usr/bin/env bash
# The steps of make fresh-test in the pristine root (scripts/fresh-test.sh
# puts this script there as fresh-user), run as the new user with sudo (and
# the README's apt-get line as root):
#   fresh-user lines LINE...  runs the README's set-up lines one by one, each
#                             with its time and the packages it installed, and
#                             checks what make demo did without a display
#   fresh-user installed      every program of the installed package from
#                             PATH: --version, then at work on a kordemo folder
set -euo pipefail
say() { echo "fresh-user: $*"; }
# Packages installed and their size in MB (of 10^6 bytes, as apt says it).
installed() { dpkg-query -W -f '${Installed-Size}\n' | awk '{ n++; kib += $1 } END { printf "%d %d\n", n, kib * 1024 / 1e6 + 0.5 }'; }

# make demo, without a display: the demo folder ready, the way to watch it
# said, the programs built and nothing of the tests installed or built.
demo_made() {
  grep -q "The demo directory is ready" "$1"
  grep -q "xvfb-run -a make demo" "$1"
  test -s build/demo/KOR.HST
  ls build/demo/*.svr >/dev/null
  local p
  for p in libgtest-dev clang-14 emscripten chromium xvfb; do
    ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
      { say "make demo installed $p, which only the tests need"; return 1; }
  done
  ! compgen -G "build/bin/test_*" >/dev/null || { say "make demo built the tests"; return 1; }
}

lines() {
  local line t s before after
  for line in "$@"; do
    t=$(date +%s)
    read -r -a before <<<"$(installed)"
    say "---- $line"
    eval "$line" > >(tee "$HOME/step.log") 2>&1
    wait $!
    read -r -a after <<<"$(installed)"
    s=$(($(date +%s) - t))
    say "---- $line: $((s / 60))m$((s % 60))s; $((after[0] - before[0])) packages, $((after[1] - before[1])) MB installed"
    if [ "$line" = "make demo" ]; then demo_made "$HOME/step.log"; fi
  done
}

installed_programs() {
  local programs tool
  mapfile -t programs < <(dpkg -L korkit | grep '^/usr/bin/')
  [ ${#programs[@]} -ge 6 ] || { say "the package holds ${#programs[@]} programs"; return 1; }
  for tool in "${programs[@]}"; do
    [ "$(command -v "${tool##*/}")" = "$tool" ] || { say "${tool##*/} is not on PATH"; return 1; }
    "${tool##*/}" --version
  done
  cd "$(mktemp -d)"
  kordemo game
  cd game
  pairhost .
  ls ./*.svr >/dev/null
  korsim KOR.HST | tail -n 3
  korgif KOR.HST 4 battle4.gif
  test -s battle4.gif
  say "the installed programs ran from PATH in $PWD"
}

case "${1:-}" in
  lines) shift; lines "$@" ;;
  installed) installed_programs ;;
  *) echo "usage: fresh-user lines LINE... | fresh-user installed" >&2; exit 2 ;;
esac
