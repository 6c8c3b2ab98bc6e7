#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the viewer need; only what is missing.
set -euo pipefail
PKGS=(
  g++ cmake ninja-build ccache make pkg-config
  qt6-base-dev libgl-dev libx11-dev
  libtinyxml2-dev libb64-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl1 libgles1 libgles2 libegl-mesa0 libgl1-mesa-dri libegl-dev libgles-dev
  xvfb xauth x11-utils openbox python3
  clang libclang-rt-14-dev
  libsquish-dev etc1tool libxml2-utils zlib1g-dev
  glslang-tools glslang-dev
  libeigen3-dev
)
missing=()
for p in "${PKGS[@]}"; do
  # dpkg -s also knows removed packages whose configuration files remain: check the status.
  dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing: ${missing[*]}"
# Another package manager (an unattended upgrade, a second install) may hold the package
# database's or the package lists' lock: wait for it, saying so, rather than fail at once. apt
# waits for the dpkg lock itself; the lists lock of `apt-get update` it does not wait for.
LOCK_WAIT=${XQFT_APT_LOCK_WAIT:-900}
apt_waiting() {
  local deadline=$((SECONDS + LOCK_WAIT)) log said="" rc
  log=$(mktemp)
  while :; do
    set +e
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$LOCK_WAIT" "$@" 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    set -e
    if [ "$rc" -ne 0 ] && grep -q "Could not get lock" "$log" && [ "$SECONDS" -lt "$deadline" ]; then
      [ -z "$said" ] && echo "another package manager holds a lock: waiting up to ${LOCK_WAIT} s for it"
      said=1
      sleep "${XQFT_APT_LOCK_SLEEP:-5}"
      continue
    fi
    rm -f "$log"
    return "$rc"
  done
}
apt_waiting update -qq
apt_waiting install -y -qq --no-install-recommends "${missing[@]}"
