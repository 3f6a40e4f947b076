/*
 * Checks how a file name is turned into a picture type and the name to write. A table of names
 * runs through one parameterised test, which asks PictureFileFromName for a verdict and then
 * compares the type and the resulting name, or, for a refused name, that the result was left
 * alone. A separate test fixes the wording of the line shown for an unsupported type. The table's
 * rows share no state, so a new name needs only a new row.
 */
#include "render/picture_type.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace
{

using texmill::PictureFile;
using texmill::PictureFileFromName;
using texmill::PictureType;

// A refused row is compared on the name and the verdict alone.
struct NameCase
{
  const char* name;
  bool accepted;
  PictureType expected;
  const char* written; // the name written, when it is not the name given
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// NameCase; otherwise a failure would print the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os)
{
  *os << '"' << c.name << '"';
}

// Test names from the file names: letters and digits kept, the rest "_".
std::string CaseName(const ::testing::TestParamInfo<NameCase>& info)
{
  // Test names must be unique, and different file names can turn into the same letters; the index
  // keeps them apart. The fifth row, "out.tif", becomes "4_out_tif".
  std::string name = std::to_string(info.index) + "_";
  for (const char* p = info.param.name; *p != '\0'; ++p) {
    // The cast matters for the UTF-8 row: its bytes above 127 may be negative as plain char, which
    // isalnum does not accept.
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}

class PictureTypeFromName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(PictureTypeFromName, TheExtensionAloneDecides)
{
  const NameCase& c = GetParam();
  const wxString name = wxString::FromUTF8(c.name);
  PictureFile file;
  // A marker, so that a refused name that still wrote to the result would show.
  file.fileName = "untouched";
  ASSERT_EQ(PictureFileFromName(name, file), c.accepted);
  if (!c.accepted) {
    EXPECT_EQ(file.fileName, "untouched");
    return;
  }
  EXPECT_EQ(file.type, c.expected);
  // A null written name means the given name is expected back unchanged, as for "out.jpg";
  // "vedodir" must come back as "vedodir.png".
  EXPECT_EQ(file.fileName, c.written ? wxString::FromUTF8(c.written) : name);
}

// Fills the type column of refused rows; the test returns before it would compare it.
const PictureType kNone = PictureType::Png;

INSTANTIATE_TEST_SUITE_P(
  Names, PictureTypeFromName,
  ::testing::Values(NameCase{"out.jpg", true, PictureType::Jpeg, nullptr},
                    NameCase{"out.jpeg", true, PictureType::Jpeg, nullptr},
                    NameCase{"/tmp/out.png", true, PictureType::Png, nullptr},
                    NameCase{"out.bmp", true, PictureType::Bmp, nullptr},
                    NameCase{"out.tif", true, PictureType::Tif, nullptr},
                    NameCase{"out.tiff", true, PictureType::Tif, nullptr},
                    NameCase{"out.gif", true, PictureType::Gif, nullptr},
                    // Without regard to case.
                    NameCase{"picture.PNG", true, PictureType::Png, nullptr},
                    NameCase{"picture.Jpg", true, PictureType::Jpeg, nullptr},
                    NameCase{"picture.TIFF", true, PictureType::Tif, nullptr},
                    // Folders and earlier parts of the name do not count.
                    NameCase{"out/jpg_renders/texture.png", true, PictureType::Png, nullptr},
                    NameCase{"out/bmp/texture.gif", true, PictureType::Gif, nullptr},
                    NameCase{"/tiles/a.bmp.gif", true, PictureType::Gif, nullptr},
                    NameCase{"/tmp/\xc3\xa4pfel.png", true, PictureType::Png, nullptr},
                    // No extension: PNG, and the name says so.
                    NameCase{"vedodir", true, PictureType::Png, "vedodir.png"},
                    NameCase{"/data/bmpjpeg", true, PictureType::Png, "/data/bmpjpeg.png"},
                    NameCase{"/data/v1.2/texture", true, PictureType::Png, "/data/v1.2/texture.png"},
                    NameCase{"/data/.texture", true, PictureType::Png, "/data/.texture.png"},
                    // Any other extension is refused.
                    NameCase{"x.webp", false, kNone, nullptr}, NameCase{"out.jpg.txt", false, kNone, nullptr},
                    NameCase{"texture.", false, kNone, nullptr}, NameCase{"a.pngx", false, kNone, nullptr}),
  CaseName);

TEST(PictureTypeLine, NamesTheFileAndTheSupportedTypes)
{
  EXPECT_EQ(texmill::UnsupportedPictureLine("/tmp/x.webp"),
            "Error: Could not write the image file /tmp/x.webp: the type is not supported. Supported types: .png, "
            ".jpg, .jpeg, .bmp, .tif, .tiff, .gif.");
}

} // namespace
