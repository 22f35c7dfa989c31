#!/usr/bin/env bash
# The web tests (scripts/web.sh test): the unit tests built for the web, run under node. Those
# the web build cannot run are left out, each named with why when the run starts.
#   test.sh BUILD_DIR [GTEST_FILTER]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
build="$1"
filter="${2:-*}"

left_out=(
  "TextPixelsTest.OcrReadsWrappedAndAlignedLinesBackWordForWord|starts the tesseract program"
)
negative=""
for entry in "${left_out[@]}"; do
  echo "web tests: leaving out ${entry%%|*}: ${entry#*|}" >&2
  negative+="${negative:+:}${entry%%|*}"
done

cmake --build "$build" -j "${FLASHCARDS_WEB_JOBS:-$(nproc)}" --target web_unit_tests
cd "$build"
$WEB_NODE web_unit_tests.js --gtest_filter="$filter-$negative" --gtest_brief=1
