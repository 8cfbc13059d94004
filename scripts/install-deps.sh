#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: installs only what is missing. Runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-pdf-dev
  libsqlcipher-dev libssl-dev nlohmann-json3-dev libbenchmark-dev
  libsecret-1-dev dbus-daemon gnome-keyring
  fonts-material-design-icons-iconfont fonts-dejavu-core
)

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

if [ $need_backports -eq 1 ] && ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo 'deb http://deb.debian.org/debian bookworm-backports main' | "${sudo[@]}" tee /etc/apt/sources.list.d/bookworm-backports.list >/dev/null
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
if [ $need_backports -eq 1 ]; then
  "${sudo[@]}" apt-get install -y -qq -t bookworm-backports libsqlcipher-dev libsqlcipher1
fi
[ ${#missing[@]} -eq 0 ] || "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
