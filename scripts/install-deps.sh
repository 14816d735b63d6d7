#!/usr/bin/env bash
# Installs what building, running and testing Lumeno needs on Debian 12 and is
# missing: Debian packages first (apt-get as root, sudo otherwise), then the
# front end's npm packages from its lock file.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  g++ make cmake ninja-build pkg-config
  nlohmann-json3-dev libcurl4-openssl-dev libsecret-1-dev libarchive-dev libbrotli-dev
  # update packages are checked with libsodium
  libsodium-dev
  # tests: GoogleTest, a session bus with a secret store, TLS for stand-in servers
  libgtest-dev libgmock-dev dbus gnome-keyring openssl python3
  # tests: the TeX toolchain as users have it, and real language servers
  texlive-latex-base texlive-binaries texlive-latex-recommended texlive-bibtex-extra
  texlive-xetex biber efm-langserver chktex
  # tests: a compiled PDF's text is compared with the hand-run engine's
  poppler-utils
  # the TeX Live installer's download is checked with gpgv; tests make keys with gnupg
  gpgv gnupg
  # tests sign update packages with minisign
  minisign
  # the window: WebKitGTK; its end-to-end tests drive it with WebKitWebDriver on Xvfb
  libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb xauth dbus-x11 x11-utils
)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]')
if ((node_major < 20)); then
  echo "The front end needs Node.js 20 or later; this machine has $(node --version)." >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install.
if [ ! -f frontend/node_modules/.package-lock.json ] ||
   [ frontend/package-lock.json -nt frontend/node_modules/.package-lock.json ]; then
  (cd frontend && npm ci --no-audit --no-fund)
fi
