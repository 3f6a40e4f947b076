#include "noisemap/png_encoder.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace noise
{
namespace utils
{

namespace
{

// Filtered bytes a band holds (at least one row): large enough that the
// dictionary each band starts afresh costs a fraction of a percent of the
// file, small enough that a 1024 x 1024 picture gives every core several.
const std::size_t kBandBytes = std::size_t(1) << 19;

// libdeflate's level 6: the file sizes of zlib's default level (within a
// percent on the default project) in under a third of its time.
const int kDeflateLevel = 6;

const unsigned char kPngFilterUp = 2;

struct CompressorFree
{
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using CompressorPtr = std::unique_ptr<libdeflate_compressor, CompressorFree>;

// A band's filtered rows deflated, ready to be joined after the bands
// before it.
struct Band
{
  std::vector<unsigned char> filtered;
  std::vector<unsigned char> deflated;
  std::uint32_t adler = 1;
  bool ok = false;
};

// Makes a complete raw deflate stream joinable: its last block no longer
// ends the stream, and an empty stored block after it brings the stream to
// a byte boundary, where the next band's blocks start (what zlib's sync
// flush writes). libdeflate does not say where its last block starts, so
// zlib's inflate walks the blocks to find it. False when the stream does
// not decode to size bytes.
bool MakeJoinable(std::vector<unsigned char>& stream, std::size_t size, std::vector<unsigned char>& scratch)
{
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) {
    return false;
  }
  // One byte to spare, so that a full buffer never stops the walk.
  scratch.resize(size + 1);
  z.next_in = stream.data();
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = scratch.data();
  z.avail_out = static_cast<uInt>(scratch.size());
  std::size_t lastStart = 0; // bit where the last block starts
  std::size_t end = 0;       // bit after the last block
  bool done = false;
  for (;;) {
    const int result = inflate(&z, Z_BLOCK);
    if (result == Z_STREAM_END) {
      done = end != 0;
      break;
    }
    if (result != Z_OK) {
      break;
    }
    // Stopped at the end of a block (before zlib skips the last one's
    // padding): the bits taken, less those left of the last byte.
    if ((z.data_type & 128) != 0) {
      const std::size_t bit = static_cast<std::size_t>(z.total_in) * 8 - static_cast<std::size_t>(z.data_type & 7);
      if ((z.data_type & 64) != 0) {
        end = bit;
      } else {
        lastStart = bit;
      }
    }
  }
  const bool whole = done && z.total_out == size;
  inflateEnd(&z);
  if (!whole) {
    return false;
  }
  // The last block's first bit says it is the last.
  stream[lastStart / 8] = static_cast<unsigned char>(stream[lastStart / 8] & ~(1u << (lastStart % 8)));
  // Three zero bits (not last, stored) from the end, zeros to the byte
  // boundary, then the stored block's length 0 and its complement.
  const std::size_t bytes = (end + 3 + 7) / 8;
  stream.resize(bytes, 0);
  for (std::size_t b = end; b < bytes * 8; ++b) {
    stream[b / 8] = static_cast<unsigned char>(stream[b / 8] & ~(1u << (b % 8)));
  }
  const unsigned char empty[] = {0x00, 0x00, 0xFF, 0xFF};
  stream.insert(stream.end(), empty, empty + sizeof empty);
  return true;
}

// Filters rows first up to end with Up (the row above the band read
// again), deflates them and, unless the band is the picture's last,
// makes the stream joinable. Looks at the cancel request once a row.
void MakeBand(const PngLayout& layout, const PngRowSource& rows, int first, int end, bool last,
              libdeflate_compressor* compressor, const WorkControl* work, Band& band,
              std::vector<unsigned char>& scratch)
{
  band.ok = false;
  const std::size_t rowBytes = layout.RowBytes();
  const std::size_t lineBytes = rowBytes + 1;
  try {
    band.filtered.resize(lineBytes * static_cast<std::size_t>(end - first));
    std::vector<unsigned char> above(rowBytes, 0);
    if (first > 0) {
      rows(first - 1, above.data());
    }
    for (int y = first; y < end; ++y) {
      if (work != nullptr && work->IsCancelled()) {
        return;
      }
      unsigned char* line = &band.filtered[lineBytes * static_cast<std::size_t>(y - first)];
      line[0] = kPngFilterUp;
      unsigned char* samples = line + 1;
      rows(y, samples);
      for (std::size_t i = 0; i < rowBytes; ++i) {
        const unsigned char value = samples[i];
        samples[i] = static_cast<unsigned char>(value - above[i]);
        above[i] = value;
      }
    }
    band.adler = libdeflate_adler32(1, band.filtered.data(), band.filtered.size());
    band.deflated.resize(libdeflate_deflate_compress_bound(compressor, band.filtered.size()) + 8);
    const std::size_t size = libdeflate_deflate_compress(compressor, band.filtered.data(), band.filtered.size(),
                                                         band.deflated.data(), band.deflated.size());
    if (size == 0) {
      return;
    }
    band.deflated.resize(size);
    band.ok = last || MakeJoinable(band.deflated, band.filtered.size(), scratch);
  } catch (const std::bad_alloc&) {
    band.ok = false;
  }
}

void PutBig32(unsigned char* at, std::uint32_t v)
{
  at[0] = static_cast<unsigned char>(v >> 24);
  at[1] = static_cast<unsigned char>(v >> 16);
  at[2] = static_cast<unsigned char>(v >> 8);
  at[3] = static_cast<unsigned char>(v);
}

// Calls piece(data, size) with the zlib stream in order, a band at a time
// (the first with the stream's header, the last with its check);
// false when cancelled, out of memory, or piece returned false.
bool EncodeBands(const PngLayout& layout, const PngRowSource& rows, const WorkControl* work,
                 const std::function<bool(const unsigned char*, std::size_t)>& piece)
{
  const int rowsPerBand = PngRowsPerBand(layout);
  const int bandCount = (layout.height + rowsPerBand - 1) / rowsPerBand;
  const int threads = std::max(1, std::min(HardwareThreadCount(), bandCount));
  // Bands deflated at once: a few for each thread, so that one slow band
  // does not hold the others up.
  const int batch = std::min(bandCount, threads * 2);
  std::vector<Band> bands(static_cast<std::size_t>(batch));
  std::vector<CompressorPtr> compressors;
  for (int t = 0; t < threads; ++t) {
    compressors.emplace_back(libdeflate_alloc_compressor(kDeflateLevel));
    if (!compressors.back()) {
      return false;
    }
  }
  std::vector<std::vector<unsigned char>> scratch(static_cast<std::size_t>(threads));

  std::uint32_t adler = 1;
  for (int start = 0; start < bandCount; start += batch) {
    if (work != nullptr && work->IsCancelled()) {
      return false;
    }
    const int count = std::min(batch, bandCount - start);
    for (int k = 0; k < count; ++k) {
      bands[static_cast<std::size_t>(k)].ok = false;
    }
    std::atomic<int> next{0};
    // A band that fails (a cancel) stops the others taking more.
    std::atomic<bool> failed{false};
    RunOnThreads(std::min(threads, count), [&](int t) {
      for (int k = next++; k < count && !failed; k = next++) {
        Band& band = bands[static_cast<std::size_t>(k)];
        const int b = start + k;
        const int first = b * rowsPerBand;
        const int end = std::min(layout.height, first + rowsPerBand);
        MakeBand(layout, rows, first, end, b == bandCount - 1, compressors[static_cast<std::size_t>(t)].get(), work,
                 band, scratch[static_cast<std::size_t>(t)]);
        if (!band.ok) {
          failed = true;
        }
      }
    });
    for (int k = 0; k < count; ++k) {
      Band& band = bands[static_cast<std::size_t>(k)];
      if (!band.ok) {
        return false;
      }
      adler = static_cast<std::uint32_t>(
        adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filtered.size())));
      // The stream's header before the first band, its check after the last.
      if (start + k == 0) {
        const unsigned char header[] = {0x78, 0x9C};
        band.deflated.insert(band.deflated.begin(), header, header + sizeof header);
      }
      if (start + k == bandCount - 1) {
        unsigned char trailer[4];
        PutBig32(trailer, adler);
        band.deflated.insert(band.deflated.end(), trailer, trailer + sizeof trailer);
      }
      if (!piece(band.deflated.data(), band.deflated.size())) {
        return false;
      }
    }
  }
  return true;
}

bool WriteChunk(std::FILE* file, const char* type, const unsigned char* data, std::size_t size)
{
  unsigned char head[8];
  PutBig32(head, static_cast<std::uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
  if (size > 0) {
    // Given no buffer, libdeflate returns the initial value instead.
    crc = libdeflate_crc32(crc, data, size);
  }
  unsigned char tail[4];
  PutBig32(tail, crc);
  return std::fwrite(head, 1, sizeof head, file) == sizeof head &&
         (size == 0 || std::fwrite(data, 1, size, file) == size) && std::fwrite(tail, 1, sizeof tail, file) == sizeof tail;
}

int Channels(PngColour colour)
{
  switch (colour) {
  case PngColour::Gray:
    return 1;
  case PngColour::Rgb:
    return 3;
  case PngColour::RgbAlpha:
    return 4;
  }
  return 1;
}

} // namespace

std::size_t PngLayout::RowBytes() const
{
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(Channels(colour)) *
         static_cast<std::size_t>(bitDepth / 8);
}

int PngRowsPerBand(const PngLayout& layout)
{
  const std::size_t lineBytes = layout.RowBytes() + 1;
  return static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(kBandBytes / lineBytes, 1 << 30)));
}

