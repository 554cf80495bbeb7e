#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the libretro core's
# part: the core and its .info file where Debian's RetroArch looks for them
# (lib/<multiarch>/libretro and share/libretro/info under the prefix), the
# .info naming what frontends list and offer it by, and only the libretro
# entry points leaving the core.
#   tests/libretro_install_check.sh BUILD_DIR
set -euo pipefail
build="$1"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
DESTDIR= cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "libretro install check: $*" >&2; exit 1; }
arch=$(${CC:-cc} -print-multiarch 2>/dev/null || true)
dir="lib${arch:+/$arch}/libretro"
cached=$(grep '^BRISCA_LIBRETRO_DIR:' "$build/CMakeCache.txt" | cut -d= -f2-)
# A build configured with its own folder is checked there.
[ "$cached" = "$dir" ] || dir="$cached"
core="$prefix/$dir/brisca_libretro.so"
info="$prefix/share/libretro/info/brisca_libretro.info"
[ -s "$core" ] || fail "$dir/brisca_libretro.so was not installed"
[ -s "$info" ] || fail "share/libretro/info/brisca_libretro.info was not installed"
nm -D --defined-only "$core" | grep -q ' T retro_run$' || fail "the core exports no retro_run"
# Only the libretro entry points leave the library: any other symbol, a
# "unique" one above all, would keep the frontend from unloading it.
others=$(nm -D --defined-only "$core" | awk 'NF == 3 && $3 !~ /^retro_/ {print $2, $3}')
[ -z "$others" ] || fail "the core exports more than the libretro entry points: $others"
for line in 'display_name = ".*Brisca' 'supported_extensions = "nes|nez"' 'supports_no_game = "false"' \
            'savestate = "true"' 'savestate_features = "deterministic"' 'license = "MIT"' \
            'database = "Nintendo - Nintendo Entertainment System' 'needs_fullpath = "false"' \
            'cheats = "true"' 'core_options = "true"' 'memory_descriptors = "true"'; do
  grep -q "^$line" "$info" || fail "the .info file lacks $line"
done
# A frontend can unload it: after dlclose it is gone from the process. (A
# sanitizer build's core loads only into a program with the sanitizer.)
readelf -d "$core" | grep -q 'NEEDED.*lib[at]san' && exit 0
/usr/bin/python3 - "$core" <<'PY' || fail "the core stays in the process after dlclose"
import ctypes, _ctypes, os, sys
path = os.path.realpath(sys.argv[1])
handle = ctypes.CDLL(path, mode=os.RTLD_NOW | os.RTLD_LOCAL)
_ctypes.dlclose(handle._handle)
sys.exit(1 if path in open("/proc/self/maps").read() else 0)
PY
