#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a user gets: the
# six programs, a manual page each that man renders with its sections, the
# README; nothing in the programs that points into the checkout; and the
# installed programs at work from PATH on a demo game outside the checkout.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
programs=(pairhost pairplay korview korsim korgif kordemo korweb)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korkit_install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

prefix=$scratch/usr
if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    fail "cmake --install failed"
    exit 1
fi

for p in "${programs[@]}"; do
    [ -x "$prefix/bin/$p" ] || fail "bin/$p is not installed"
    [ -f "$prefix/share/man/man1/$p.1" ] || fail "share/man/man1/$p.1 is not installed"
done
cmp -s "$source/README.md" "$prefix/share/doc/korkit/README.md" || fail "share/doc/korkit/README.md is not the README"
extra=$(cd "$prefix" && find . -type f | sort | grep -v -x -e './share/doc/korkit/README.md' -e './share/korkit/web/.*' \
    $(for p in "${programs[@]}"; do printf -- '-e ./bin/%s -e ./share/man/man1/%s.1 ' "$p" "$p"; done))
[ -z "$extra" ] || fail "files installed that nobody asked for: $extra"

# Every manual renders without a warning and has the sections a user looks for.
command -v man >/dev/null || { fail "man is not installed (Debian package man-db)"; exit 1; }
for p in "${programs[@]}"; do
    page=$prefix/share/man/man1/$p.1
    [ -f "$page" ] || continue
    text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>"$scratch/man.err")
    [ -s "$scratch/man.err" ] && fail "man $p.1 warns: $(cat "$scratch/man.err")"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES; do
        grep -q "^$section\$" <<<"$text" || fail "$p.1 has no $section section"
    done
    grep -q "^       $p " <<<"$text" || fail "$p.1: the synopsis does not show the command line"
done
korview_text=$(MANWIDTH=80 man -l "$prefix/share/man/man1/korview.1" 2>/dev/null)
grep -q '^ENVIRONMENT$' <<<"$korview_text" || fail "korview.1 has no ENVIRONMENT section"
for word in KORVIEW_SPEED KORVIEW_NO_ERROR_BOX KOR.SVR TECH.MOF BEAMSPEC.DAT "korview ."; do
    grep -qF -- "$word" <<<"$korview_text" || fail "korview.1 does not mention $word"
done

# Nothing compiled in names the checkout or the build tree.
for p in "${programs[@]}"; do
    if strings -a "$prefix/bin/$p" | grep -q -F -e "$build" -e "$source"; then
        fail "bin/$p names the checkout: $(strings -a "$prefix/bin/$p" | grep -F -e "$build" -e "$source" | head -3)"
    fi
done

# The installed programs from PATH, on a demo game outside the checkout.
mkdir "$scratch/home"
cd "$scratch/home"
export PATH="$prefix/bin:/usr/bin:/bin"
[ "$(command -v pairhost)" = "$prefix/bin/pairhost" ] || fail "pairhost from PATH is not the installed one"
kordemo game >/dev/null || fail "kordemo game"
pairhost game >"$scratch/pairhost.out" || fail "pairhost game"
grep -q 'saving' "$scratch/pairhost.out" || fail "pairhost saved no battle"
(cd game && korsim --json KOR.HST 1 3 >"$scratch/korsim.out") || fail "korsim on the demo"
[ "$(wc -l <"$scratch/korsim.out")" -eq 3 ] || fail "korsim reported $(wc -l <"$scratch/korsim.out") battles, not 3"
(cd game && korgif --quiet --still end KOR.HST 1 one.png) || fail "korgif on the demo"
[ "$(head -c 4 game/one.png | tail -c 3)" = PNG ] || fail "korgif wrote no PNG"

# korweb names its page, installed beside it when the web build was there.
web_page=$prefix/share/korkit/web/korweb.html
if [ -f "$web_page" ]; then
    [ "$(korweb --page)" = "$(readlink -f "$web_page")" ] || fail "korweb --page does not name $web_page"
    [ -f "$prefix/share/korkit/web/index.html" ] && [ -f "$prefix/share/korkit/web/sw.js" ] ||
        fail "share/korkit/web holds the single file but not the site"
else
    korweb --page >/dev/null 2>&1; [ $? -eq 1 ] || fail "korweb --page without a page installed does not exit 1"
fi

[ "$failures" -eq 0 ] || exit 1
echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
