# Sourced by the scripts in tools/: installs the Debian packages a build
# needs when one is missing (as root; otherwise it says what to install).
ensure_packages() {
  local script=$1
  shift
  local missing=()
  command -v g++ >/dev/null || missing+=(g++)
  command -v cmake >/dev/null || missing+=(cmake)
  command -v make >/dev/null || missing+=(make)
  [[ -e /usr/include/gtest/gtest.h ]] || missing+=(libgtest-dev)
  missing+=("$@")
  if ((${#missing[@]} == 0)); then return; fi
  if [[ $(id -u) -ne 0 ]]; then
    echo "$script: missing packages ${missing[*]}; run as root to install them" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
