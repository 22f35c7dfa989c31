// The language preference file as found on the phone, whatever it holds: reading it and storing
// a key in it. The first byte picks the child position and whether the calls are chatty; the
// rest is the file. What must hold: a successful store leaves a well-formed file no more than a
// few times the size of the old one (escapes and re-encoding aside, it is the old one), and
// when the stored-over child was an element of `yuyan`, reading that position gives the key back.
#include <cstdint>
#include <string>

#include "fuzz_host.h"
#include "language/preference_file.h"
#include "platform/files.h"
#include "platform/xml.h"

namespace {

constexpr const char* kKeys[] = {"yingyu", "zhongwen01", "riyu01", "de yu & <x>"};
// A character may come back as an escape ("&quot;") or as more bytes of UTF-8 than in its encoding.
constexpr std::size_t kGrowth = 8, kSlack = 64;

bool ElementAt(const std::string& path, int position) {
  pugi::xml_document doc;
  std::string error;
  if (!fc::LoadXmlFile(doc, path, error)) return false;
  pugi::xml_node root = doc.child("yuyan");
  return root && root == doc.document_element() && fc::XmlChildAt(root, position).type() == pugi::node_element;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fc::fuzz::FuzzHost rig("preference_file_fuzz", {{"Empty", R"({"objects": []})"}});
  if (size == 0) return 0;
  rig.run([&](fc::host::Host&) {
    const int position = data[0] & 3;
    const bool chatty = data[0] & 4;
    const std::string kind = kKeys[(data[0] >> 3) & 3];
    const std::string path = fc::preference::FilePath();
    if (!fc::WriteFile(path, data + 1, size - 1)) fc::fuzz::Fail("cannot write the preference file");

    fc::preference::Read(path, position, chatty);
    const bool element = ElementAt(path, position);
    if (!fc::preference::Write(path, position, kind, chatty)) return;
    pugi::xml_document doc;
    std::string error;
    if (!fc::LoadXmlFile(doc, path, error)) fc::fuzz::Fail("a stored key left a file that does not read: " + error);
    fc::Bytes written;
    fc::ReadFile(path, written);
    if (written.size() > kGrowth * (size - 1) + kSlack)
      fc::fuzz::Fail("a file of " + std::to_string(size - 1) + " bytes was rewritten as " +
                     std::to_string(written.size()));
    if (element && fc::preference::Read(path, position, chatty) != kind)
      fc::fuzz::Fail("the stored key does not read back at position " + std::to_string(position));
  });
  return 0;
}
