#!/bin/sh
# Every suite of an end-to-end test file is named after the file: the cases of
# viewer_input_e2e_test.cpp are ViewerInput...E2ETest, so that a failing ctest name
# leads to its file.
# Usage: e2e_suite_names_test.sh E2E_TEST_DIR
set -u
failures=0
checked=0
for file in $(find "$1" -name '*_e2e_test.cpp' | sort); do
  stem=$(basename "$file" _e2e_test.cpp)
  prefix=$(printf '%s\n' "$stem" | sed -E 's/(^|_)([a-z0-9])/\U\2/g')
  suites=$(tr '\n' ' ' <"$file" | grep -oE '\bTEST(_F|_P)? *\( *[A-Za-z0-9_]+' | sed -E 's/.*\( *//' | sort -u)
  for suite in $suites; do
    checked=$((checked + 1))
    case $suite in
      "$prefix"*E2ETest) ;;
      *)
        echo "FAILED: $file: suite $suite is not named $prefix...E2ETest"
        failures=$((failures + 1))
        ;;
    esac
  done
done
# A wrong folder finds nothing to check: that is no pass.
if [ "$checked" -eq 0 ]; then
  echo "FAILED: no end-to-end suite found under $1"
  exit 1
fi
[ "$failures" -eq 0 ]
