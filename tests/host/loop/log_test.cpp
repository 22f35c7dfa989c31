// The developer log and the quoting of outside text: what a line says of a huge or binary
// input, and what the host keeps of a long run's lines.
#include <gtest/gtest.h>

#include <string>

#include "host/loop/log.h"
#include "host/scenes/scene_file.h"
#include "platform/quote.h"
#include "support/test_host.h"

namespace fc {
namespace {

TEST(QuoteTest, OutsideTextIsCutToTwoHundredCharactersWithControlAndStrayBytesEscaped) {
  struct Case {
    std::string text, quoted;
  };
  // The limit counts characters of the input, not of the output: 300 bytes of \x01 keep 200, which
  // grow to 800 characters once escaped, and 100 are told as left out. In the last case 150 + 100
  // letters and a three-byte character make 253 bytes, so 53 remain after the cut.
  const Case cases[] = {
      {"plain text, 中文", "plain text, 中文"},
      {"two\nlines\r\tand a bell\a", "two\\nlines\\r\\tand a bell\\x07"},
      {"caf\xE9 \xFF\xFE \xC0\x80 \xED\xA0\x80",
       "caf\\xe9 \\xff\\xfe \\xc0\\x80 \\xed\\xa0\\x80"},  // latin-1, junk, overlong, surrogate
      {std::string(10'000'000, 'x'), std::string(200, 'x') + "... (9999800 more bytes)"},
      {std::string(300, '\x01'),
       [] {
         std::string s;
         for (int i = 0; i < 200; ++i) s += "\\x01";
         return s;
       }() +
           "... (100 more bytes)"},
      {std::string(150, 'a') + std::string(100, 'b') + "中",
       std::string(150, 'a') + std::string(50, 'b') + "... (53 more bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Quote(c.text), c.quoted) << c.text.substr(0, 40);
}

TEST(LogTest, TheHostKeepsTheLatestLinesAndTheCountsWhileTheFileGetsEveryLineCutAndEscaped) {
  testing::TempDir dir;
  {
    host::Log log([] { return std::uint64_t{7}; }, false, dir / "log.txt");
    const std::size_t written = host::Log::kKeptLines + 5;
    for (std::size_t i = 0; i < written; ++i) log.info("line " + std::to_string(i));
    log.error(std::string(10'000'000, 'y'));
    // The kept line holds these bytes raw, newline included; only the file's copy is escaped, so
    // that one entry stays one line there.
    log.info("junk \x01\xff\n");
    EXPECT_EQ(log.lineCount(), written + 2);
    EXPECT_EQ(log.errorCount(), 1u);
    ASSERT_EQ(log.lines().size(), host::Log::kKeptLines);
    EXPECT_EQ(log.firstKept(), written + 2 - host::Log::kKeptLines);
    EXPECT_EQ(log.lines().front().text, "line 7");
    EXPECT_EQ(log.lines()[log.lines().size() - 2].text, std::string(1000, 'y') + "... (9999000 more bytes)");
    EXPECT_EQ(log.lines().back().text, "junk \x01\xff\n");
  }
  // Read only after the block above has destroyed the log.
  const std::string file = host::ReadTextFile(dir / "log.txt");
  EXPECT_EQ(file.rfind("7\tinfo\tline 0\n", 0), 0u);
  EXPECT_NE(file.find("7\terror\t" + std::string(1000, 'y') + "... (9999000 more bytes)\n"), std::string::npos);
  EXPECT_TRUE(file.ends_with("7\tinfo\tjunk \\x01\\xff\\n\n"));
  // The error alone would take ten million bytes if it were written whole.
  EXPECT_LT(file.size(), 40'000u);
}

}  // namespace
}  // namespace fc
