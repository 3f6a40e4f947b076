// exr_reader.h: an OpenEXR height map read back with the library, for the
// tests of the writer and of the commands that use it.

#ifndef TEXMILL_TESTS_SUPPORT_EXR_READER_H
#define TEXMILL_TESTS_SUPPORT_EXR_READER_H

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>

#include <string>
#include <vector>

namespace texmill_test
{

struct ExrRead
{
  bool ok = false;
  int width = 0;
  int height = 0;
  /// The names of the channels, in the file's order.
  std::vector<std::string> channels;
  /// Whether every channel holds 32-bit floats.
  bool floats = false;
  /// The "Y" channel, row after row.
  std::vector<float> values;
};

inline ExrRead ReadExr(const std::string& path)
{
  ExrRead read;
  try {
    Imf::InputFile file(path.c_str());
    const Imath::Box2i window = file.header().dataWindow();
    read.width = window.max.x - window.min.x + 1;
    read.height = window.max.y - window.min.y + 1;
    read.floats = true;
    for (auto channel = file.header().channels().begin(); channel != file.header().channels().end(); ++channel) {
      read.channels.push_back(channel.name());
      read.floats = read.floats && channel.channel().type == Imf::FLOAT;
    }
    read.values.assign(static_cast<std::size_t>(read.width) * read.height, 0.0f);
    Imf::FrameBuffer frame;
    char* origin = reinterpret_cast<char*>(read.values.data()) -
                   (static_cast<std::ptrdiff_t>(window.min.x) + static_cast<std::ptrdiff_t>(window.min.y) * read.width) *
                     static_cast<std::ptrdiff_t>(sizeof(float));
    frame.insert("Y", Imf::Slice(Imf::FLOAT, origin, sizeof(float), sizeof(float) * read.width));
    file.setFrameBuffer(frame);
    file.readPixels(window.min.y, window.max.y);
    read.ok = true;
  } catch (...) {
    read.ok = false;
  }
  return read;
}

} // namespace texmill_test

#endif
