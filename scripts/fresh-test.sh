#!/usr/bin/env bash
# Runs the README's set-up lines as a new user would, in a pristine Debian 12
# root: mmdebstrap makes the root (minbase, from this machine's apt sources),
# systemd-nspawn runs in it. Root runs the README's apt-get line and makes a
# user with sudo; the user runs the README's other lines, then make package;
# lintian checks the .deb (no error, no warning, no hardening missing); root
# installs it with apt-get; the user runs the installed programs from PATH, the
# checkout away (scripts/fresh-user.sh has the steps in the root).
#   scripts/fresh-test.sh        (make fresh-test does this; needs root)
# The pristine root is kept as a tarball in the cache folder and made again
# after 30 days; the packages the root downloads are kept there too (seeded
# from this machine's apt cache). Every run unpacks a fresh copy beside them
# and removes it on every way out.
#   KORKIT_FRESH_CACHE    the cache folder (${XDG_CACHE_HOME:-~/.cache}/korkit-fresh)
#   KORKIT_FRESH_REBUILD  1: make the pristine root again
#   JOBS                  passed on to make in the root
# Exit status 0 when everything passed, and 0 with "skipped: REASON" where
# this machine cannot run a root (not root, no container can start). A tool
# that is missing is a failure: scripts/install-deps.sh fresh installs it.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${KORKIT_FRESH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korkit-fresh}
pristine=$cache/bookworm-minbase.tar
started=$(date +%s) child="" work=""
say() { echo "fresh-test: $*"; }
skip() { say "skipped: $*"; exit 0; }
elapsed() { local s=$(($(date +%s) - $1)); printf '%dm%02ds' $((s / 60)) $((s % 60)); }

[ "$(id -u)" -eq 0 ] || skip "not root (mmdebstrap and systemd-nspawn need root; try: sudo make fresh-test)"
for tool in mmdebstrap systemd-nspawn lintian; do
  command -v "$tool" >/dev/null || { say "$tool is missing: run scripts/install-deps.sh fresh"; exit 1; }
done
# nspawn keeps a folder per container in /run/systemd/nspawn and removes it
# only from a tmpfs (as /run is where systemd booted): one of our own, in a
# mount namespace of this script's own.
[ -n "${KORKIT_FRESH_NS:-}" ] || KORKIT_FRESH_NS=1 exec unshare --mount --propagation private -- "$0" "$@"
mkdir -p /run/systemd/nspawn && mount -t tmpfs tmpfs /run/systemd/nspawn

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  # A container ends with its nspawn (SIGKILL to all in it); then only our copy is left.
  [ -z "$child" ] || { kill "$child" 2>/dev/null; wait "$child" 2>/dev/null; } || true
  [ -z "$work" ] || rm -rf --one-file-system "$work"
  if [ "$status" -eq 0 ]; then say "passed in $(elapsed "$started")"
  else say "FAILED (status $status) after $(elapsed "$started")"; fi
  exit "$status"
}
trap cleanup EXIT && trap 'exit 130' INT && trap 'exit 143' TERM

# Runs COMMAND... in the root as USER, with nspawn's clean environment. In the
# background, so that a signal to this script is acted on at once.
in_root() {
  local user=$1 home=/home/$1 status=0
  [ "$user" != root ] || home=/root
  systemd-nspawn --quiet --register=no --keep-unit --pipe --directory="$work/root" \
    --machine=korkit-fresh --resolv-conf=copy-host --user="$user" --chdir="$home" \
    --bind="$cache/archives:/var/cache/apt/archives" --setenv=LANG=C.UTF-8 \
    ${JOBS:+--setenv=JOBS="$JOBS"} -- "${@:2}" &
  child=$!
  wait "$child" || status=$?
  child="" && return "$status"
}
step() {
  local t=$(date +%s)
  say "---- $1"
  in_root "${@:2}"
  say "---- $1: done in $(elapsed "$t")"
}

