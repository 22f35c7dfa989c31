#!/usr/bin/env bash
# The web tests (scripts/web.sh test): the unit tests built for the web, run under node.
#   test.sh BUILD_DIR [GTEST_FILTER]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
build="$1"
filter="${2:-*}"
cmake --build "$build" -j "${FLASHCARDS_WEB_JOBS:-$(nproc)}" --target web_unit_tests
cd "$build"
$WEB_NODE web_unit_tests.js --gtest_filter="$filter" --gtest_brief=1
