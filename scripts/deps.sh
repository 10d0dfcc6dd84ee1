#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when
# they are all there already.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-gtk-platformtheme
  libsane-dev libsane1 sane-utils
  libopenjp2-7-dev zlib1g-dev
  # MuPDF renders the PDF pages. Debian ships it as static libraries only
  # (libmupdf.a, libmupdf-third.a) and lists none of the libraries they need
  # to link: those come as their own development packages.
  libmupdf-dev libmujs-dev libgumbo-dev libjbig2dec0-dev libjpeg-dev libfreetype-dev
  fonts-wine fonts-dejavu-core
  xvfb xauth
  clang libclang-rt-14-dev
)
if [[ "${1:-}" == "--test" ]]; then
  # poppler reads printed PDF files back in the tests; pdftoppm and mutool are
  # the benchmarks' yardsticks.
  PACKAGES+=(libbenchmark-dev imagemagick qpdf python3-psd-tools cups printer-driver-cups-pdf
    libpoppler-qt6-dev poppler-utils mupdf-tools)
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