bool DeflatePngRows(const PngLayout& layout, const PngRowSource& rows, std::vector<unsigned char>& zlib,
                    const WorkControl* work)
{
  zlib.clear();
  try {
    return EncodeBands(layout, rows, work, [&](const unsigned char* data, std::size_t size) {
      zlib.insert(zlib.end(), data, data + size);
      return true;
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WritePngFile(std::FILE* file, const PngLayout& layout, const PngRowSource& rows, const WorkControl* work)
{
  if (layout.width <= 0 || layout.height <= 0 || (layout.bitDepth != 8 && layout.bitDepth != 16)) {
    return false;
  }
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::fwrite(signature, 1, sizeof signature, file) != sizeof signature) {
    return false;
  }
  unsigned char ihdr[13];
  PutBig32(ihdr, static_cast<std::uint32_t>(layout.width));
  PutBig32(ihdr + 4, static_cast<std::uint32_t>(layout.height));
  ihdr[8] = static_cast<unsigned char>(layout.bitDepth);
  ihdr[9] = static_cast<unsigned char>(layout.colour);
  ihdr[10] = 0; // deflate
  ihdr[11] = 0; // adaptive filtering
  ihdr[12] = 0; // not interlaced
  if (!WriteChunk(file, "IHDR", ihdr, sizeof ihdr)) {
    return false;
  }
  // One IDAT chunk a piece of the stream: their contents joined are the
  // stream, and no piece comes near a chunk's largest size.
  bool written = false;
  try {
    written = EncodeBands(layout, rows, work, [file](const unsigned char* data, std::size_t size) {
      return WriteChunk(file, "IDAT", data, size);
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
  return written && WriteChunk(file, "IEND", nullptr, 0);
}

} // namespace utils
} // namespace noise
