# Shared by the scripts: packages, the build, a private X display and Wine prefix.
# Source it; every function cleans up after itself through stop_session.

set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
BUILD_DIR_I686=${BUILD_DIR_I686:-$BUILD_DIR-i686}
BUILD_DIR_CLANG=${BUILD_DIR_CLANG:-$BUILD_DIR-clang}
# The private display's size, and the Wine desktop's on it.
SCREEN_SIZE=${SCREEN_SIZE:-1024x768}

PACKAGES=(clang clang-format mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 xvfb cmake ninja-build googletest
  imagemagick x11-apps xdotool fonts-wqy-microhei fonts-wine python3 python3-xlib python3-cryptography strace)

say() { printf '%s\n' "$*" >&2; }

# Installs what is missing, and only that (apt-get update only when something is).
install_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends \
    "${missing[@]}" >/dev/null
}

build() {
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake" >/dev/null
  fi
  cmake --build "$BUILD_DIR" "$@"
}

# The 32-bit build: built and checked, not run (no 32-bit Wine on these machines).
build_i686() {
  if [ ! -f "$BUILD_DIR_I686/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR_I686" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
      -DTESSAVO_HOST_BUILD_DIR="$BUILD_DIR" >/dev/null
  fi
  cmake --build "$BUILD_DIR_I686" "$@"
}

# The same tree built by clang (against mingw's headers and GCC's C++ library):
# what only one compiler accepts fails the build here.
build_clang() {
  if [ ! -f "$BUILD_DIR_CLANG/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR_CLANG" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/clang-mingw-x86_64.cmake" >/dev/null
  fi
  cmake --build "$BUILD_DIR_CLANG" "$@"
}

SESSION_DIR=""
XVFB_PID=""

stop_session() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  if [ -n "$SESSION_DIR" ] && [ -z "${KEEP_SESSION:-}" ]; then rm -rf "$SESSION_DIR"; fi
}

# A private Xvfb on a display it picks itself.
start_xvfb() {
  local displayfile="$SESSION_DIR/display"
  Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE}x24" -nolisten tcp 3>"$displayfile" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$displayfile" ] && break
    sleep 0.1
  done
  [ -s "$displayfile" ] || { say "Xvfb did not start"; return 1; }
  export DISPLAY=":$(cat "$displayfile")"
}

# A new Wine prefix with the settings our runs need: Wine draws its own desktop
# (captions without a window manager), Chinese renders, crashes do not open a dialog.
make_prefix() {
  export WINEPREFIX="$SESSION_DIR/prefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot -i >/dev/null 2>&1 </dev/null
  # Wine finds Marlett, which draws the caption buttons, only in the prefix's
  # own font folder; without it they show as the letters 0, 1 and r.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  cat >"$SESSION_DIR/settings.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="main"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"main"="$SCREEN_SIZE"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"MS Shell Dlg"="WenQuanYi Micro Hei"
"MS Shell Dlg 2"="WenQuanYi Micro Hei"
"Tahoma"="WenQuanYi Micro Hei"
"SimSun"="WenQuanYi Micro Hei"
REG
  wine reg import "$(winepath -w "$SESSION_DIR/settings.reg" 2>/dev/null)" >/dev/null 2>&1 </dev/null
  wineserver -w
  # One server for the whole run; warmed up so its helpers do not inherit our pipes.
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

start_session() {
  SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tessavo.XXXXXX")
  trap stop_session EXIT
  trap 'exit 130' INT TERM
}
