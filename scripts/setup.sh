#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and benchmarks with.
# Idempotent: packages already present are left alone; nothing is fetched from anywhere but apt.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  libpugixml-dev libcurl4-openssl-dev libarchive-dev libpng-dev libsndfile1-dev
  libglm-dev nlohmann-json3-dev libcli11-dev libcpp-httplib-dev zlib1g-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  nginx sox libsox-fmt-mp3 espeak-ng lame vorbis-tools zip unzip p7zip-full libarchive-tools
  imagemagick valgrind strace curl python3 ca-certificates time
  libdeflate-dev
  libharfbuzz-dev libfreetype-dev libfribidi-dev libfontconfig-dev libunibreak-dev libicu-dev
  fonts-noto-core fonts-noto-cjk tesseract-ocr
  libsdl2-dev xvfb xdotool x11-utils evilwm ffmpeg
  libopencv-videoio-dev libopencv-imgcodecs-dev libopencv-imgproc-dev libopencv-features2d-dev
  libopencv-calib3d-dev libopencv-video-dev
  clang-format poppler-utils
  libtinygltf-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "setup: installing ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
