/*
 * Maps a list of file names to picture types, one parameterised test per name, and pins a
 * case-sensitive search through the whole path, in a fixed order, that falls back to Gif.
 */
#include "render/picture_type.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace
{

using texmill::PictureType;
using texmill::PictureTypeFromFileName;

struct NameCase
{
  const char* name;
  PictureType expected;
};

// GoogleTest finds this by the argument's type and uses it to show the file name in messages
// instead of the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os)
{
  *os << '"' << c.name << '"';
}

// Test names from the file names: letters and digits kept, the rest "_".
std::string CaseName(const ::testing::TestParamInfo<NameCase>& info)
{
  // Test names must be unique and not empty; the index ensures both, as in 6_out_gif, and 8_ for
  // the empty name.
  std::string name = std::to_string(info.index) + "_";
  for (const char* p = info.param.name; *p != '\0'; ++p) {
    // isalnum takes values of unsigned char only, so the bytes of a non-ASCII name, which may be
    // negative as char, need the cast.
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}

class PictureTypeFromName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(PictureTypeFromName, ChoosesTheFirstMatchInTableOrder)
{
  EXPECT_EQ(PictureTypeFromFileName(wxString::FromUTF8(GetParam().name)), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
  Names, PictureTypeFromName,
  ::testing::Values(NameCase{"out.jpg", PictureType::Jpeg}, NameCase{"out.jpeg", PictureType::Jpeg},
                    NameCase{"/tmp/out.png", PictureType::Png}, NameCase{"out.bmp", PictureType::Bmp},
                    NameCase{"out.tif", PictureType::Tif}, NameCase{"out.tiff", PictureType::Tif},
                    NameCase{"out.gif", PictureType::Gif}, NameCase{"vedodir", PictureType::Gif},
                    NameCase{"", PictureType::Gif},
                    // Case-sensitive: an upper-case extension is not seen.
                    NameCase{"picture.PNG", PictureType::Gif}, NameCase{"picture.JPG", PictureType::Gif},
                    // Directories count, and earlier rules win wherever they match.
                    NameCase{"/home/user/png/out.bmp", PictureType::Png},
                    NameCase{"/x/bmp/out.png", PictureType::Png}, NameCase{"tif.jpg", PictureType::Jpeg},
                    NameCase{"/data/bmpjpeg", PictureType::Jpeg}, NameCase{"/tiles/a.bmp.gif", PictureType::Bmp},
                    NameCase{"/tmp/\xc3\xa4pfel.png", PictureType::Png}),
  CaseName);

} // namespace
