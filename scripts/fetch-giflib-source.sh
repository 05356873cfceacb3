#!/usr/bin/env bash
# Fetches giflib's C sources for the web build, which has no giflib of its
# own: Debian's source package of the very version of libgif-dev installed
# here, with Debian's patches applied, so that the page writes its GIFs with
# the same code as the native programs. apt fetches it from the deb-src
# counterparts of this machine's own apt sources (in a private apt state: the
# system's sources and lists are left as they are) and checks it against the
# archive's signed index.
#
#   scripts/fetch-giflib-source.sh DEST    unpacks the sources into DEST
#
# Needs apt and dpkg-source (dpkg-dev); runs as any user.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DEST" >&2; exit 2; }
dest=$1
version=$(dpkg-query -W -f='${Version}' libgif-dev 2>/dev/null) || {
  echo "$0: libgif-dev is not installed (scripts/install-deps.sh test installs it)" >&2
  exit 1
}
command -v dpkg-source >/dev/null || { echo "$0: dpkg-source is missing (install dpkg-dev)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/giflib-source.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The deb-src lines of the system's deb sources, one-line and deb822 alike.
list=$work/sources.list
: >"$list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$list"
fi
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$list"
done
parts=$work/sources.list.d
mkdir -p "$parts"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$parts/$(basename "$f")"
done

mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
apt=(apt-get -q -o Dir::Etc::SourceList="$list" -o Dir::Etc::SourceParts="$parts"
     -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o Debug::NoLocking=1
     -o APT::Sandbox::User="$(id -un)")
"${apt[@]}" update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }
(cd "$work" && "${apt[@]}" source --download-only "giflib=$version" >download.log 2>&1) || {
  cat "$work/download.log" >&2
  echo "$0: Debian's source package giflib $version could not be fetched" >&2
  exit 1
}
# apt checked the files against the signed index; unpack them with the patches.
rm -rf "$dest.new"
(cd "$work" && dpkg-source --no-check -x ./*.dsc "$dest.new" >/dev/null)
rm -rf "$dest"
mv "$dest.new" "$dest"
echo "$version" >"$dest/.korkit-version"
