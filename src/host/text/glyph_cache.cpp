// Rasterised glyphs, kept (see glyph_cache.h).
#include "host/text/glyph_cache.h"

#include <cstring>

namespace fc::host::text {
namespace {

// Any failure, and a glyph with no pixels such as a space, gives an image with empty coverage,
// which place() skips.
GlyphImage render(FT_Face face, unsigned index) {
  GlyphImage image;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return image;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return image;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0 || bitmap.pitch <= 0)
    return image;
  image.left = slot->bitmap_left;
  image.top = slot->bitmap_top;
  image.width = static_cast<int>(bitmap.width);
  image.height = static_cast<int>(bitmap.rows);
  image.coverage.resize(static_cast<std::size_t>(image.width) * image.height);
  // FreeType's rows may be padded, so each is copied alone: at width 5 and pitch 8, row 2 goes
  // from byte 16 to byte 10.
  for (int row = 0; row < image.height; ++row) {
    std::memcpy(&image.coverage[static_cast<std::size_t>(row) * image.width], bitmap.buffer + row * bitmap.pitch,
                image.width);
  }
  image.mask = CoverageMask::of(image.coverage.data(), image.width, image.height);
  return image;
}

}  // namespace

const GlyphImage& GlyphCache::get(FT_Face face, int pixels, unsigned index) {
  // Empty images are kept too, so a failed glyph is not tried again. Map nodes stay put as others
  // are added, so PlacedGlyph can point at them.
  auto [it, made] = images_.try_emplace({face, pixels, index});
  if (made) {
    // Must come before render(), which loads the glyph at the face's active size.
    fonts_.useSize(face, pixels);
    it->second = render(face, index);
  }
  return it->second;
}

}  // namespace fc::host::text
