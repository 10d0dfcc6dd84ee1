#!/usr/bin/env bash
# Installs the Debian packages that building and running need, and with --test
# also those of the tests; does nothing when they are all there already.
set -euo pipefail

# What building and running the program need.
PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-gtk-platformtheme qt6-image-formats-plugins
  libsane-dev libsane1 sane-airscan
  libopenjp2-7-dev zlib1g-dev
  libcups2-dev # what CUPS answers to a finished print, which Qt does not pass on
  # MuPDF renders the PDF pages. Debian ships it as static libraries only
  # (libmupdf.a, libmupdf-third.a) and lists none of the libraries they need
  # to link: those come as their own development packages.
  libmupdf-dev libmujs-dev libgumbo-dev libjbig2dec0-dev libjpeg-dev libfreetype-dev
  fonts-wine fonts-dejavu-core
)
# What the tests, fuzzers and benchmarks need besides: a virtual display, clang's
# libFuzzer, the tools that write or read fixtures, and a CUPS scheduler with
# cups-pdf for a private print queue.
if [[ "${1:-}" == "--test" ]]; then
  PACKAGES+=(
    xvfb xauth
    clang libclang-rt-14-dev
    libbenchmark-dev poppler-utils imagemagick qpdf python3-psd-tools sane-utils
    libpoppler-qt6-dev # the tests read printed PDF files back with poppler
    libxcb1-dev # the window tests read back the hints the windows give the window manager
    mupdf-tools # the PDF benchmarks' yardstick, with pdftoppm
    cups printer-driver-cups-pdf
    libmypaint-dev # only the paint benchmark's yardstick
    libvips-dev # only the resample benchmark's yardstick
  )
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  SUDO=()
  if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing packages: ${missing[*]}" >&2
      echo "Installing them needs root: run this as root, or install sudo." >&2
      exit 1
    fi
    SUDO=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${SUDO[@]}" apt-get update -qq
  # Through env: sudo drops the caller's environment, and with it the frontend setting.
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
