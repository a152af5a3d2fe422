#!/bin/sh
# The Makefile's configure steps: a failed configure heals at the next run, and a
# test dependency that is missing stops `make test` at once with one line naming its
# Debian package, and is found at the next configure once it is there.
# Usage: makefile_configure_test.sh MAKE SOURCE_DIR SCRATCH_DIR CXX
set -u
make=$1 source=$2 scratch=$3 compiler=$4
unset MAKEFLAGS MFLAGS MAKELEVEL
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
failures=0

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# run NAME [VAR=VALUE...] -- MAKE ARGUMENTS: the output goes to $scratch/NAME.log.
run() {
  log=$scratch/$1.log
  shift
  env "$@" >"$log" 2>&1
}

# A configure that failed (no compiler) leaves a cache but no build system; the next
# run configures again, from a fresh cache, with the compiler that is there now.
if run no-compiler CXX=/nonexistent "$make" -C "$source" BUILD="$scratch/healed" configure; then
  fail "configure with CXX=/nonexistent succeeded"
fi
[ -f "$scratch/healed/CMakeCache.txt" ] || fail "the failed configure left no cache to heal from"
if ! run healed CXX="$compiler" "$make" -C "$source" BUILD="$scratch/healed" configure; then
  cat "$scratch/healed.log"
  fail "configure after a failed one"
elif [ ! -f "$scratch/healed/Makefile" ] && [ ! -f "$scratch/healed/build.ninja" ]; then
  fail "configure after a failed one wrote no build system"
fi

# Each test dependency hidden in turn: package line, then found once it is back.
for dependency in GTest:libgtest-dev Vterm:libvterm-dev; do
  package=${dependency#*:} name=${dependency%%:*}
  dir=$scratch/without-$name
  if run "without-$name" CXX="$compiler" "$make" -C "$source" BUILD="$dir" \
      CMAKE_FLAGS=-DCMAKE_DISABLE_FIND_PACKAGE_$name=ON test; then
    fail "make test without $name succeeded"
  fi
  [ "$(grep -v '^-- ' "$scratch/without-$name.log" | grep -c "install $package")" = 1 ] ||
    fail "make test without $name does not name $package in one line"
  grep -q "install $package" "$dir/missing-for-tests.txt" || fail "$name is not recorded as missing"
  [ -f "$dir/tessary" ] && fail "make test without $name built the viewer before stopping"
  if ! run "with-$name" CXX="$compiler" "$make" -C "$source" BUILD="$dir" \
      CMAKE_FLAGS=-DCMAKE_DISABLE_FIND_PACKAGE_$name=OFF test-configure; then
    cat "$scratch/with-$name.log"
    fail "$name, back again, is not found by the next configure"
  fi
  [ -s "$dir/missing-for-tests.txt" ] && fail "$name is still recorded as missing"
done

[ "$failures" = 0 ] && rm -rf "$scratch"
exit "$failures"
