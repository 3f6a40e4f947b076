/*
 * Encodes a picture as PNG, JPEG, BMP, TIFF or GIF and writes it in place of the named file.
 * WritePictureFile opens the temporary name that ReplaceFile supplies, runs the writer for the
 * type, and closes through Finish; it reports success only if writing and closing both worked and
 * no cancel came. The writers read the same view and look at the optional cancel request as they
 * go, returning false when they stop early. GIF takes the longest path: count the colours, reduce
 * them to a palette, turn pixels into indices, compress these, and write the assembled bytes at
 * once.
 */
#include "render/picture_files.h"

#include "noisemap/png_encoder.h"
#include "project/file_replace.h"

#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include <unistd.h>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace texmill
{

namespace
{

// Alpha below this makes a GIF pixel transparent, as the window's writer does.
const unsigned char kAlphaThreshold = 0x80;
const int kJpegQuality = 75;

using noise::utils::WorkControl;

// A null work means that nobody can cancel, as in MakeGifImage.
bool Cancelled(const WorkControl* work)
{
  return work != nullptr && work->IsCancelled();
}

// Loops over single pixels look at the cancel request once per this many:
// a fraction of a millisecond of their slowest work.
const std::size_t kPixelsPerLook = 1 << 16;

// The mask stands in for a remainder and needs kPixelsPerLook to be a power of two. It is true at
// 0, 65536, 131072 and so on.
bool TimeToLook(std::size_t i)
{
  return (i & (kPixelsPerLook - 1)) == 0;
}

// Closes the file if an exception, such as a failed vector allocation, leaves the writer. The
// ordinary way out is Finish, which also reports the result of closing.
struct FileCloser
{
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenForWriting(const wxString& name)
{
  return FilePtr(std::fopen(name.fn_str().data(), "wb"));
}

// Flushes and closes, reporting an error of either.
bool Finish(FilePtr file)
{
  // Buffered bytes may only meet a full disk here, so a writer's success is not final before the
  // flush. ferror also catches an earlier failed write.
  const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
  // release keeps the deleter from closing a second time, and fclose stands first in the condition
  // so that it runs even after a failed flush.
  return std::fclose(file.release()) == 0 && flushed;
}

// Writes the low byte first whatever the byte order of the machine: 0x1234 becomes 34 12.
void PutLittle16(std::vector<unsigned char>& out, unsigned v)
{
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void PutLittle32(std::vector<unsigned char>& out, std::uint32_t v)
{
  PutLittle16(out, v & 0xFFFF);
  PutLittle16(out, v >> 16);
}

// ------------------------------------------------------------------ PNG

// Whether every alpha is 255: the bytes ANDed together, which the compiler
// does a vector at a time, in pieces of a few milliseconds between which a
// cancel is looked at (a picture of gigabytes takes a second to read).
// False once cancelled.
bool AllOpaque(const unsigned char* alpha, std::size_t pixels, const WorkControl* work)
{
  const std::size_t piece = std::size_t{1} << 22;
  for (std::size_t start = 0; start < pixels; start += piece) {
    if (Cancelled(work)) {
      return false;
    }
    const std::size_t end = std::min(pixels, start + piece);
    // A single alpha below 255 clears at least one bit for good, so one comparison after the piece
    // is enough.
    unsigned char all = 255;
    for (std::size_t i = start; i < end; ++i) {
      all = static_cast<unsigned char>(all & alpha[i]);
    }
    if (all != 255) {
      return false;
    }
  }
  return true;
}

// RGB when every pixel is opaque (a quarter fewer bytes to deflate and
// store), RGB and alpha otherwise.
bool WritePng(std::FILE* file, const PictureView& picture, const WorkControl* work)
{
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  // A cancel gives false here as well; the RGBA layout this selects would still describe an opaque
  // picture correctly.
  const bool opaque = AllOpaque(picture.alpha, pixels, work);
  noise::utils::PngLayout layout;
  layout.width = picture.width;
  layout.height = picture.height;
  layout.bitDepth = 8;
  layout.colour = opaque ? noise::utils::PngColour::Rgb : noise::utils::PngColour::RgbAlpha;
  const std::size_t width = static_cast<std::size_t>(picture.width);
  // The encoder asks for rows by number. The callback only reads the picture and fills the row it
  // is given, keeping nothing between calls.
  return noise::utils::WritePngFile(
    file, layout,
    [&](int y, unsigned char* row) {
      const std::size_t start = static_cast<std::size_t>(y) * width;
      if (opaque) {
        std::memcpy(row, &picture.rgb[start * 3], width * 3);
        return;
      }
      for (std::size_t x = 0; x < width; ++x) {
        std::memcpy(&row[x * 4], &picture.rgb[(start + x) * 3], 3);
        row[x * 4 + 3] = picture.alpha[start + x];
      }
    },
    work);
}

// ----------------------------------------------------------------- JPEG

struct JpegErrors
{
  // Must stay the first member: libjpeg hands back a pointer to the manager, and JpegFailed casts
  // it to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg's own handler ends the process, and a replacement must not return to the library, so
// this one jumps back into WriteJpeg.
void JpegFailed(j_common_ptr info)
{
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

// Writes the colours only, as JPEG has no alpha. Rows go from the picture straight to libjpeg
// without a copy.
bool WriteJpeg(std::FILE* file, const PictureView& picture, const WorkControl* work)
{
  jpeg_compress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFailed;
  errors.manager.emit_message = JpegQuiet;
  // Returns 0 when set and 1 when JpegFailed jumps here. It has to be set before the first library
  // call that may fail. longjmp runs no destructors, so no object that needs one may be created
  // below this point.
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set before, and the quality adjusts
  // the defaults after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kJpegQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (info.next_scanline < info.image_height) {
    if (Cancelled(work)) {
      jpeg_destroy_compress(&info);
      return false;
    }
    // libjpeg's row type is not const although the compressor only reads it. The row number is
    // widened first so that the offset does not overflow an int.
    JSAMPROW row = const_cast<JSAMPROW>(&picture.rgb[static_cast<std::size_t>(info.next_scanline) * picture.width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Writes what is still buffered and the end marker. The cancelled path above skips this and only
  // frees the memory.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// ------------------------------------------------------------------ BMP

bool WriteBmp(std::FILE* file, const PictureView& picture, const WorkControl* work)
{
  // BMP rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16.
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(picture.width) * 3 + 3) & ~std::uint64_t(3);
  const std::uint64_t imageBytes = rowBytes * static_cast<std::uint64_t>(picture.height);
  // The file size is a 32-bit field in the header, so a larger picture cannot be stored and is
  // refused before anything is written.
  if (imageBytes + 54 > 0xFFFFFFFFu) {
    return false;
  }
  std::vector<unsigned char> header;
  header.push_back('B');
  header.push_back('M');
  PutLittle32(header, static_cast<std::uint32_t>(imageBytes + 54));
  PutLittle32(header, 0);
  // The pixels start after the 14-byte file header and the 40-byte info header that the next field
  // announces.
  PutLittle32(header, 54);
  PutLittle32(header, 40);
  PutLittle32(header, static_cast<std::uint32_t>(picture.width));
  // A positive height declares the rows to run from the bottom up, which the loop below must
  // match.
  PutLittle32(header, static_cast<std::uint32_t>(picture.height));
  PutLittle16(header, 1);
  PutLittle16(header, 24);
  PutLittle32(header, 0); // no compression
  PutLittle32(header, static_cast<std::uint32_t>(imageBytes));
  PutLittle32(header, 2835); // 72 dots an inch
  PutLittle32(header, 2835);
  PutLittle32(header, 0);
  PutLittle32(header, 0);
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
    return false;
  }
  // Bottom row first, blue green red.
  std::vector<unsigned char> row(rowBytes, 0);
  // The loop over x never touches the padding at the end of the row, so it keeps the zeros it was
  // created with.
  for (int y = picture.height - 1; y >= 0; --y) {
    if (Cancelled(work)) {
      return false;
    }
    const unsigned char* rgb = &picture.rgb[static_cast<std::size_t>(y) * picture.width * 3];
    for (int x = 0; x < picture.width; ++x) {
      row[x * 3] = rgb[x * 3 + 2];
      row[x * 3 + 1] = rgb[x * 3 + 1];
      row[x * 3 + 2] = rgb[x * 3];
    }
    if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) {
      return false;
    }
  }
  return true;
}

// ----------------------------------------------------------------- TIFF

int SilentTiff(TIFF*, void*, const char*, const char*, va_list)
{
  // Handled: a failure is the caller's to report.
  return 1;
}

// RGBA through libtiff: Deflate with the horizontal predictor, lossless and
// far smaller than the raw samples, in strips of about 256 KiB; BigTIFF
// where the raw samples would not fit a classic TIFF's 4 GiB. libtiff
// writes through a descriptor of its own on the same open file.
bool WriteTiff(std::FILE* file, const PictureView& picture, const WorkControl* work)
{
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(picture.width) * 4;
  const std::uint64_t dataBytes = rowBytes * static_cast<std::uint64_t>(picture.height);
  std::fflush(file);
  // TIFFClose closes the descriptor it was given. A duplicate leaves the original to Finish, while
  // both share one file position.
  const int fd = ::dup(::fileno(file));
  if (fd < 0) {
    return false;
  }
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) {
    ::close(fd);
    return false;
  }
  TIFFOpenOptionsSetErrorHandlerExtR(options, SilentTiff, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, SilentTiff, nullptr);
  // The limit lies 1 MiB below 4 GiB, which leaves room for what the file holds besides the
  // samples. The string "picture" is just the name libtiff knows the file by.
  TIFF* tiff = TIFFFdOpenExt(fd, "picture", dataBytes > 0xFFF00000u ? "w8" : "w", options);
  TIFFOpenOptionsFree(options);
  if (tiff == nullptr) {
    ::close(fd);
    return false;
  }
  const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
  // At 1024 pixels a row has 4096 bytes and a strip 64 rows. Above 65536 pixels the division gives
  // 0 and the outer max makes it one row per strip.
  const std::uint32_t rowsPerStrip =
    static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (256u * 1024u) / std::max<std::uint64_t>(rowBytes, 1)));
  // The chain stops at the first tag refused. Compression must come before the predictor, because
  // libtiff knows the predictor tag only once a codec that has it is chosen.
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(picture.width)) == 1 &&
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(picture.height)) == 1 &&
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4) == 1 && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra) == 1 &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1 &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) == 1 &&
            TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) == 1 &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) == 1;
  // libtiff may change the row it is given (the predictor works in place).
  std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes));
  for (int y = 0; ok && y < picture.height; ++y) {
    if (Cancelled(work)) {
      ok = false;
      break;
    }
    const std::size_t start = static_cast<std::size_t>(y) * picture.width;
    // The row is filled anew each time, so what libtiff did to it for the previous line does no
    // harm.
    for (int x = 0; x < picture.width; ++x) {
      std::memcpy(&row[static_cast<std::size_t>(x) * 4], &picture.rgb[(start + x) * 3], 3);
      row[static_cast<std::size_t>(x) * 4 + 3] = picture.alpha[start + x];
    }
    ok = TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
  }
  // TIFFClose returns nothing, so the last strip and the directory are flushed here, where a
  // failure can still be seen.
  ok = ok && TIFFFlush(tiff) == 1;
  // Closes fd as well.
  TIFFClose(tiff);
  return ok;
}

