#!/usr/bin/env bash
# Installs the Debian packages a task needs, but only those that are missing,
# so a ready machine is left untouched.
#   scripts/deps.sh [GROUP...]
# Building and running are always covered; each group adds what its task needs
# beyond that:
#   test          the test suite (headless, on Qt's offscreen platform)
#   fuzz          the dispatch fuzzer (fuzz/run.sh)
#   package       the Debian package (scripts/package.sh)
#   package-test  installing and checking that package (scripts/package-test.sh)
#   screenshots   the README's pictures (scripts/screenshots.sh)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The windows' typefaces, one package a line, with a comment after it.
mapfile -t fonts < <(sed 's/#.*//' "$here/font-packages.txt" | awk 'NF { print $1 }')

run=(
  build-essential cmake
  qt6-base-dev          # Widgets, Network, D-Bus, Test, the offscreen and xcb platform plugins
  zlib1g-dev            # zlib, to inflate a received board with a bound
  libssl-dev            # OpenSSL's libcrypto, for the private rooms' scrypt
  qt6-wayland           # the Wayland platform plugin, for a desktop without X
  "${fonts[@]}"         # scripts/font-packages.txt
  fontconfig
  qt6-l10n-tools        # lupdate and lrelease, which make the language catalogues
  qt6-tools-dev         # CMake's side of them (Qt6LinguistTools)
  qt6-translations-l10n # Qt's own texts (standard buttons, file dialogs) in the user's language
)
# The tests and the sanitizer builds need little beyond building: gcc brings
# its sanitizer runtimes, and the tests run without a display.
test=(
  iproute2              # ip and tc, for the tests' own network namespaces, virtual Ethernet pair and its shaping
  nftables              # nft, to make one connection across that pair silent
  dbus-daemon           # dbus-run-session, a private session bus for the notification test
)
fuzz=(
  clang libclang-rt-dev # clang++ and its sanitizer and libFuzzer runtimes
  llvm                  # llvm-symbolizer, so the sanitizers' reports name functions and lines
)
package=(
  dpkg-dev              # dpkg-shlibdeps, for the package's dependencies
  file                  # CPack's dependency computation reads the binaries with it
)
package_test=(
  libcap2-bin           # getcap, to check the capability the package grants
  desktop-file-utils appstream   # check the desktop entry and the metainfo file
  xvfb xauth            # a virtual display to start the installed program on
  x11-utils             # xwininfo, to see its window
  procps                # ps, to see whom it runs as
  weston xdotool        # a Wayland desktop nested in the virtual display, and clicks on it
  lintian               # Debian's own checks of the package
)
screenshots=(
  pngquant optipng      # shrink the README's screenshots
)

# Installed without the packages they merely recommend, which nothing here
# needs (for the program alone: a GTK theme, OpenGL headers, Python, about
# 240 MB). The package test keeps them: Weston draws with Mesa's drivers, which
# it only recommends.
lean=("${run[@]}")
full=()
for group in "$@"; do
  case $group in
    test) lean+=("${test[@]}") ;;
    fuzz) lean+=("${fuzz[@]}") ;;
    package) lean+=("${package[@]}") ;;
    package-test) lean+=("${package[@]}"); full+=("${package_test[@]}") ;;
    screenshots) lean+=("${screenshots[@]}") ;;
    *) echo "deps.sh: unknown group '$group' (test, fuzz, package, package-test, screenshots)" >&2
       exit 2 ;;
  esac
done

# The packages of the list that are not installed yet.
missing_of() {
  local package status
  for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || echo "$package"
  done
}
mapfile -t missing_lean < <(missing_of "${lean[@]}")
mapfile -t missing_full < <(missing_of "${full[@]}")
missing=("${missing_lean[@]}" "${missing_full[@]}")
(( ${#missing[@]} == 0 )) && exit 0

if (( $(id -u) == 0 )); then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "These packages are missing: ${missing[*]}. Install them as root (apt-get install ${missing[*]}), or install sudo and run this again." >&2
  exit 1
fi

echo "Installing ${missing[*]}"
"${as_root[@]}" apt-get update
if (( ${#missing_lean[@]} > 0 )); then
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing_lean[@]}"
fi
if (( ${#missing_full[@]} > 0 )); then
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing_full[@]}"
fi
