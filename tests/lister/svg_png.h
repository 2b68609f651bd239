// Reads the PNG pictures the SVG renderer writes, so that a test can look
// at their pixels: 8-bit RGB or RGBA, not interlaced, with the zlib
// stream inflated here (stored, fixed and dynamic Huffman blocks).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scenery::testing {

struct Rgba {
  std::uint8_t r, g, b, a;
};

struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Rgba> pixels;  // row by row

  Rgba at(std::uint32_t x, std::uint32_t y) const { return pixels[y * width + x]; }
};

// The picture in the file, or nothing with `error` set.
std::optional<PngImage> readPng(const std::string& path, std::string& error);

}  // namespace scenery::testing
