#!/usr/bin/env bash
# Runs the README's set-up commands as a new user would: in a pristine Debian 12
# root (debootstrap --variant=minbase bookworm), as a user with sudo, who has
# nothing but git and make besides the base system, on a clone of the
# committed HEAD.
#
#   scripts/fresh-test.sh          (make fresh-test does this; needs root)
#
# In the root: `make test`, then `make demo` without a display (it must prepare
# the demo and say how to watch it), then, where the Makefile has a package
# target, `make package`, installs the .deb with apt-get and runs pairhost,
# korsim and korgif from PATH on a directory written by the installed kordemo.
#
# The pristine root is kept as a tarball in the cache folder, so only the first
# run bootstraps; every run unpacks a fresh copy into a temporary directory.
# Downloaded packages are kept in the cache folder too (seeded from the
# machine's own apt cache by hard links) and bind-mounted into the root.
#
# Environment:
#   KORKIT_FRESH_CACHE    the cache folder
#                         (default ${XDG_CACHE_HOME:-$HOME/.cache}/korkit-fresh)
#   KORKIT_FRESH_REBUILD  1: bootstrap a new pristine root even if one is cached
#   KORKIT_FRESH_KEEP     1: after a failure, keep the (unmounted) root to look into
#   JOBS                  passed on to the root's make (default there: nproc)
#
# Exit status 0 when everything passed, or when this machine cannot make a root
# (not root, no debootstrap, no Debian mirror in its apt sources, the mirror not
# reachable, no mounts allowed): then one line says why. Otherwise non-zero.
set -euo pipefail

started=$(date +%s)
repo="$(cd "$(dirname "$0")/.." && pwd)"
cache="${KORKIT_FRESH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korkit-fresh}"
tarball="$cache/bookworm-minbase.tar.gz"
archives="$cache/archives"
suite=bookworm
tmp=""
root=""
skipped=0
child=""

say() { echo "fresh-test: $*"; }

# Runs a command as a child that the traps can end: bash acts on a signal only
# between commands, and waiting for a child is such a point. (What runs in the
# root is ended by its root; a command on this side is started with setsid, so
# that its whole process group can be ended.)
run() {
  local status=0
  "$@" <&0 &
  child=$!
  wait "$child" || status=$?
  child=""
  return "$status"
}
skip() {
  say "skipped: $*"
  skipped=1
  exit 0
}
elapsed() {
  local s=$(($(date +%s) - $1))
  printf '%dm%02ds' $((s / 60)) $((s % 60))
}

# ---- Can this machine make a root at all? --------------------------------

[ "$(id -u)" -eq 0 ] || skip "not root (debootstrap, chroot and mount need root; try: sudo make fresh-test)"

# The machine's own Debian entries as "URI SUITE COMPONENTS" lines, from the
# one-line form in sources.list and the deb822 form in sources.list.d/*.sources.
apt_sources() {
  local f
  if [ -f /etc/apt/sources.list ]; then
    awk '$1 == "deb" {
           i = 2
           if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
           line = $i " " $(i + 1)
           for (j = i + 2; j <= NF && $j !~ /^#/; j++) line = line " " $j
           print line
         }' /etc/apt/sources.list
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush(  n, u, s, i, j) {
           if (types ~ /(^| )deb( |$)/ && enabled != "no") {
             n = split(uris, u, " "); split(suites, s, " ")
             for (i = 1; i <= n; i++) for (j = 1; j in s; j++) print u[i] " " s[j] " " comps
           }
           types = uris = suites = comps = ""; enabled = "yes"
         }
         BEGIN { enabled = "yes" }
         /^[ \t]*#/ { next }
         /^[ \t]*$/ { flush(); next }
         {
           key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
           if (key == "types") types = $0
           else if (key == "uris") uris = $0
           else if (key == "suites") suites = $0
           else if (key == "components") comps = $0
           else if (key == "enabled") enabled = tolower($0)
         }
         END { flush() }' "$f"
  done
}

debian_entries=$(apt_sources | awk -v s="$suite" '$2 == s || $2 == s "-updates" || $2 == s "-security"')
mirror=$(echo "$debian_entries" | awk -v s="$suite" '$2 == s { print $1; exit }')
mirror="${mirror%/}"
[ -n "$mirror" ] || skip "no Debian mirror for '$suite' in /etc/apt/sources.list or /etc/apt/sources.list.d/*.sources"
curl -fsS --max-time 20 -o /dev/null "$mirror/dists/$suite/Release" 2>/dev/null ||
  wget -q -T 20 -O /dev/null "$mirror/dists/$suite/Release" 2>/dev/null ||
  skip "the Debian mirror $mirror cannot be reached from here"

