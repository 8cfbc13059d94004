#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: installs only what is missing. Runs as root or through sudo.
# Extra groups by name: "fuzz" (clang and libFuzzer), "windows" (the MinGW-w64
# cross compiler and the Windows SDK headers).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-pdf-dev
  libsqlcipher-dev libssl-dev nlohmann-json3-dev libbenchmark-dev
  libsecret-1-dev dbus-daemon gnome-keyring
  libpq-dev postgresql-15 postgresql-common
  fonts-material-design-icons-iconfont fonts-dejavu-core
)
for group in "$@"; do
  case "$group" in
    fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev) ;;
    *) echo "Unknown package group: $group" >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# SQLCipher 4 on Debian 12 comes from bookworm-backports.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
need_backports=0
if [ "$codename" = bookworm ]; then
  installed=$(dpkg-query -W -f='${Version}' libsqlcipher-dev 2>/dev/null || true)
  case "$installed" in 4.*) ;; *) need_backports=1 ;; esac
fi

[ ${#missing[@]} -eq 0 ] && [ $need_backports -eq 0 ] && exit 0

# The Debian mirror this machine already uses for its release: the first URI
# of an enabled "deb" source whose suite is exactly the codename, from one-line
# *.list files and deb822 *.sources files alike. Machines behind a local
# mirror or proxy keep using it.
debian_mirror() {
  local suite=$1 files=()
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && files+=("$f"); done
  if [ ${#files[@]} -gt 0 ]; then
    # deb [options] URI suite components...
    awk -v suite="$suite" '$1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) == suite) { print $i; exit }
      }' "${files[@]}" | head -n 1
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && enabled != "no" && uris != "") {
          split(uris, u, " "); print u[1]; found = 1
        }
        types = ""; uris = ""; suites = ""; enabled = ""
      }
      /^[ \t]*$/ { flush(); if (found) exit; next }
      /^#/ { next }
      { key = tolower($1); sub(/^[^:]*:[ \t]*/, ""); }
      key == "types:" { types = $0 } key == "uris:" { uris = $0 }
      key == "suites:" { suites = $0 } key == "enabled:" { enabled = tolower($0) }
      END { if (!found) flush() }' "$f"
  done | head -n 1
}

if [ $need_backports -eq 1 ] && ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  mirror=$(debian_mirror bookworm | head -n 1)
  if [ -z "$mirror" ]; then
    echo "No apt source for bookworm found; add bookworm-backports for your Debian mirror and run again." >&2
    exit 1
  fi
  echo "deb $mirror bookworm-backports main" | "${sudo[@]}" tee /etc/apt/sources.list.d/bookworm-backports.list >/dev/null
fi

export DEBIAN_FRONTEND=noninteractive
# On a fresh machine an automatic update may hold the package locks for a
# while: wait for it (up to ten minutes) instead of failing at once.
apt_get=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600)
"${apt_get[@]}" update -qq
if [ $need_backports -eq 1 ]; then
  "${apt_get[@]}" install -y -qq -t bookworm-backports libsqlcipher-dev libsqlcipher1
fi
[ ${#missing[@]} -eq 0 ] || "${apt_get[@]}" install -y -qq "${missing[@]}"
