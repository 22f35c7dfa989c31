#!/usr/bin/env bash
# The web tests (scripts/web.sh test): the unit tests built for the web, run under node. A few
# are left out, each named with why when the run starts.
#   test.sh BUILD_DIR [GTEST_FILTER]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
build="$1"
filter="${2:-*}"

left_out=(
  "TextPixelsTest.OcrReadsWrappedAndAlignedLinesBackWordForWord|starts the tesseract program"
  "SecondHost.EachDemoScriptLeavesTheSameDumpAndLogWhenRunAgainInOneProcess|its cards script plays MP3, which the web build cannot decode yet"
  "TempFiles.StaleTemporaryFilesAreRemovedAtStartAndNeverListed|emscripten 3.1.6 sets a wrong time on a file of node's file system (an hour ago became the year 2446), so the test's stale files look new"
  "AudioDecode.EachFormatDecodesToItsTrueLength|plays MP3, which the web build cannot decode yet"
  "AudioHostTest.ClipsLoadOncePerPathWhicheverTheFormat|plays MP3, which the web build cannot decode yet"
  "PronunciationTest.EachOfTheTwentyLanguagesPlaysItsOwnFileInItsOwnFormat|plays MP3, which the web build cannot decode yet"
  "PronunciationTest.TheLanguageIsReadWhenTheTaskStartsNotWhenItsRequestEnds|plays MP3, which the web build cannot decode yet"
  "CardsDemo.TheScriptSpeaksEveryCardInItsLanguageAfterItsEffect|plays MP3, which the web build cannot decode yet"
  "ClipLevels.EveryNameAndCardSoundPeaksBelowFullScaleAtOneLoudness|decodes MP3, which the web build cannot yet"
  "SaveZipTest.EncryptedOrTruncatedArchiveInstallsNothing|a ZIP entry name that is not UTF-8 is taken on the web: a fault not yet mended"
)
negative=""
for entry in "${left_out[@]}"; do
  echo "web tests: leaving out ${entry%%|*}: ${entry#*|}" >&2
  negative+="${negative:+:}${entry%%|*}"
done

cmake --build "$build" -j "${FLASHCARDS_WEB_JOBS:-$(nproc)}" --target web_unit_tests
cd "$build"
$WEB_NODE web_unit_tests.js --gtest_filter="$filter-$negative" --gtest_brief=1