rebuild=0
if [ ! -f "$tarball" ] || [ "${KORKIT_FRESH_REBUILD:-0}" = 1 ] ||
   [ -n "$(find "$tarball" -mtime +30 2>/dev/null)" ]; then
  rebuild=1
  command -v debootstrap >/dev/null 2>&1 || skip "debootstrap is not installed (apt-get install debootstrap)"
fi

# ---- Clean-up, on every exit path -----------------------------------------

# Mount points at or below $1, deepest first.
mounts_below() {
  awk -v d="$1" '{ p = $5; gsub(/\\040/, " ", p); if (p == d || index(p, d "/") == 1) print p }' \
    /proc/self/mountinfo | sort -r
}

# Processes whose root directory is $1 (a test's Xvfb, say): they would keep
# the root's mounts busy.
end_processes_in() {
  local p pids=() pid
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$1" ] && pids+=("${p#/proc/}")
  done
  [ ${#pids[@]} -eq 0 ] && return 0
  kill -TERM "${pids[@]}" 2>/dev/null || true
  sleep 2
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
}

unmount_all() {
  local d="$1" m
  [ -d "$d" ] || return 0
  for m in $(mounts_below "$d"); do
    umount "$m" 2>/dev/null || umount -R "$m" 2>/dev/null || true
  done
  for m in $(mounts_below "$d"); do
    say "lazy unmount of $m"
    umount -l "$m" 2>/dev/null || true
  done
  [ -z "$(mounts_below "$d")" ]
}

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  # A signal may come while a command's output goes to a log.
  exec 1>&"$stdout" 2>&"$stderr"
  if [ -n "$child" ]; then
    kill -TERM -- "-$child" 2>/dev/null || kill -TERM "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  if [ -n "$tmp" ] && [ -d "$tmp" ]; then
    end_processes_in "$tmp/root"
    end_processes_in "$tmp/pristine"
    if ! unmount_all "$tmp"; then
      say "still mounted below $tmp, left in place:"
      mounts_below "$tmp" >&2
      status=1
    elif [ "$status" -ne 0 ] && [ "${KORKIT_FRESH_KEEP:-0}" = 1 ]; then
      say "the root is kept (unmounted) in $root; remove it with: rm -rf --one-file-system $tmp"
    else
      # Nothing is mounted below $tmp any more, so this removes only our copy.
      rm -rf --one-file-system "$tmp"
    fi
  fi
  if [ "$skipped" = 1 ] && [ "$status" -eq 0 ]; then
    :
  elif [ "$status" -eq 0 ]; then
    say "passed in $(elapsed "$started")"
  else
    say "FAILED (status $status) after $(elapsed "$started")"
  fi
  exit "$status"
}
exec {stdout}>&1 {stderr}>&2
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$cache" "$archives/partial"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/korkit-fresh.XXXXXX")
root="$tmp/root"

# The machine's downloaded packages, linked into our own package cache (the
# root's apt then never holds the machine's own cache lock).
seed_archives() {
  local debs=(/var/cache/apt/archives/*.deb)
  [ -e "${debs[0]}" ] || return 0
  cp -ln "${debs[@]}" "$archives/" 2>/dev/null || cp -n "${debs[@]}" "$archives/" 2>/dev/null || true
}
seed_archives

# ---- The pristine root ------------------------------------------------------

if [ "$rebuild" = 1 ]; then
  t=$(date +%s)
  say "bootstrapping a pristine Debian 12 root from $mirror (once; kept in $tarball)"
  mkdir "$tmp/pristine"
  if ! run setsid debootstrap --variant=minbase --cache-dir="$archives" "$suite" "$tmp/pristine" "$mirror" \
      >"$tmp/debootstrap.log" 2>&1; then
    tail -n 30 "$tmp/debootstrap.log" >&2
    say "debootstrap failed (log above)"
    exit 1
  fi
  unmount_all "$tmp/pristine"
  rm -rf "$tmp/pristine/var/cache/apt/archives/"*.deb "$tmp/pristine/var/lib/apt/lists/"*_* 2>/dev/null || true
  tar -C "$tmp/pristine" --numeric-owner -czpf "$tarball.part" .
  mv "$tarball.part" "$tarball"
  rm -rf --one-file-system "$tmp/pristine"
  say "pristine root made in $(elapsed "$t")"
fi

t=$(date +%s)
mkdir "$root"
tar -C "$root" --numeric-owner -xzpf "$tarball"
say "fresh root unpacked in $(elapsed "$t"): $root"

# ---- Plumbing of the root -------------------------------------------------

# Its apt sources: the machine's Debian entries, taken now.
echo "$debian_entries" | awk '{ print "deb " $0 }' >"$root/etc/apt/sources.list"
rm -f "$root/etc/apt/sources.list.d/"*.sources
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# The certificate authorities this machine added to its own trust (a proxy of
# its network, say): ca-certificates takes them in when it is installed.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
fi
# As on an installed machine, its own name resolves (sudo looks it up).
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n' "$(hostname)" >"$root/etc/hosts"
# Packages are installed, not started: there is no init in a chroot.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
# A root thrown away after the run needs no fsync after every unpacked file.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/korkit-fresh-unsafe-io"

# The root is a mount point of its own, as / is on a machine: the tests that
# mount a small tmpfs in a private mount namespace need that.
mount --bind "$root" "$root" 2>/dev/null || skip "cannot mount here (bind-mounting the root was refused)"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
mount --bind "$archives" "$root/var/cache/apt/archives"

# The committed state of the checkout, as CI sees it.
head=$(git -C "$repo" rev-parse HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  say "note: the checkout has uncommitted changes; testing the committed $head"
fi
checkout="$root/home/user/korkit"
mkdir -p "$(dirname "$checkout")"
git clone --quiet --no-checkout "$repo" "$checkout"
git -C "$checkout" checkout --quiet --detach "$head"
say "cloned $(git -C "$repo" log -1 --format='%h %s' "$head")"

# Runs a bash script in the root as USER (root or user), with a clean
# environment: no display, nothing of this machine's shell. The root becomes
# the / of a mount and process namespace of its own (pivot_root, not chroot:
# in a chroot the kernel refuses user namespaces, which Chromium's sandbox
# needs), so the script's processes end with it and its mounts are its own.
as() (
  user="$1" home=/root
  [ "$user" = root ] || home="/home/$user"
  exec unshare --mount --pid --kill-child --propagation private -- /bin/sh -c '
    cd "$1" && mkdir -p .host && pivot_root . .host && cd / &&
    umount -l /.host && rmdir /.host && mount -t proc proc /proc || exit 1
    shift
    exec "$@"' sh "$root" \
    /usr/sbin/runuser -u "$user" -- /usr/bin/env -i \
    HOME="$home" USER="$user" LOGNAME="$user" TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${JOBS:+JOBS="$JOBS"} \
    bash -euo pipefail -c "$2"
)

step() {
  local name="$1" t
  t=$(date +%s)
  say "---- $name"
  run as "$2" "$3"
  say "---- $name: done in $(elapsed "$t")"
}

# ---- The new user's steps -----------------------------------------------------

# What the user had to get this far: an account with sudo, git and make.
step "a user with sudo, git and make" root '
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=300 update -qq
  apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends sudo git make >/dev/null
  useradd --create-home --shell /bin/bash --groups sudo user
  echo "user ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/user
  chmod 440 /etc/sudoers.d/user
  chown -R user:user /home/user
'

step "make test" user 'cd ~/korkit && make test'

step "make demo (no display)" user '
  cd ~/korkit
  make demo 2>&1 | tee /tmp/demo.out
  grep -q "The demo directory is ready" /tmp/demo.out
  grep -q "xvfb-run -a make demo" /tmp/demo.out
  test -s build/demo/KOR.HST
  ls build/demo/*.svr >/dev/null
'

if as user 'cd ~/korkit && make -n package' >/dev/null 2>&1; then
  step "make package" user '
    cd ~/korkit
    make package
    debs=(build/korkit_*_amd64.deb)
    test -f "${debs[0]}"
    dpkg-deb -f "${debs[0]}" Package Version Depends
  '
  step "apt-get install ./build/korkit_*.deb" root '
    cd /home/user/korkit
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y ./build/korkit_*.deb
  '
  # Nothing of the checkout may be needed any more.
  mv "$checkout" "$checkout.away"
  step "the installed programs from PATH" user '
    for tool in pairhost pairplay korview korsim korgif kordemo; do
      case "$(command -v "$tool")" in
        /usr/bin/*|/usr/local/bin/*) ;;
        *) echo "$tool is not on PATH" >&2; exit 1 ;;
      esac
      "$tool" --version
    done
    work=$(mktemp -d)
    cd "$work"
    kordemo game
    cd game
    pairhost .
    ls *.svr >/dev/null
    korsim KOR.HST | tail -n 3
    korgif KOR.HST 4 battle4.gif
    test -s battle4.gif
    echo "installed programs ran from PATH in $work/game"
  '
  mv "$checkout.away" "$checkout"
else
  say "the Makefile has no package target yet; the installed programs are not checked"
fi