mkdir -p "$cache/archives/partial"
cp -ln /var/cache/apt/archives/*.deb "$cache/archives/" 2>/dev/null || true
work=$(mktemp -d "$cache/run.XXXXXX")
if [ ! -f "$pristine" ] || [ "${KORKIT_FRESH_REBUILD:-0}" = 1 ] || [ -n "$(find "$pristine" -mtime +30)" ]; then
  t=$(date +%s)
  sources=$(ls /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list /etc/apt/sources.list 2>/dev/null || true)
  say "making a pristine Debian 12 root from $(echo $sources) (kept in $pristine)"
  mmdebstrap --quiet --variant=minbase --format=tar bookworm "$pristine.part" $sources
  mv "$pristine.part" "$pristine"
  say "pristine root made in $(elapsed "$t")"
fi
mkdir "$work/root"
tar -C "$work/root" --numeric-owner -xpf "$pristine"
in_root root true || skip "systemd-nspawn cannot start a container here"

# This machine's own certificate authorities (its network may intercept TLS),
# taken in when ca-certificates is installed; its name, which sudo looks up;
# services installed, not started; dpkg without fsync in a throw-away root.
[ ! -d /usr/local/share/ca-certificates ] || cp -r /usr/local/share/ca-certificates/. "$work/root/usr/local/share/ca-certificates/"
printf '127.0.0.1\tlocalhost\n127.0.1.1\tkorkit-fresh\n' >"$work/root/etc/hosts"
printf '#!/bin/sh\nexit 101\n' >"$work/root/usr/sbin/policy-rc.d" && chmod 755 "$work/root/usr/sbin/policy-rc.d"
echo force-unsafe-io >"$work/root/etc/dpkg/dpkg.cfg.d/korkit-fresh"
# The source, as the committed HEAD in a repository to clone; the user's steps.
git init --quiet --bare --initial-branch=main "$work/root/srv/korkit.git"
git -C "$repo" push --quiet "$work/root/srv/korkit.git" "$(git -C "$repo" rev-parse HEAD):refs/heads/main"
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] || say "note: uncommitted changes are not tested"
install -m 755 "$repo/scripts/fresh-user.sh" "$work/root/usr/local/bin/fresh-user"

# The README's set-up lines: apt-get's as root, the others as the user.
mapfile -t lines < <(sed -n '/^## Set-up/,/^## /s/^    //p' "$repo/README.md")
mapfile -t as_root < <(printf '%s\n' "${lines[@]}" | grep '^apt-get ')
mapfile -t as_user < <(printf '%s\n' "${lines[@]}" | grep -v '^apt-get ' | sed 's|REPOSITORY|/srv/korkit.git|')
[ ${#as_root[@]} -gt 0 ] && [ ${#as_user[@]} -gt 0 ] || { say "no set-up lines in the README"; exit 1; }
step "as root: the README's apt-get line" root fresh-user lines "${as_root[@]}"
step "a user with sudo" root bash -euxc "useradd --create-home --shell /bin/bash --groups sudo user
  echo 'user ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/user
  chown -R user: /srv/korkit.git"
step "as the user: the README's other lines" user fresh-user lines "${as_user[@]}"
step "make package" user bash -euc 'cd korkit && make package'

deb=$(ls "$work"/root/home/user/korkit/build-deb/korkit_*_amd64.deb)
say "---- lintian ${deb##*/} (no error or warning; no hardening tag among the notes)"
lint=0 && lintian --display-info --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || lint=$?
grep -v 'root privileges' "$work/lintian" || true
[ "$lint" -eq 0 ] && ! grep -q ' hardening-' "$work/lintian" || { say "lintian found the faults above"; exit 1; }
step "apt-get install ./${deb##*/}" root bash -euc "
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq ${deb#"$work/root"} >/dev/null
  dpkg-query -W korkit"
mv "$work/root/home/user/korkit" "$work/root/home/user/away"
step "the installed programs from PATH" user fresh-user installed
