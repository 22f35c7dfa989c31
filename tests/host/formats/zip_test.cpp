// The ZIP reader over archives made at test time by the tools people make packs with.
#include "platform/zip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fc::ZipReader;
using Bytes = std::vector<std::uint8_t>;

// Returns the file's bytes, or an empty list if it cannot be opened.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Creates the folders on the way. The stream is a temporary that closes at the end of the
// statement, so the file is complete before a tool reads it.
void WriteAll(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs a command and returns what it prints. A non-zero exit status, as from a tool that is not
// installed, is recorded as a failure while the text read so far is still returned.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

// A failure here ends only this function, not the test that called it, so Make still returns its
// path.
void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

struct Entry {
  std::string name;
  ZipReader::EntryType type;
  Bytes data;
};

// Everything a reader yields, read the way the installer does: 2048 bytes at a time.
struct Reading {
  std::vector<Entry> entries;
  // Starts as Error, so a Reading that was never filled in does not look like a finished one.
  ZipReader::Next last = ZipReader::Next::Error;
  bool readFailed = false;
  std::string error;
};

Reading ReadArchive(const Bytes& archive) {
  Reading r;
  ZipReader zip(archive);
  // Goes through the entries in order, draining each before asking for the next. A positive count
  // from read is data, 0 is the entry's end and a negative one a failure.
  while ((r.last = zip.next()) == ZipReader::Next::Entry) {
    Entry e{zip.name(), zip.type(), {}};
    std::uint8_t buf[2048];
    std::ptrdiff_t got;
    while ((got = zip.read(buf, sizeof buf)) > 0) e.data.insert(e.data.end(), buf, buf + got);
    // Stored before the failure check, so an entry whose data breaks off is still listed by name
    // with the bytes that came out.
    r.entries.push_back(std::move(e));
    if (got < 0) {
      r.readFailed = true;
      break;
    }
  }
  // Taken before next is called again below, so it is the message of the first failure.
  r.error = zip.error();
  if (r.last == ZipReader::Next::Error || r.readFailed) {
    EXPECT_EQ(zip.next(), ZipReader::Next::Error) << "errors stick";
  }
  return r;
}

class ZipReaderTest : public testing::Test {
 protected:
  // Runs once for all the tests of the fixture, which share the one tree. A test that adds to the
  // tree has to take its file away again, or later archives would contain it.
  static void SetUpTestSuite() {
    // mkdtemp writes the name it chose back into its argument, so this has to be an array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/zip_test_XXXXXX";
    dir_ = mkdtemp(pattern);
    tree_ = dir_ / "tree";
    std::mt19937 random(7);
    // One file hardly compresses and the other does so well; with the 3000-byte and the empty file
    // they cover quite different sizes. The seed is fixed, so the contents repeat from run to run.
    Bytes noise(100000), speech(300000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    // Repeats an 11-byte phrase and shifts its letters by 0, 1 or 2, changing every 5000 bytes.
    // The first 5000 bytes are the plain phrase, which the damage test below searches for.
    for (std::size_t i = 0; i < speech.size(); ++i)
      speech[i] = static_cast<std::uint8_t>("hello card "[i % 11] + (i / 5000) % 3);
    WriteAll(tree_ / "zhongwen01/猫/猫02.ogg", noise);
    WriteAll(tree_ / "zhongwen01/狗/狗02.ogg", Bytes(noise.begin(), noise.begin() + 3000));
    WriteAll(tree_ / "deyu/big.wav", speech);
    WriteAll(tree_ / "deyu/empty.mp3", {});
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Runs an archiving command inside the tree and returns the archive's path, which replaces OUT
  // in the command. The brackets send only the tools' chatter to /dev/null; a redirection inside
  // them, such as cat > OUT, still reaches the archive.
  static fs::path Make(const std::string& name, const std::string& command) {
    fs::path out = dir_ / name;
    std::string cmd = "cd '" + tree_.string() + "' && (" + command + ") >/dev/null";
    for (std::size_t at; (at = cmd.find("OUT")) != std::string::npos;) cmd.replace(at, 3, "'" + out.string() + "'");
    Shell(cmd);
    return out;
  }

  // Entry names in archive order, as Info-ZIP's own lister reads them.
  static std::vector<std::string> Listing(const fs::path& archive) {
    // The locale is set for this command so that unzip prints the Chinese names as UTF-8, which is
    // what the reader's names are compared with.
    std::istringstream lines(Output("LC_ALL=C.UTF-8 unzip -Z1 '" + archive.string() + "'"));
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    return names;
  }

  static inline fs::path dir_, tree_;
};

TEST_F(ZipReaderTest, ReadsArchivesOfRealToolsInArchiveOrder) {
  // Adds only files, in sorted order, and cuts the leading "./" from each path, giving an archive
  // whose folders are known only from the names.
  const std::string pythonFilesOnly =
      "python3 -c \"import os,zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
      "for d,_,fs in sorted(os.walk('.')):\n  for f in sorted(fs): z.write(os.path.join(d,f)[2:])\" OUT";
  struct Case {
    const char* tool;
    std::string command;
  };
  // The order counts: the check of the number of entries picks out index 1, and the last check
  // opens tool4.zip, the piped one.
  const std::vector<Case> cases = {
      {"Info-ZIP zip -r", "zip -qr OUT ."},
      {"python zipfile, no folder entries", pythonFilesOnly},
      {"bsdtar", "bsdtar --format zip -cf OUT deyu zhongwen01"},
      {"7z", "7z a -tzip OUT deyu zhongwen01"},
      {"zip streaming to a pipe", "zip -qr - . | cat > OUT"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].tool);
    fs::path archive = Make("tool" + std::to_string(i) + ".zip", cases[i].command);
    Reading r = ReadArchive(ReadAll(archive));
    EXPECT_EQ(r.last, ZipReader::Next::End);
    EXPECT_EQ(r.error, "");
    std::vector<std::string> names;
    for (const Entry& e : r.entries) {
      names.push_back(e.name);
      bool folder = e.name.ends_with('/');
      EXPECT_EQ(e.type, folder ? ZipReader::EntryType::Folder : ZipReader::EntryType::File) << e.name;
      // A folder must yield no data, a file the same bytes as the one in the tree.
      EXPECT_EQ(e.data, folder ? Bytes{} : ReadAll(tree_ / e.name)) << e.name;
    }
    EXPECT_EQ(names, Listing(archive));
    // The tree holds four files and four folders (deyu, zhongwen01 and the two inside it). The
    // Python archive has the files alone.
    EXPECT_EQ(names.size(), i == 1 ? 4u : 8u);
  }
  // The streamed archive is the one whose sizes follow the data (in data descriptors).
  EXPECT_NE(Output("unzip -Zv '" + (dir_ / "tool4.zip").string() + "'")
                .find("extended local header:                          yes"),
            std::string::npos);
}

TEST_F(ZipReaderTest, SymbolicLinkEntryIsNeitherFileNorFolder) {
  fs::create_symlink("../deyu/big.wav", tree_ / "zhongwen01/link.wav");
  // With -y zip stores the link itself; without it the archive would hold a copy of the file it
  // points to.
  fs::path archive = Make("links.zip", "zip -qry OUT zhongwen01/link.wav deyu/empty.mp3");
  // Removed straight after packing because the tree is shared with the other tests.
  fs::remove(tree_ / "zhongwen01/link.wav");
  Reading r = ReadArchive(ReadAll(archive));
  ASSERT_EQ(r.last, ZipReader::Next::End) << r.error;
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].name, "zhongwen01/link.wav");
  EXPECT_EQ(r.entries[0].type, ZipReader::EntryType::Other);
  EXPECT_EQ(r.entries[1].type, ZipReader::EntryType::File);
}

