# Sourced by the benchmark scripts: Debian packages they read or run, pinned
# to a version, downloaded and unpacked under build/ (never installed).

# The directory that package=version ($1) is unpacked into, under the folder
# $2; downloads and unpacks it the first time.
debian_unpacked() {
  local pinned=$1 dir="$2/${1/=/_}"
  if [[ ! -d $dir ]]; then
    local download
    download=$(mktemp -d)
    if ! (cd "$download" && apt-get download -qq "$pinned" 2>/dev/null); then
      apt-get update -qq
      (cd "$download" && apt-get download -qq "$pinned")
    fi
    mkdir -p "$dir.partial"
    dpkg-deb -x "$download"/*.deb "$dir.partial"
    rm -rf "$download"
    mv "$dir.partial" "$dir"
  fi
  echo "$dir"
}
