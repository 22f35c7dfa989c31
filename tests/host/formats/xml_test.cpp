// The reader of outside XML: what decodes and how, what is refused as not well-formed or too
// deep, and the child walks that count only elements and text.
#include "platform/xml.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace fc {
namespace {

// Encodes code unit by code unit, so a character outside the basic plane would go out as its
// surrogate pair. 中 is U+4E2D: bytes 4E 2D when bigEndian, 2D 4E when not.
std::string Utf16(std::u16string_view text, bool bigEndian, bool mark) {
  std::string bytes;
  // The mark is U+FEFF in the same byte order as the text. Neither literal holds a zero byte, so
  // appending it as a C string takes both bytes.
  if (mark) bytes += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    // The braces build a string of exactly two chars, zeros included: '<' becomes 3C 00 in
    // little-endian order. Appending a C string instead would stop at the zero.
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// Nested(2) is <a><a></a></a>, and zero gives an empty string. Loops rather than recursion let a
// test ask for 100000 levels without using up its own stack.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

// Raw format adds no indentation or line breaks, and format_no_declaration only stops pugixml from
// adding a declaration of its own: one that is in the document is still written. The result
// therefore shows what the tree holds and nothing more.
std::string Saved(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

// Each case goes round twice: outside bytes to tree to saved UTF-8, then that text to a second
// tree. The same kind must come out both times.
TEST(XmlReaderTest, FilesInOtherEncodingsAreReadAsUtf8AndDeclaredSo) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* kind;
  };
  // The bytes of single-byte and GBK text are spelled as escapes because this source is itself
  // UTF-8; the expected kinds are plain UTF-8 literals.
  const Case cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBF<yuyan><kind>中文</kind></yuyan>", "中文"},
      {"UTF-16LE with its mark", Utf16(u"<yuyan><kind>中文</kind></yuyan>", false, true), "中文"},
      {"UTF-16BE with its mark",
       Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><yuyan><kind>中文</kind></yuyan>", true, true), "中文"},
      {"UTF-16LE without a mark", Utf16(u"<?xml version=\"1.0\"?><yuyan><kind>中文</kind></yuyan>", false, false),
       "中文"},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><yuyan><kind>caf\xE9</kind></yuyan>", "café"},
      {"GBK", "<?xml version='1.0' encoding='GBK'?><yuyan><kind>\xD6\xD0\xCE\xC4</kind></yuyan>", "中文"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pugi::xml_document doc;
    std::string error;
    // An assertion rather than an expectation, as the checks below mean nothing on a document that
    // did not parse.
    ASSERT_TRUE(ParseXml(doc, c.bytes, "yuyankind.xml", error)) << error;
    EXPECT_EQ(XmlTextContent(doc.child("yuyan").child("kind")), c.kind);
    const std::string saved = Saved(doc);
    // The saved text is UTF-8, so a declaration still naming the old encoding would make the next
    // reader decode it wrongly.
    EXPECT_EQ(saved.find("ISO-8859-1"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("GBK"), std::string::npos) << saved;
    pugi::xml_document again;
    // This also covers the UTF-16 case, which has no search of its own above: a declaration left
    // at UTF-16 over single bytes is refused, as the next test shows.
    ASSERT_TRUE(ParseXml(again, saved, "saved", error)) << error;
    EXPECT_EQ(XmlTextContent(again.child("yuyan").child("kind")), c.kind);
  }
}

TEST(XmlReaderTest, DocumentsThatAreNotWellFormedOrNestTooDeepAreRefusedByName) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  // Byte offsets in the reasons count from zero over the whole input. In the UTF-8 case <yuyan> is
  // 7 bytes, <kind> 6 and caf 3, so the bad byte is at 16; in the GBK case the declaration is 36
  // bytes and <yuyan> 7, which gives 43.
  const Case cases[] = {
      {"two roots", "<yuyan><kind>a</kind></yuyan><yuyan/>", "f.xml: not well-formed XML: a second root element"},
      {"text after the root", "<yuyan><kind>a</kind></yuyan>junk",
       "f.xml: not well-formed XML: text outside the root element"},
      {"text before the root", "junk<yuyan/>", "f.xml: not well-formed XML: text outside the root element"},
      {"a doubled mark", "\xEF\xBB\xBF\xEF\xBB\xBF<yuyan/>", "f.xml: cannot decode: a second byte-order mark"},
      {"no root", "<!-- nothing -->", "f.xml: not well-formed XML: no root element"},
      {"cut short", "<yuyan><kind>", "f.xml: not well-formed XML at byte 12: "},
      {"a late declaration", "<yuyan/><?xml version=\"1.0\"?>",
       "f.xml: not well-formed XML: a declaration after the start"},
      {"bytes that are no UTF-8", "<yuyan><kind>caf\xE9</kind></yuyan>",
       "f.xml: cannot decode: not valid UTF-8 at byte 16"},
      {"bytes that are no GBK", "<?xml version='1.0' encoding='GBK'?><yuyan>\xFF\xFF</yuyan>",
       "f.xml: cannot decode: not valid GBK at byte 43"},
      {"an unknown encoding", "<?xml version='1.0' encoding='x-none'?><yuyan/>",
       "f.xml: cannot decode: the encoding \"x-none\" is unknown"},
      {"an encoding with options", "<?xml version='1.0' encoding='UTF-8//IGNORE'?><yuyan/>",
       "f.xml: cannot decode: the encoding \"UTF-8//IGNORE\" is not a name"},
      {"UTF-16 declared in single bytes", "<?xml version='1.0' encoding='UTF-16'?><yuyan/>",
       "f.xml: cannot decode: declared UTF-16 but written in single bytes"},
      {"deeper than the limit", Nested(kMaxXmlDepth + 1), "f.xml: unreadable: elements nested deeper than 256"},
      {"far deeper", Nested(100000), "f.xml: unreadable: elements nested deeper than 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pugi::xml_document doc;
    std::string error;
    EXPECT_FALSE(ParseXml(doc, c.bytes, "f.xml", error));
    // rfind with position 0 can match only at the start, so this is a prefix test. It leaves room
    // for a tail the table does not fix, such as the parser's own words after "at byte 12: ".
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    // A parse that fails halfway must not leave a partial tree that a caller could take for the
    // document.
    EXPECT_FALSE(doc.first_child()) << "nothing of a refused document is kept";
  }
  pugi::xml_document doc;
  std::string error;
  // The limit itself is allowed: 256 nested elements read, while the table above has 257 refused.
  EXPECT_TRUE(ParseXml(doc, Nested(kMaxXmlDepth), "f.xml", error)) << error;
}

TEST(XmlReaderTest, ADocumentIsSavedAsItWasFormattedAndWalksCountOnlyElementsAndText) {
  // Blank text, comments, an instruction, CDATA and mixed content all sit side by side here, so
  // that saving has something to lose and the walks have something to skip.
  const std::string text =
      "<?xml version=\"1.0\"?>\n<!-- the user's choice -->\n<yuyan>\n\t<!-- first -->\n\t<?note "
      "a?>\n\t<kind>yingyu</kind>\n"
      "\t<![CDATA[x]]>  tail  <other> <b>in</b> </other>\n</yuyan>\n";
  pugi::xml_document doc;
  std::string error;
  ASSERT_TRUE(ParseXml(doc, text, "f.xml", error)) << error;
  // Equality to the byte needs the blank text between elements and the comments to be kept in the
  // tree, even though the walks below pass over them.
  EXPECT_EQ(Saved(doc), text);

  const pugi::xml_node root = doc.child("yuyan");
  const std::vector<pugi::xml_node> children = XmlChildren(root);
  // Left after skipping the two kinds of markup and the blank runs are kind, the CDATA section,
  // the text "  tail  " and other.
  ASSERT_EQ(children.size(), 4u);
  EXPECT_STREQ(children[0].name(), "kind");
  EXPECT_EQ(children[1].type(), pugi::node_cdata);
  // Text that holds more than blanks keeps the blanks around it.
  EXPECT_STREQ(children[2].value(), "  tail  ");
  // Indexing counts the same children as the list, so position 3 is the fourth counted child and
  // not the fourth node.
  EXPECT_EQ(XmlChildAt(root, 3), children[3]);
  // One past the last gives the empty node, which tests false.
  EXPECT_FALSE(XmlChildAt(root, 4));
  EXPECT_EQ(XmlTextContent(children[3]), "in");
  // The blanks on both sides of <b> are dropped here, unlike in the saved document.
  EXPECT_EQ(XmlOuterText(children[3]), "<other><b>in</b></other>");
  // The pieces are joined in document order with nothing between them: yingyu, x, "  tail  " and
  // in.
  EXPECT_EQ(XmlTextContent(root), "yingyux  tail  in");
}

}  // namespace
}  // namespace fc

namespace fc {
namespace {

// Characters XML forbids and references pugixml would pass through as bytes that are not UTF-8,
// or as text a save escapes, are refused as not well-formed; what XML allows reads as before.
TEST(XmlReaderTest, ForbiddenCharactersAndReferencesAreRefusedAndAllowedOnesRead) {
  // Reasons leave out the common prefix, which is added at the check. The first case is one step
  // too far: 1114112 is 0x110000, and the largest character is 0x10FFFF. For the control byte,
  // <yuyan><kind>a takes 14 bytes, so the offset is 14.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;  // "" when the document reads
  } cases[] = {
      {"a reference past U+10FFFF", "<yuyan><kind>&#1114112;</kind></yuyan>",
       "the character reference &#1114112; names no character, which XML does not allow"},
      {"a surrogate", "<yuyan><kind>&#xD800;</kind></yuyan>",
       "the character reference &#xD800; names U+D800, which XML does not allow"},
      {"a NUL reference", "<yuyan><kind>&#0;</kind></yuyan>",
       "the character reference &#0; names U+0000, which XML does not allow"},
      {"a control reference in an attribute", "<yuyan k='&#x1;'/>",
       "the character reference &#x1; names U+0001, which XML does not allow"},
      {"a huge reference", "<yuyan>&#99999999999999999999999;</yuyan>",
       "the character reference &#99999999999999999999999; names no character"},
      {"a malformed reference", "<yuyan>&#x4G;</yuyan>", "the character reference &#x4G; is malformed"},
      {"a NUL byte", std::string("<yuyan><kind>a\0b</kind></yuyan>", 28),
       "the character U+0000 at byte 14 is not allowed in XML"},
      {"a control byte", "<yuyan><kind>a\x01</kind></yuyan>", "the character U+0001 at byte 14 is not allowed in XML"},
      {"U+FFFE", "<yuyan>\xEF\xBF\xBE</yuyan>", "the character U+FFFE at byte 7 is not allowed in XML"},
      {"an undeclared entity", "<yuyan><kind>&k;</kind></yuyan>", "the entity &k; is not declared"},
      {"an entity of the document type", "<!DOCTYPE yuyan [<!ENTITY k \"riyu01\">]><yuyan><kind>&k;</kind></yuyan>",
       "the entity &k; is declared in the document type, which is not read here"},
      {"a bare ampersand", "<yuyan><kind>a & b</kind></yuyan>", "an & that starts no reference"},
      {"the largest character", "<yuyan><kind>&#x10FFFF;&#65;&amp;&lt;&gt;&quot;&apos;</kind></yuyan>", ""},
      {"ampersands where they are only characters",
       "<yuyan><!-- a & b --><?pi & ?><kind><![CDATA[&k; &#0;]]></kind></yuyan>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pugi::xml_document doc;
    std::string error;
    const bool read = ParseXml(doc, c.bytes, "f.xml", error);
    // An empty reason marks a document that must read. Only the success is checked for these, not
    // the text that comes out.
    if (*c.reason == 0) {
      EXPECT_TRUE(read) << error;
      continue;
    }
    EXPECT_FALSE(read);
    // Every refusal in this table is reported as a fault of form, none as a failure to decode,
    // even where the input is raw bytes such as those of U+FFFE.
    EXPECT_EQ(error.rfind(std::string("f.xml: not well-formed XML: ") + c.reason, 0), 0u) << error;
    EXPECT_FALSE(doc.first_child());
  }
}

}  // namespace
}  // namespace fc
