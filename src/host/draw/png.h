#pragma once
// PNG encoding and decoding of 8-bit RGB images.
// Stands in for the engine's image encoding of screen captures and for its image import.
// Limits: the writer makes 8-bit RGB files only (no alpha, palette, grey or interlacing) of at
// most 1 GiB of pixels; the reader accepts any PNG and turns it into 8-bit RGB, putting
// transparent parts on black and reading 16-bit files without colour-space data as sRGB.
// Depends on zlib (deflate, CRC-32, Adler-32) for writing and libpng for reading.
//
// The encoding chosen, and what "compress at high quality" means on this host. A capture is
// saved as a PNG whose rows all use the UP filter (each byte minus the byte above it), deflated
// by zlib looking for runs only (its run-length strategy, matches one byte back), in one IDAT
// chunk. Camera pictures change little from row to row, so UP leaves small numbers that deflate
// codes in few bits; their noise makes longer matches chance repeats that cost more than they
// save, and flat areas become runs of zeros. Large images are cut into up to 8 strips of rows
// deflated side by side on threads and joined into one zlib stream; the strips depend only on
// the image's size, and zlib's output depends only on its input, so the same pixels always give
// the same bytes. (A faster deflate tried here, igzip, gave bytes that changed with where its
// buffers lay in memory.) On a phone-sized capture this
// takes a small fraction of the usual default's time at about its size (bench/png_bench).
// Compressing the picture in memory at high quality, before it becomes a texture, keeps it
// lossless 8-bit RGB: the host draws in software, where block-compressed texture formats save
// nothing, and the preview then shows exactly the pixels that were saved.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "host/image/image.h"

namespace fc::host {

// The PNG file's bytes, made on the calling thread and up to `maxThreads - 1` helpers from the
// shared worker pool; the bytes are the same for any number. Throws std::invalid_argument for
// an empty image, a pixel buffer whose size does not match the dimensions, or an image above
// the size limit.
std::vector<std::uint8_t> encodePng(const RgbImage& image, int maxThreads = 8);

// Throws std::runtime_error naming the fault for anything that is not a readable PNG.
RgbImage decodePng(std::span<const std::uint8_t> bytes);
RgbImage readPngFile(const std::filesystem::path& path);

}  // namespace fc::host
