// The pack builder (pack_builder.h): stands in for the content authors' packing step. Writes with
// libarchive's ZIP writer; entries carry the files' modification times and modes 0644 and 0755.
// Limits: regular files and folders only; names are written as UTF-8. Depends on libarchive.
#include "packtools/pack_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "host/formats/utf8_names.h"

namespace fc::host {

namespace fs = std::filesystem;

namespace {

// Ogg and MP3 audio is compressed already, so deflating it again would cost time for almost no
// gain. The extension is compared in lower case, so ".MP3" counts too.
bool compressedAlready(const fs::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ogg" || ext == ".mp3";
}

// A SOURCE_DATE_EPOCH in the environment (seconds since 1970) caps every entry's time, as
// reproducible builds do, so a pack built from a fresh checkout has the same bytes every time.
std::optional<std::time_t> sourceDateEpoch() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const long long seconds = std::strtoll(text, &end, 10);
  // Parsing has to reach the end of the text: "12x" stops at the x and is refused, as is a
  // negative number. An empty variable counts as unset.
  if (*end != '\0' || seconds < 0)
    throw std::runtime_error(std::string("SOURCE_DATE_EPOCH is no count of seconds: ") + text);
  return static_cast<std::time_t>(seconds);
}

// The cap only lowers a time: with a cap of 1000, a file from 1500 is entered as 1000 and one from
// 800 stays 800.
std::time_t modified(const fs::path& path) {
  auto time = fs::last_write_time(path);
  const std::time_t at = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(time)));
  const std::optional<std::time_t> cap = sourceDateEpoch();
  return cap ? std::min(at, *cap) : at;
}

// Owns one open archive. Entries go in one after another through folder and file, and finish must
// be called last; every libarchive failure leaves as an exception through fail.
class Writer {
 public:
  explicit Writer(const fs::path& out) : out_(out), archive_(archive_write_new(), archive_write_free) {
    if (!archive_ || archive_write_set_format_zip(archive_.get()) != ARCHIVE_OK ||
        archive_write_open_filename(archive_.get(), out.c_str()) != ARCHIVE_OK)
      fail("cannot write " + out.string());
  }

  // The trailing slash is how a ZIP marks a folder entry.
  void folder(const fs::path& path, const std::string& name) { header(path, name + "/", AE_IFDIR, 0755, 0); }

  void file(const fs::path& path, const std::string& name, std::uintmax_t size) {
    // The compression choice applies to the entries begun after it, so it is made before the
    // header.
    if (compressedAlready(path))
      archive_write_zip_set_compression_store(archive_.get());
    else
      archive_write_zip_set_compression_deflate(archive_.get());
    header(path, name, AE_IFREG, 0644, size);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    std::uintmax_t written = 0;
    // The last read usually comes up short and fails the stream, yet gcount still reports its
    // bytes; testing both keeps that tail. A file of 70000 bytes is written as 65536 and then
    // 4464.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
      const auto n = static_cast<std::size_t>(in.gcount());
      if (archive_write_data(archive_.get(), buffer.data(), n) != static_cast<la_ssize_t>(n))
        fail("cannot write " + name);
      written += n;
    }
    // The header has already promised size bytes, so a file that could not be read in full, or
    // shrank since it was measured, stops the build.
    if (in.bad() || written != size) throw std::runtime_error("cannot read " + path.string());
  }

  // Closing writes the ZIP's central directory, so an error can still turn up here. The deleter
  // would close the archive too, but its result would go unnoticed.
  void finish() {
    if (archive_write_close(archive_.get()) != ARCHIVE_OK) fail("cannot finish " + out_.string());
  }

 private:
  void header(const fs::path& path, const std::string& name, unsigned type, int mode, std::uintmax_t size) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), type);
    archive_entry_set_perm(entry.get(), static_cast<mode_t>(mode));
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(size));
    archive_entry_set_mtime(entry.get(), modified(path), 0);
    if (archive_write_header(archive_.get(), entry.get()) != ARCHIVE_OK) fail("cannot write " + name);
  }

  // Also covers an archive that could not be allocated, which has no error text to ask for.
  [[noreturn]] void fail(const std::string& what) {
    const char* why = archive_ ? archive_error_string(archive_.get()) : nullptr;
    throw std::runtime_error(what + ": " + (why && *why ? why : "the ZIP writer failed"));
  }

  fs::path out_;
  std::unique_ptr<archive, decltype(&archive_write_free)> archive_;
};

