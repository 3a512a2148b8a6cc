#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the library:
# compilers, CMake, GoogleTest, Google Benchmark, pkg-config, the codec,
# picture, DSP and SRTP libraries the stand-ins use, the clang fuzzer runtime
# ffprobe, which decodes the share example's H.264 in its test, and tshark,
# which reads a call's RTCP beside the project's own reader.
# Does nothing when everything is there; uses sudo only when not run as root.
set -euo pipefail

multiarch=$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
libdir=/usr/lib/$multiarch

need=()
want() { need+=("$@"); }
command -v cmake >/dev/null 2>&1 || want cmake
command -v make >/dev/null 2>&1 || want make
command -v g++ >/dev/null 2>&1 || want g++
command -v clang++ >/dev/null 2>&1 || want clang
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || want libclang-rt-dev
[ -f "$libdir/cmake/GTest/GTestConfig.cmake" ] || want libgtest-dev libgmock-dev
[ -f "$libdir/cmake/benchmark/benchmarkConfig.cmake" ] || want libbenchmark-dev
command -v pkg-config >/dev/null 2>&1 || want pkg-config
[ -f "$libdir/pkgconfig/opus.pc" ] || want libopus-dev
[ -f "$libdir/pkgconfig/openh264.pc" ] || want libopenh264-dev
[ -f "$libdir/pkgconfig/libpng.pc" ] || want libpng-dev
[ -f "$libdir/pkgconfig/libsrtp2.pc" ] || want libsrtp2-dev
[ -f "$libdir/pkgconfig/speexdsp.pc" ] || want libspeexdsp-dev
command -v ffprobe >/dev/null 2>&1 || want ffmpeg
command -v tshark >/dev/null 2>&1 || want tshark
# The include-loop walk and the checks of the docs' commands and code.
command -v python3 >/dev/null 2>&1 || want python3

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi
echo "setup: installing ${need[*]}"
if ! command -v apt-get >/dev/null 2>&1; then
  echo "setup: no apt-get here; install these Debian packages by hand: ${need[*]}" >&2
  exit 1
fi
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: not root and no sudo; install these Debian packages as root: ${need[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${need[@]}"