// ------------------------------------------------------------------ GIF

std::uint32_t PackRgb(const unsigned char* rgb)
{
  // Gives 0xRRGGBB: 255, 128, 0 becomes 0xFF8000. This number is the key in the colour maps and
  // the form of the palette entries.
  return (static_cast<std::uint32_t>(rgb[0]) << 16) | (static_cast<std::uint32_t>(rgb[1]) << 8) | rgb[2];
}

// A distinct colour and the number of pixels that have it, at least one.
struct ColourCount
{
  std::uint32_t colour;
  std::uint64_t count;
};

int Channel(std::uint32_t colour, int channel)
{
  // Channel 0 is red, shifted down by 16, 1 green by 8 and 2 blue by 0.
  return static_cast<int>((colour >> (16 - 8 * channel)) & 0xFF);
}

// Median cut: the box with the widest channel range is split at the
// median pixel of that channel until there are enough boxes. Returns the
// palette; index receives each colour's entry.
std::vector<std::uint32_t> MedianCut(std::vector<ColourCount> colours, std::size_t entries,
                                     std::unordered_map<std::uint32_t, int>& index, const WorkControl* work)
{
  // A range of colours, end excluded. The boxes together always cover the whole list without
  // overlap, and none is empty unless the list itself is.
  struct Box
  {
    std::size_t begin, end;
  };
  // Returns the largest spread of a channel in the box and stores which one it is; on a tie the
  // earlier channel wins. Starting from -1 makes sure a channel is set even when every spread is
  // 0.
  const auto widest = [&colours](const Box& box, int& channel) {
    int best = -1;
    for (int c = 0; c < 3; ++c) {
      int lo = 255;
      int hi = 0;
      for (std::size_t i = box.begin; i < box.end; ++i) {
        lo = std::min(lo, Channel(colours[i].colour, c));
        hi = std::max(hi, Channel(colours[i].colour, c));
      }
      if (hi - lo > best) {
        best = hi - lo;
        channel = c;
      }
    }
    return best;
  };

  std::vector<Box> boxes = {{0, colours.size()}};
  while (boxes.size() < entries) {
    // The empty palette is not a result: MakeGif asks for the cancel again before it uses it.
    if (Cancelled(work)) {
      return {};
    }
    // One past the last box stands for "none found".
    std::size_t chosen = boxes.size();
    int chosenChannel = 0;
    int chosenRange = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      int channel = 0;
      const int range = boxes[b].end - boxes[b].begin > 1 ? widest(boxes[b], channel) : 0;
      if (range > chosenRange) {
        chosen = b;
        chosenChannel = channel;
        chosenRange = range;
      }
    }
    // Every box holds colours without any spread, so nothing is left to split.
    if (chosen == boxes.size()) {
      break;
    }
    Box& box = boxes[chosen];
    // Sorts this box's part of the list only, so the ranges of the other boxes stay valid.
    std::sort(colours.begin() + box.begin, colours.begin() + box.end,
              [chosenChannel](const ColourCount& a, const ColourCount& b) {
                return Channel(a.colour, chosenChannel) < Channel(b.colour, chosenChannel);
              });
    std::uint64_t total = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      total += colours[i].count;
    }
    std::uint64_t seen = 0;
    std::size_t split = box.begin + 1;
    // Walks until half the pixels are passed. With counts 5, 1, 1, 1 the total is 8, and the first
    // colour alone reaches it. Stopping before the last colour leaves at least one for the upper
    // box.
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
      seen += colours[i].count;
      split = i + 1;
      if (seen * 2 >= total) {
        break;
      }
    }
    const Box upper{split, box.end};
    // The box is shortened before the push_back, which may move the vector's storage and leave the
    // reference dangling.
    box.end = split;
    boxes.push_back(upper);
  }

  std::vector<std::uint32_t> palette;
  for (const Box& box : boxes) {
    // The entry is the mean of the box's colours weighted by their pixels, so common colours pull
    // it towards themselves.
    std::uint64_t sum[3] = {0, 0, 0};
    std::uint64_t total = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      for (int c = 0; c < 3; ++c) {
        sum[c] += static_cast<std::uint64_t>(Channel(colours[i].colour, c)) * colours[i].count;
      }
      total += colours[i].count;
      // The mean is appended after this loop, so the current size is the position it will get.
      index[colours[i].colour] = static_cast<int>(palette.size());
    }
    std::uint32_t mean = 0;
    for (int c = 0; c < 3; ++c) {
      // Adding half the total rounds to nearest: a sum of 7 over 2 pixels gives 4 rather than 3.
      mean = (mean << 8) | static_cast<std::uint32_t>((sum[c] + total / 2) / total);
    }
    palette.push_back(mean);
  }
  return palette;
}