// Names come out in UTF-8 whatever the process's locale, which reading leaves as it was: other
// threads read it as they run, and a window's title changes its type with it.
TEST_F(ZipReaderTest, NamesAreUtf8AndTheProcesssLocaleStaysAsItWas) {
  // Copied into a string, since a later setlocale call may overwrite the text the pointer leads
  // to.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  Reading r = ReadArchive(ReadAll(Make("names.zip", "zip -qr OUT zhongwen01")));
  ASSERT_EQ(r.last, ZipReader::Next::End) << r.error;
  std::vector<std::string> names;
  for (const Entry& e : r.entries) names.push_back(e.name);
  EXPECT_NE(std::find(names.begin(), names.end(), "zhongwen01/猫/猫02.ogg"), names.end());
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

TEST_F(ZipReaderTest, ArchiveWithoutEntriesEndsAtOnce) {
  // Such an archive is just the 22-byte end record. It is a valid ZIP and must end without an
  // error, unlike the input of no bytes at all further down.
  fs::path archive =
      Make("empty.zip", "python3 -c \"import zipfile,sys; zipfile.ZipFile(sys.argv[1],'w').close()\" OUT");
  Reading r = ReadArchive(ReadAll(archive));
  EXPECT_EQ(r.last, ZipReader::Next::End);
  EXPECT_TRUE(r.entries.empty());
  EXPECT_EQ(r.error, "");
}

// Damage that a reader must report, never read past as if the archive were whole.
TEST_F(ZipReaderTest, ReportsWhatStopsTheReadingWithTheLibrarysText) {
  Bytes whole = ReadAll(Make("whole.zip", "zip -qr OUT zhongwen01/猫/猫02.ogg"));
  Bytes flipped = whole;
  // The file inside is 100000 bytes that hardly compress, so a third of the way in lies well
  // within its data. The header in front stays whole, and the entry is found and named before its
  // data fails.
  for (std::size_t i = whole.size() / 3; i < whole.size() / 3 + 64; ++i) flipped[i] ^= 0x5a;
  const std::string big = "deyu/big.wav", noise = "zhongwen01/猫/猫02.ogg";
  // With failingEntry set, the entry must be found and read must then fail; without it, next
  // itself must fail before giving any entry. The text is looked for anywhere in the error
  // message.
  struct Case {
    const char* what;
    Bytes archive;
    std::string failingEntry;
    std::string text;
  };
  // A ZIP's directory stands at its end, so the truncated archive, cut at half its length, has
  // lost it.
  const std::vector<Case> cases = {
      {"password", ReadAll(Make("secret.zip", "zip -qr -P secret OUT deyu/big.wav")), big,
       "Passphrase required for this entry"},
      {"Deflate64", ReadAll(Make("d64.zip", "7z a -tzip -mm=Deflate64 OUT deyu/big.wav")), big,
       "Unsupported ZIP compression method"},
      {"damaged data", flipped, noise, ""},
      {"truncated", Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)), "", ""},
      {"a tar archive", ReadAll(Make("pack.tar", "bsdtar -cf OUT deyu")), "", ""},
      {"no bytes", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reading r = ReadArchive(c.archive);
    EXPECT_NE(r.error, "");
    EXPECT_NE(r.error.find(c.text), std::string::npos) << r.error;
    if (!c.failingEntry.empty()) {
      EXPECT_TRUE(r.readFailed);
      // The loops below would mean little with another count, and entries[0] must exist before it
      // is looked at.
      ASSERT_EQ(r.entries.size(), 1u);
      EXPECT_EQ(r.entries[0].name, c.failingEntry) << "the failing entry stays named";
    } else {
      EXPECT_EQ(r.last, ZipReader::Next::Error);
      EXPECT_TRUE(r.entries.empty());
    }
  }
}

}  // namespace