// Sorted so that the order of entries, and with it the pack's bytes, does not depend on the file
// system.
std::vector<fs::path> sortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Writes `path`, named `name` in the archive, and then what lies in it.
void addFolder(Writer& writer, const fs::path& path, const std::string& name, PackContents& contents) {
  // The folder's own entry comes before its contents, so an empty folder is kept as well. The
  // count includes the top folder.
  writer.folder(path, name);
  ++contents.folders;
  for (const fs::path& child : sortedEntries(path)) {
    const std::string childName = name + "/" + child.filename().string();
    // symlink_status looks at the link itself; following it could pull in files from outside the
    // folder or loop for ever.
    const auto status = fs::symlink_status(child);
    if (fs::is_symlink(status))
      throw std::runtime_error(child.string() + " is a symbolic link; a pack holds folders and files only");
    if (fs::is_directory(status)) {
      addFolder(writer, child, childName, contents);
    } else if (fs::is_regular_file(status)) {
      const auto size = fs::file_size(child);
      writer.file(child, childName, size);
      ++contents.files;
      contents.bytes += size;
    } else {
      throw std::runtime_error(child.string() + " is neither a folder nor a file");
    }
  }
}

// Runs before anything is written, so a refused input leaves no file or folder behind.
void checkInput(const fs::path& folder, const fs::path& out, const std::string& key) {
  if (!fs::is_directory(folder)) throw std::runtime_error("no folder at " + folder.string());
  if (key.empty() || key == "." || key == ".." || key.find('\\') != std::string::npos)
    throw std::runtime_error(folder.string() + ": a pack's folder needs a plain name, the language key it installs");
  // The relative path tells where the output lies: for the folder /a/x, /a/x/y.zip gives "y.zip"
  // and is refused, while /a/x.zip gives "../x.zip" and passes. An output inside would be picked
  // up as part of its own pack. The weak form is needed because the output may not exist yet.
  const fs::path inside = fs::weakly_canonical(fs::absolute(out)).lexically_relative(fs::canonical(folder));
  if (!inside.empty() && *inside.begin() != "..")
    throw std::runtime_error(out.string() + " lies inside the folder it would pack");
}

}  // namespace

// Builds under a temporary name and renames at the end, so an existing pack at the output path is
// replaced only by a complete one.
PackContents BuildPack(const fs::path& folder, const fs::path& out) {
  const Utf8Names utf8Names;  // names are handed to libarchive in UTF-8
  // Resolving the path first gives even "." its real folder name, which becomes the key and the
  // top folder in the archive. A folder that does not exist throws here.
  const fs::path source = fs::canonical(fs::absolute(folder));
  PackContents contents;
  contents.key = source.filename().string();
  checkInput(source, out, contents.key);
  // Beside the output, so the rename stays within one file system; the process id keeps two
  // builders running at once from sharing the file.
  const fs::path temp = out.string() + ".part" + std::to_string(::getpid());
  if (out.has_parent_path()) fs::create_directories(out.parent_path());
  try {
    Writer writer(temp);
    addFolder(writer, source, contents.key, contents);
    writer.finish();
    fs::rename(temp, out);
  } catch (...) {
    // The writer has been destroyed by now, so the partial file is closed. The error code keeps a
    // failed removal from replacing the exception being passed on.
    std::error_code ec;
    fs::remove(temp, ec);
    throw;
  }
  return contents;
}

}  // namespace fc::host