// Variable-length LZW codes, least significant bit first, in sub-blocks
// of at most 255 bytes.
class GifCodeWriter
{
public:
  explicit GifCodeWriter(std::vector<unsigned char>& out) : m_out(out) {}

  // New bits go above those still waiting. A 9-bit code 0x101 on an empty buffer puts out 0x01 and
  // keeps one bit. At most 7 bits wait between calls, so a 12-bit code fits easily.
  void Put(int code, int bits)
  {
    m_bitBuffer |= static_cast<std::uint32_t>(code) << m_bitCount;
    m_bitCount += bits;
    while (m_bitCount >= 8) {
      PutByte(static_cast<unsigned char>(m_bitBuffer & 0xFF));
      m_bitBuffer >>= 8;
      m_bitCount -= 8;
    }
  }

  void Finish()
  {
    // The last bits go out as a full byte, its unused upper bits zero.
    if (m_bitCount > 0) {
      PutByte(static_cast<unsigned char>(m_bitBuffer & 0xFF));
    }
    FlushBlock();
    // A block of length 0 ends the image data.
    m_out.push_back(0);
  }

private:
  void PutByte(unsigned char byte)
  {
    m_block[m_blockSize++] = byte;
    // A block's length is stored in one byte, so 255 is the most it can hold.
    if (m_blockSize == 255) {
      FlushBlock();
    }
  }
  void FlushBlock()
  {
    // An empty block must not be written here, since its zero length would read as the end of the
    // data.
    if (m_blockSize > 0) {
      m_out.push_back(static_cast<unsigned char>(m_blockSize));
      m_out.insert(m_out.end(), m_block, m_block + m_blockSize);
      m_blockSize = 0;
    }
  }

