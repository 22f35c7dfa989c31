// Line shaping over libraqm (see shaper.h).
#include "host/text/shaper.h"

#include <raqm.h>

#include <memory>

namespace fc::host::text {

ShapedLine shapeLine(std::u32string_view text, std::span<const FT_Face> faces, bool rtl) {
  ShapedLine line;
  if (text.empty()) return line;
  std::unique_ptr<raqm_t, decltype(&raqm_destroy)> rq(raqm_create(), &raqm_destroy);
  static_assert(sizeof(char32_t) == sizeof(std::uint32_t));
  bool ok = rq && raqm_set_text(rq.get(), reinterpret_cast<const std::uint32_t*>(text.data()), text.size()) &&
            raqm_set_par_direction(rq.get(), rtl ? RAQM_DIRECTION_RTL : RAQM_DIRECTION_LTR) &&
            raqm_set_freetype_load_flags(rq.get(), FT_LOAD_NO_HINTING);
  for (std::size_t start = 0; ok && start < text.size();) {
    std::size_t end = start + 1;
    while (end < text.size() && faces[end] == faces[start]) ++end;
    ok = raqm_set_freetype_face_range(rq.get(), faces[start], start, end - start);
    start = end;
  }
  if (!ok || !raqm_layout(rq.get())) return line;
  std::size_t count = 0;
  const raqm_glyph_t* glyphs = raqm_get_glyphs(rq.get(), &count);
  long pen = 0;
  line.glyphs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const raqm_glyph_t& g = glyphs[i];
    line.glyphs.push_back({g.ftface, g.index, pen + g.x_offset, g.y_offset, g.x_advance, g.cluster});
    pen += g.x_advance;
  }
  line.width = pen;
  return line;
}

}  // namespace fc::host::text
