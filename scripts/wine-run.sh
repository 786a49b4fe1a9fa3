#!/usr/bin/env bash
# Runs a Windows executable under Wine, headless, with a prefix of its own in the build tree.
set -euo pipefail
exe="$1"; shift
build_root="${KESTIN_WINE_ROOT:-$(cd "$(dirname "$exe")" && pwd)}"
export WINEPREFIX="${WINEPREFIX:-$build_root/.wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
wine_bin="$(command -v wine64 || true)"
[ -n "$wine_bin" ] || wine_bin=/usr/lib/wine/wine64
exec "$wine_bin" "$exe" "$@"