  std::vector<unsigned char>& m_out;
  std::uint32_t m_bitBuffer = 0;
  int m_bitCount = 0;
  unsigned char m_block[255];
  int m_blockSize = 0;
};

// False when cancelled, out then incomplete.
bool CompressLzw(const std::vector<std::uint8_t>& indices, int minCodeSize, std::vector<unsigned char>& out,
                 const WorkControl* work)
{
  // With a minCodeSize of 2 the codes 0 to 3 are pixels, 4 clears, 5 ends, and new strings start
  // at 6 with 3 bits. The indices 1 1 1 come out as 4, 1, 6, 5.
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  const int maxCodes = 4096;
  // next[prefix * 256 + byte]: the code of prefix followed by byte, or 0.
  std::vector<std::uint16_t> next(static_cast<std::size_t>(maxCodes) * 256, 0);
  // The slots filled since the last clear. Emptying these few thousand is far cheaper than wiping
  // the million entries of next.
  std::vector<int> used;

  GifCodeWriter writer(out);
  int codeSize = minCodeSize + 1;
  int nextCode = endCode + 1;
  writer.Put(clearCode, codeSize);
  if (indices.empty()) {
    writer.Put(endCode, codeSize);
    writer.Finish();
    return true;
  }
  int prefix = indices[0];
  for (std::size_t i = 1; i < indices.size(); ++i) {
    if (TimeToLook(i) && Cancelled(work)) {
      return false;
    }
    const std::uint8_t byte = indices[i];
    const std::size_t slot = static_cast<std::size_t>(prefix) * 256 + byte;
    // The string is already known, so it grows by this byte and nothing is written yet. 0 can mean
    // "none" because new codes start above endCode.
    if (next[slot] != 0) {
      prefix = next[slot];
      continue;
    }
    writer.Put(prefix, codeSize);
    if (nextCode < maxCodes) {
      next[slot] = static_cast<std::uint16_t>(nextCode);
      used.push_back(static_cast<int>(slot));
      // The code just assigned is the first that does not fit the current width: with 3 bits that
      // is 8. GIF codes stop at 12 bits.
      if (nextCode == (1 << codeSize) && codeSize < 12) {
        ++codeSize;
      }
      ++nextCode;
    } else {
      // Table full: start afresh.
      writer.Put(clearCode, codeSize);
      for (int s : used) {
        next[static_cast<std::size_t>(s)] = 0;
      }
      used.clear();
      codeSize = minCodeSize + 1;
      nextCode = endCode + 1;
    }
    // The byte that could not extend the old string begins the next one.
    prefix = byte;
  }
  writer.Put(prefix, codeSize);
  writer.Put(endCode, codeSize);
  writer.Finish();
  return true;
}

