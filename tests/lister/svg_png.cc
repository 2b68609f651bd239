/*
 * Turns a PNG file into RGBA pixels without an image library. readPng loads the file and hands it
 * to decodePng, which walks the chunks, joins their compressed data, inflates it, undoes the row
 * filters and spreads the samples into pixels. The inflate functions share one BitReader, whose
 * position carries on from block to block, and one growing output, which back references copy
 * from. Malformed data is reported by throwing, and readPng turns the exception into its error
 * text. Checksums are skipped, not compared.
 */
#include "tests/lister/svg_png.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace scenery::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// --- Inflate -------------------------------------------------------------
class BitReader {
 public:
  // Only a reference is kept, so the data must outlive the reader.
  explicit BitReader(const Bytes& data) : data_(data) {}

  // Takes the lowest bit of each byte first and puts the first bit read lowest in the value. From
  // a byte of 5, bits(1) gives 1 and then bits(2) gives 2. A count of 0 reads nothing and gives 0,
  // which the tables of extra bits rely on.
  unsigned bits(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) {
      if (at_ >= data_.size()) throw std::runtime_error("deflate stream cut short");
      value |= static_cast<unsigned>((data_[at_] >> bit_) & 1) << i;
      if (++bit_ == 8) {
        bit_ = 0;
        ++at_;
      }
    }
    return value;
  }
  void alignToByte() {
    if (bit_ != 0) {
      bit_ = 0;
      ++at_;
    }
  }
  // Reads at the byte position and ignores the bit position, so alignToByte has to come first.
  std::uint8_t byte() {
    if (at_ >= data_.size()) throw std::runtime_error("deflate stream cut short");
    return data_[at_++];
  }

 private:
  const Bytes& data_;
  std::size_t at_ = 0;
  int bit_ = 0;
};

