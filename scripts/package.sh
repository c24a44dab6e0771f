#!/usr/bin/env bash
# Makes the Debian package build/quorvel_<version>_<architecture>.deb: an
# optimised build (RelWithDebInfo, as build/, stripped when packed) in
# build-package/ with the self-updater switched off (the package manager
# updates an installed program), packed by CPack's DEB generator, which
# computes the dependencies with dpkg-shlibdeps.
# Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
mkdir -p build
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_UPDATER_ENDPOINT= \
  -DQUORVEL_UPDATER_PUBLIC_KEY= -DQUORVEL_DEV_SERVER=OFF -DQUORVEL_WINDOW=ON -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF \
  -DQUORVEL_PACKAGE_OUTPUT_DIR="$PWD/build" "$@" >/dev/null
cmake --build build-package
(cd build-package && cpack -G DEB >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
ls "build/quorvel_${version}_$(dpkg --print-architecture).deb"