// MakeGifImage, looking at the cancel request as it goes: false when it
// came, gif then incomplete.
bool MakeGif(const PictureView& picture, GifImage& gif, const WorkControl* work);

bool WriteGif(std::FILE* file, const PictureView& picture, const WorkControl* work)
{
  // GIF stores width and height in 16 bits each.
  if (picture.width > 0xFFFF || picture.height > 0xFFFF) {
    return false;
  }
  GifImage gif;
  if (!MakeGif(picture, gif, work)) {
    return false;
  }
  // The colour table holds a power of two entries, at least 2.
  int tableBits = 1;
  // A palette of 5 colours needs 3 bits and gets a table of 8 entries.
  while ((1 << tableBits) < static_cast<int>(gif.palette.size() / 3)) {
    ++tableBits;
  }
  std::vector<unsigned char> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutLittle16(out, static_cast<unsigned>(picture.width));
  PutLittle16(out, static_cast<unsigned>(picture.height));
  // The top bit announces a global colour table, and the low three bits hold its size as tableBits
  // - 1: 3 bits give 0xA2.
  out.push_back(static_cast<unsigned char>(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
  out.push_back(0); // background colour index
  out.push_back(0); // no aspect ratio
  std::vector<unsigned char> table = gif.palette;
  // Three bytes per entry; the entries beyond the palette are black and no index refers to them.
  table.resize(static_cast<std::size_t>(3) << tableBits, 0);
  out.insert(out.end(), table.begin(), table.end());
  if (gif.transparentIndex >= 0) {
    // A graphic control extension, whose flag 1 says that the index near its end is transparent.
    // It must come before the image it applies to.
    const unsigned char control[] = {0x21, 0xF9, 4, 1, 0, 0, static_cast<unsigned char>(gif.transparentIndex), 0};
    out.insert(out.end(), control, control + sizeof control);
  }
  out.push_back(0x2C);
  PutLittle16(out, 0);
  PutLittle16(out, 0);
  PutLittle16(out, static_cast<unsigned>(picture.width));
  PutLittle16(out, static_cast<unsigned>(picture.height));
  out.push_back(0); // no local table, not interlaced
  // GIF wants at least 2 here, even for a table of two colours.
  const int minCodeSize = std::max(2, tableBits);
  out.push_back(static_cast<unsigned char>(minCodeSize));
  if (!CompressLzw(gif.indices, minCodeSize, out, work)) {
    return false;
  }
  out.push_back(0x3B);
  return std::fwrite(out.data(), 1, out.size(), file) == out.size();
}

// Goes over the pixels twice: first to count the colours of the opaque ones, then, with the
// palette settled, to give every pixel its index.
bool MakeGif(const PictureView& picture, GifImage& gif, const WorkControl* work)
{
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  bool transparent = false;
  std::unordered_map<std::uint32_t, std::uint64_t> counts;
  for (std::size_t i = 0; i < pixels; ++i) {
    if (TimeToLook(i) && Cancelled(work)) {
      return false;
    }
    if (picture.alpha[i] < kAlphaThreshold) {
      transparent = true;
      continue;
    }
    ++counts[PackRgb(&picture.rgb[i * 3])];
  }
  // An index is one byte, so there are 256 entries at most, and transparency takes one of them.
  const std::size_t entries = transparent ? 255 : 256;
  std::vector<ColourCount> colours;
  for (const auto& entry : counts) {
    colours.push_back({entry.first, entry.second});
  }
  // The map's order is no order: sort, so that the same picture always
  // gives the same file.
  std::sort(colours.begin(), colours.end(),
            [](const ColourCount& a, const ColourCount& b) { return a.colour < b.colour; });

  std::unordered_map<std::uint32_t, int> index;
  std::vector<std::uint32_t> palette;
  // Few enough colours are all kept exactly; only a larger number is averaged by MedianCut.
  if (colours.size() <= entries) {
    for (const ColourCount& c : colours) {
      index[c.colour] = static_cast<int>(palette.size());
      palette.push_back(c.colour);
    }
  } else {
    palette = MedianCut(colours, entries, index, work);
    // Has to stop before the index pass: a cancelled MedianCut leaves index unfilled, and looking
    // up a missing colour would quietly give entry 0.
    if (Cancelled(work)) {
      return false;
    }
  }

  gif = GifImage();
  if (transparent) {
    // The transparent entry comes last, so its index is at most 255 and the colours keep theirs.
    gif.transparentIndex = static_cast<int>(palette.size());
    palette.push_back(0);
  }
  for (std::uint32_t colour : palette) {
    gif.palette.push_back(static_cast<std::uint8_t>(colour >> 16));
    gif.palette.push_back(static_cast<std::uint8_t>(colour >> 8));
    gif.palette.push_back(static_cast<std::uint8_t>(colour));
  }
  // Without any pixels there are no colours either; one black entry keeps the palette from being
  // empty.
  if (gif.palette.empty()) {
    gif.palette.assign(3, 0);
  }
  gif.indices.resize(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    if (TimeToLook(i) && Cancelled(work)) {
      return false;
    }
    // The same threshold as in the counting pass, so every colour looked up here was counted and a
    // transparent pixel always has its entry.
    gif.indices[i] = picture.alpha[i] < kAlphaThreshold
                       ? static_cast<std::uint8_t>(gif.transparentIndex)
                       : static_cast<std::uint8_t>(index[PackRgb(&picture.rgb[i * 3])]);
  }
  return true;
}

} // namespace

GifImage MakeGifImage(const PictureView& picture)
{
  GifImage gif;
  // Without a work control MakeGif cannot be cancelled, so its result needs no check.
  MakeGif(picture, gif, nullptr);
  return gif;
}

bool WritePictureFile(const wxString& fileName, PictureType type, const PictureView& picture,
                      const noise::utils::WorkControl* work)
{
  // Refused before ReplaceFile is called, so the writers can count on at least one pixel.
  if (picture.width <= 0 || picture.height <= 0) {
    return false;
  }
  return ReplaceFile(fileName, [&](const wxString& temporaryName) {
    FilePtr file = OpenForWriting(temporaryName);
    if (!file) {
      return false;
    }
    // Stays false for a type the switch does not know, which then counts as a failed write.
    bool written = false;
    switch (type) {
    case PictureType::Png:
      written = WritePng(file.get(), picture, work);
      break;
    case PictureType::Jpeg:
      written = WriteJpeg(file.get(), picture, work);
      break;
    case PictureType::Bmp:
      written = WriteBmp(file.get(), picture, work);
      break;
    case PictureType::Tif:
      written = WriteTiff(file.get(), picture, work);
      break;
    case PictureType::Gif:
      written = WriteGif(file.get(), picture, work);
      break;
    }
    // A cancel during the write keeps the file that was there.
    return Finish(std::move(file)) && written && (work == nullptr || !work->IsCancelled());
  });
}

} // namespace texmill