// A canonical Huffman code from its code lengths.
class Huffman {
 public:
  // Sorts the symbols by code length, and by value within a length. Lengths {2, 1, 0, 2} give the
  // order 1, 0, 3, with the codes 0, 10 and 11. Lengths must be below 16.
  explicit Huffman(const unsigned* lengths, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) ++counts_[lengths[i]];
    // Symbols of length 0 have no code; counting them would shift the offsets of all the others.
    counts_[0] = 0;
    std::array<unsigned, 16> offsets{};
    for (std::size_t length = 1; length < 16; ++length)
      offsets[length] = offsets[length - 1] + counts_[length - 1];
    symbols_.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      if (lengths[i] != 0) symbols_[offsets[lengths[i]]++] = static_cast<unsigned>(i);
  }

  // Here `first` is the lowest code of the current length and `index` the place of its symbol.
  // With the lengths above, the bits 11 fail at length 1, then give code 3, first 2 and index 1,
  // so the symbol at place 2, which is 3. Codes arrive highest bit first, hence the reading bit by
  // bit.
  unsigned decode(BitReader& in) const {
    int code = 0, first = 0, index = 0;
    for (int length = 1; length < 16; ++length) {
      code |= static_cast<int>(in.bits(1));
      int count = static_cast<int>(counts_[static_cast<std::size_t>(length)]);
      if (code - first < count) return symbols_[static_cast<std::size_t>(index + code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    throw std::runtime_error("bad Huffman code");
  }

 private:
  std::array<unsigned, 16> counts_{};
  std::vector<unsigned> symbols_;
};

// Indexed by the symbol less 257: symbol 266 has base 13 and one extra bit, so it means a length
// of 13 or 14.
constexpr unsigned kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol: symbol 4 has base 5 and one extra bit, so a distance of 5 or 6.
constexpr unsigned kDistanceBase[] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void inflateBlock(BitReader& in, const Huffman& literals, const Huffman& distances, Bytes& out) {
  for (;;) {
    unsigned symbol = literals.decode(in);
    if (symbol < 256) {
      out.push_back(static_cast<std::uint8_t>(symbol));
    } else if (symbol == 256) {
      return;
    } else {
      symbol -= 257;
      // The fixed code can yield 286 and 287, which have no entry in the tables.
      if (symbol >= 29) throw std::runtime_error("bad length symbol");
      unsigned length = kLengthBase[symbol] + in.bits(kLengthExtra[symbol]);
      unsigned code = distances.decode(in);
      if (code >= 30) throw std::runtime_error("bad distance symbol");
      unsigned distance = kDistanceBase[code] + in.bits(kDistanceExtra[code]);
      // Keeps the subtraction below from wrapping round.
      if (distance > out.size()) throw std::runtime_error("distance too far back");
      // The copy may overlap what it writes, so it goes byte by byte and looks up the size afresh:
      // distance 1 with length 5 repeats the last byte five times.
      for (unsigned i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
  }
}

void dynamicBlock(BitReader& in, Bytes& out) {
  unsigned literalCount = in.bits(5) + 257, distanceCount = in.bits(5) + 1;
  unsigned lengthCount = in.bits(4) + 4;
  static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                     11, 4,  12, 3, 13, 2, 14, 1, 15};
  unsigned codeLengths[19] = {};
  // The lengths come in the order of kOrder, and those not sent stay 0.
  for (unsigned i = 0; i < lengthCount; ++i) codeLengths[kOrder[i]] = in.bits(3);
  Huffman lengthCode(codeLengths, 19);
  // The counts reach at most 288 and 32, so 320 entries are enough.
  unsigned lengths[320] = {};
  for (unsigned i = 0; i < literalCount + distanceCount;) {
    unsigned symbol = lengthCode.decode(in);
    if (symbol < 16) {
      lengths[i++] = symbol;
      continue;
    }
    // Symbol 16 repeats the previous length 3 to 6 times, 17 gives 3 to 10 zeros and 18 gives 11
    // to 138. Both codes' lengths form one list, so a repeat may run from the literals into the
    // distances.
    unsigned repeat = 0, value = 0;
    if (symbol == 16) {
      if (i == 0) throw std::runtime_error("repeat without a length");
      value = lengths[i - 1];
      repeat = 3 + in.bits(2);
    } else {
      repeat = symbol == 17 ? 3 + in.bits(3) : 11 + in.bits(7);
    }
    if (i + repeat > literalCount + distanceCount) throw std::runtime_error("too many lengths");
    while (repeat-- > 0) lengths[i++] = value;
  }
  inflateBlock(in, Huffman(lengths, literalCount), Huffman(lengths + literalCount, distanceCount),
               out);
}

void fixedBlock(BitReader& in, Bytes& out) {
  unsigned lengths[288];
  // Symbols 286 and 287 are never valid but need their lengths here: without them the 9-bit codes
  // would start at 396 instead of 400.
  for (unsigned i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  unsigned distances[30];
  for (unsigned& length : distances) length = 5;
  inflateBlock(in, Huffman(lengths, 288), Huffman(distances, 30), out);
}

void storedBlock(BitReader& in, Bytes& out) {
  in.alignToByte();
  auto length = static_cast<unsigned>(in.byte() | in.byte() << 8);
  // These two bytes hold the complement of the length and are dropped, so that the data comes
  // next.
  in.byte();
  in.byte();
  for (unsigned i = 0; i < length; ++i) out.push_back(in.byte());
}

// The zlib stream's data; its two-byte head and its checksum are skipped.
Bytes inflateZlib(const Bytes& stream) {
  if (stream.size() < 2) throw std::runtime_error("zlib stream cut short");
  // The reader stops after the last block, so the checksum at the end stays unread.
  Bytes deflated(stream.begin() + 2, stream.end());
  BitReader in(deflated);
  Bytes out;
  bool last = false;
  while (!last) {
    last = in.bits(1) == 1;
    switch (in.bits(2)) {
      case 0:
        storedBlock(in, out);
        break;
      case 1:
        fixedBlock(in, out);
        break;
      case 2:
        dynamicBlock(in, out);
        break;
      default:
        throw std::runtime_error("bad block type");
    }
  }
  return out;
}

// --- PNG ---------------------------------------------------------------
std::uint32_t be32(const Bytes& data, std::size_t at) {
  if (at + 4 > data.size()) throw std::runtime_error("PNG cut short");
  return static_cast<std::uint32_t>(data[at]) << 24 |
         static_cast<std::uint32_t>(data[at + 1]) << 16 |
         static_cast<std::uint32_t>(data[at + 2]) << 8 | data[at + 3];
}

int paeth(int a, int b, int c) {
  // Picks the neighbour closest to a + b - c, preferring a, then b, on a tie. For 10, 20 and 12
  // the estimate is 18, so b is chosen.
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the row filters in place; returns the rows without filter bytes.
Bytes unfilter(const Bytes& raw, std::uint32_t width, std::uint32_t height, unsigned channels) {
  // Each raw row has one filter byte ahead of its samples: an RGB row of 2 pixels takes 7 bytes.
  std::size_t stride = std::size_t{width} * channels;
  if (raw.size() < (stride + 1) * height) throw std::runtime_error("PNG data cut short");
  Bytes rows(stride * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* in = &raw[y * (stride + 1) + 1];
    std::uint8_t* row = &rows[y * stride];
    const std::uint8_t* above = y > 0 ? row - stride : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      // The neighbours are the same channel of the pixels to the left, above and above left, or 0
      // outside the picture. They are read from the finished rows, so the order must stay top down
      // and left to right.
      int a = i >= channels ? row[i - channels] : 0, b = above ? above[i] : 0;
      int c = above && i >= channels ? above[i - channels] : 0;
      int predicted = filter == 0   ? 0
                      : filter == 1 ? a
                      : filter == 2 ? b
                      : filter == 3 ? (a + b) / 2
                      : filter == 4 ? paeth(a, b, c)
                                    : throw std::runtime_error("bad PNG filter");
      // The sum is meant to wrap at 256: 200 + 100 is stored as 44.
      row[i] = static_cast<std::uint8_t>(in[i] + predicted);
    }
  }
  return rows;
}

PngImage decodePng(const Bytes& file) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin()))
    throw std::runtime_error("not a PNG file");
  PngImage image;
  unsigned channels = 0;
  Bytes compressed;
  for (std::size_t at = 8; at + 8 <= file.size();) {
    std::uint32_t length = be32(file, at);
    std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                     file.begin() + static_cast<std::ptrdiff_t>(at + 8));
    std::size_t data = at + 8;
    // The 4 covers the chunk's checksum, which is stepped over below.
    if (data + length + 4 > file.size()) throw std::runtime_error("PNG chunk cut short");
    if (type == "IHDR") {
      image.width = be32(file, data);
      image.height = be32(file, data + 4);
      std::uint8_t depth = file[data + 8], colour = file[data + 9], interlace = file[data + 12];
      if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0)
        throw std::runtime_error("a PNG kind this reader does not know");
      channels = colour == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      // The IDAT chunks are pieces of one zlib stream, cut anywhere, so they are joined before
      // inflating.
      compressed.insert(compressed.end(), file.begin() + static_cast<std::ptrdiff_t>(data),
                        file.begin() + static_cast<std::ptrdiff_t>(data + length));
    } else if (type == "IEND") {
      break;
    }
    at = data + length + 4;
  }
  // The channel count doubles as the sign that an IHDR was read.
  if (channels == 0) throw std::runtime_error("PNG without a header");
  Bytes rows = unfilter(inflateZlib(compressed), image.width, image.height, channels);
  image.pixels.resize(std::size_t{image.width} * image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::uint8_t* p = &rows[i * channels];
    // RGB pictures have no alpha, so their pixels become opaque.
    image.pixels[i] = {p[0], p[1], p[2], channels == 4 ? p[3] : std::uint8_t{255}};
  }
  return image;
}

}  // namespace

std::optional<PngImage> readPng(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Catching std::exception also covers failures from the standard library, such as running out of
  // memory.
  try {
    return decodePng(file);
  } catch (const std::exception& failure) {
    error = failure.what();
    return std::nullopt;
  }
}

}  // namespace scenery::testing
