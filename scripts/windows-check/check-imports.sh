#!/usr/bin/env bash
# Checks that the Windows implementations call only functions of the system
# libraries the Windows build links (crypt32, advapi32 and kernel32, which
# every program gets), and free what those functions hand out.
# Usage: check-imports.sh OBJECT_FOLDER
set -euo pipefail
build=${1:?build folder}
libraries=/usr/x86_64-w64-mingw32/lib
nm=x86_64-w64-mingw32-nm

exported=$(for library in crypt32 advapi32 kernel32; do
  "$nm" --defined-only "$libraries/lib$library.a" 2>/dev/null | awk '$3 ~ /^__imp_/ { print substr($3, 7) }'
done | sort -u)

failed=0
objects=$(find "$build" -name '*_windows.obj' | sort)
[ -n "$objects" ] || { echo "no Windows objects under $build" >&2; exit 1; }
for object in $objects; do
  # System functions are imported by C name; Qt's come mangled or as qt_*.
  imports=$("$nm" -u "$object" | awk '$2 ~ /^__imp_/ { print substr($2, 7) }' | grep -v -e '^_Z' -e '^qt_' | sort -u || true)
  for function in $imports; do
    if ! grep -qx "$function" <<<"$exported"; then
      echo "$(basename "$object"): $function is not in crypt32, advapi32 or kernel32" >&2
      failed=1
    fi
  done
  needs_free() { grep -qx "$1" <<<"$imports" && ! grep -qx "$2" <<<"$imports"; }
  for pair in CryptProtectData:LocalFree CryptUnprotectData:LocalFree CredReadW:CredFree; do
    if needs_free "${pair%%:*}" "${pair##*:}"; then
      echo "$(basename "$object"): calls ${pair%%:*} but never ${pair##*:}" >&2
      failed=1
    fi
  done
  echo "$(basename "$object" .obj): ${imports//$'\n'/ }"
done
exit $failed