namespace {

// Every file entry read whole where the reader can: the data, and how many were read whole.
std::pair<std::vector<Entry>, int> ReadWhole(const Bytes& archive, std::string& error) {
  std::vector<Entry> entries;
  int whole = 0;
  ZipReader zip(archive);
  // Kept outside the loop so that its memory can serve one entry after another; the data is copied
  // into the entry before the next call is handed the same buffer.
  std::vector<std::uint8_t> scratch;
  while (zip.next() == ZipReader::Next::Entry) {
    if (zip.type() != ZipReader::EntryType::File) continue;
    Entry e{zip.name(), zip.type(), {}};
    // Three outcomes: the entry comes whole (up to 1 MiB), the reader has failed and the walk ends
    // without listing the entry, or it merely declines and the entry is read in pieces instead.
    // Only the first adds to the count.
    if (auto data = zip.readWhole(scratch, 1 << 20)) {
      ++whole;
      e.data.assign(data->begin(), data->end());
    } else if (zip.failed()) {
      break;
    } else {
      std::uint8_t buf[4096];
      for (std::ptrdiff_t got; (got = zip.read(buf, sizeof buf)) > 0;) e.data.insert(e.data.end(), buf, buf + got);
    }
    entries.push_back(std::move(e));
  }
  error = zip.error();
  return {entries, whole};
}

}  // namespace

TEST_F(ZipReaderTest, EntriesReadWholeMatchTheirFilesAndDamagedOnesFail) {
  struct Case {
    const char* tool;
    std::string command;
  };
  // Index 1, the stored archive, is opened again below as whole1.zip, so the order matters.
  const std::vector<Case> cases = {
      {"Info-ZIP, deflated", "zip -qr OUT deyu zhongwen01"},
      {"Info-ZIP, stored", "zip -0 -qr OUT deyu zhongwen01"},
      {"bsdtar", "bsdtar --format zip -cf OUT deyu zhongwen01"},
      {"zip streaming to a pipe", "zip -qr - deyu zhongwen01 | cat > OUT"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].tool);
    const Bytes archive = ReadAll(Make("whole" + std::to_string(i) + ".zip", cases[i].command));
    std::string error;
    auto [entries, whole] = ReadWhole(archive, error);
    EXPECT_EQ(error, "");
    // Folder entries are skipped in ReadWhole, which leaves the tree's four files.
    ASSERT_EQ(entries.size(), 4u);
    for (const Entry& e : entries) EXPECT_EQ(e.data, ReadAll(tree_ / e.name)) << e.name;
    EXPECT_EQ(whole, 4) << "every entry of at most 1 MiB is read whole";
    ZipReader sizes(archive);
    // The sizes before compression added up; the empty file adds nothing.
    EXPECT_EQ(sizes.declaredTotal(), 100000u + 3000u + 300000u);
  }
  // A byte changed inside a stored entry: the CRC-32 tells.
  Bytes damaged = ReadAll(dir_ / "whole1.zip");
  // Stored data lies in the archive as it is, so the phrase can be found directly. A position 5000
  // bytes further on is still inside the 300000-byte file, and flipping one bit there leaves all
  // sizes unchanged, so only the checksum can give it away.
  const std::string marker = "hello card";
  auto at = std::search(damaged.begin(), damaged.end(), marker.begin(), marker.end());
  ASSERT_NE(at, damaged.end());
  *(at + 5000) ^= 1;
  std::string error;
  ReadWhole(damaged, error);
  EXPECT_EQ(error, "damaged ZIP entry data (it does not match its CRC-32 or declared size)");
}
