#!/usr/bin/env bash
# Configures and builds the program with GoogleTest and pkg-config hidden from CMake, as on a machine that has
# only CMake and a compiler: the tests are left out and the program is built.
set -euo pipefail
source_dir=$1 build_dir=$2
rm -rf "$build_dir"
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON >"$build_dir.log" 2>&1 || { cat "$build_dir.log"; exit 1; }
grep -q "Tests left out" "$build_dir.log" || { echo "the tests were configured without their packages"; exit 1; }
cmake --build "$build_dir" --target kestrel -j"$(nproc)" >>"$build_dir.log" 2>&1 || { cat "$build_dir.log"; exit 1; }
[ -x "$build_dir/kestrel" ] || { echo "no program built"; exit 1; }
rm -rf "$build_dir" "$build_dir.log"
