#include "render/picture_type.h"

#include <gtest/gtest.h>

namespace
{

using texmill::PictureType;
using texmill::PictureTypeFromFileName;

struct NameCase
{
  const char* name;
  PictureType expected;
};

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
                    NameCase{"/tmp/\xc3\xa4pfel.png", PictureType::Png}));

} // namespace
