// The one table of output files: what a name's extension picks, in every
// format and among the height maps only, and the lists the messages show.

#include "render/output_formats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace texmill;

namespace
{

TEST(OutputFormats, TheExtensionPicksTheFormatPicturesFirst)
{
  const struct
  {
    const char* name;
    FormatGroup group;
    bool known;
    RenderMode mode;
  } cases[] = {
    {"a.png", FormatGroup::All, true, RenderMode::Texture},
    {"a.TIF", FormatGroup::All, true, RenderMode::Texture},
    {"a.raw", FormatGroup::All, true, RenderMode::Raw},
    {"a.ter", FormatGroup::All, true, RenderMode::Terrain},
    {"a.r16", FormatGroup::All, true, RenderMode::HeightR16},
    {"a.EXR", FormatGroup::All, true, RenderMode::HeightExr},
    {"terrain.png", FormatGroup::HeightMaps, true, RenderMode::HeightPng},
    {"/a/b/T.PNG", FormatGroup::HeightMaps, true, RenderMode::HeightPng},
    {"h.r16", FormatGroup::HeightMaps, true, RenderMode::HeightR16},
    {"h.RAW", FormatGroup::HeightMaps, true, RenderMode::HeightR16},
    {"h.tif", FormatGroup::HeightMaps, true, RenderMode::HeightTiff},
    {"h.Tiff", FormatGroup::HeightMaps, true, RenderMode::HeightTiff},
    {"h.exr", FormatGroup::HeightMaps, true, RenderMode::HeightExr},
    {"h.jpg", FormatGroup::HeightMaps, false, RenderMode::Texture},
    {"h.ter", FormatGroup::HeightMaps, false, RenderMode::Texture},
    {"h.ter", FormatGroup::Pictures, false, RenderMode::Texture},
    {"png", FormatGroup::All, false, RenderMode::Texture},
    {".png", FormatGroup::All, false, RenderMode::Texture},
    {"a.", FormatGroup::All, false, RenderMode::Texture},
    {"out.png/h", FormatGroup::All, false, RenderMode::Texture},
    {"a.webp", FormatGroup::All, false, RenderMode::Texture},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OutputFormat* format = OutputFormatOfName(c.name, c.group);
    ASSERT_EQ(format != nullptr, c.known);
    if (c.known) {
      EXPECT_EQ(format->mode, c.mode);
    }
  }
}

TEST(OutputFormats, EveryHeightFieldModeHasOneEntryTheWindowCanAskFor)
{
  std::set<RenderMode> seen;
  for (const OutputFormat& format : OutputFormats()) {
    ASSERT_NE(format.extensions[0], nullptr);
    if (format.IsPicture()) {
      EXPECT_EQ(&OutputFormatOfPicture(format.picture), &format);
      continue;
    }
    SCOPED_TRACE(RenderModeName(format.mode));
    EXPECT_TRUE(seen.insert(format.mode).second);
    EXPECT_EQ(OutputFormatOfMode(format.mode), &format);
    // The dialog offers the extension the window adds to a bare name.
    EXPECT_NE(ExportWildcard(format).Find(wxString("*.") + format.extensions[0]), wxNOT_FOUND);
    EXPECT_NE(std::string(format.menuText), "");
    EXPECT_NE(std::string(format.exportingLine), "");
    EXPECT_NE(std::string(format.writeFailed), "");
    if (IsHeightMapMode(format.mode)) {
      EXPECT_EQ(&OutputFormatOfMode(format.heightMap), &format);
    }
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(OutputFormatOfMode(RenderMode::Grayscale), nullptr);
}

TEST(OutputFormats, ListsNameEachExtensionOnceInTableOrder)
{
  EXPECT_EQ(ExtensionList(FormatGroup::All, " or "), ".png, .jpg, .jpeg, .bmp, .tif, .tiff, .gif, .ter, .raw, .r16 or .exr");
  EXPECT_EQ(ExtensionList(FormatGroup::HeightMaps, " or "), ".png, .r16, .raw, .tif, .tiff or .exr");
  EXPECT_EQ(ExtensionList(FormatGroup::Pictures, ", "), ".png, .jpg, .jpeg, .bmp, .tif, .tiff, .gif");
  EXPECT_EQ(ExtensionList(FormatGroup::SixteenBitHeightMaps, " or "), ".png, .r16 or .raw");
}

// The dialogs offer every extension a save takes (the picture filter once
// lacked .jpg and .tiff, so that such files were hidden), and an export's
// only those that name it among the exports.
TEST(OutputFormats, DialogFiltersComeFromTheExtensions)
{
  EXPECT_EQ(PictureWildcard(), "*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.gif");
  for (const OutputFormat& format : OutputFormats()) {
    if (!format.IsPicture()) {
      continue;
    }
    for (const char* extension : format.extensions) {
      if (extension != nullptr) {
        EXPECT_NE(PictureWildcard().Find(wxString("*.") + extension), wxNOT_FOUND) << extension;
      }
    }
  }
  const struct
  {
    RenderMode mode;
    const char* wildcard;
  } exports[] = {
    {RenderMode::Terrain, "Ter Files (*.ter)|*.ter"},
    {RenderMode::Raw, "Raw Files (*.raw)|*.raw"},
    {RenderMode::HeightPng, "PNG Files (*.png)|*.png"},
    {RenderMode::HeightR16, "R16 Files (*.r16)|*.r16"},
    {RenderMode::HeightTiff, "TIFF Files (*.tif;*.tiff)|*.tif;*.tiff"},
    {RenderMode::HeightExr, "OpenEXR Files (*.exr)|*.exr"},
  };
  for (const auto& e : exports) {
    EXPECT_EQ(ExportWildcard(*OutputFormatOfMode(e.mode)), e.wildcard);
  }
  EXPECT_EQ(DefaultPictureFormat().picture, PictureType::Png);
}

TEST(OutputFormats, TheHelpNamesEveryExtensionWithWhatItMakes)
{
  EXPECT_EQ(OutputExtensionsHelp(),
            "OUTPUT's extension picks the output: .png .jpg .jpeg .bmp .tif .tiff .gif a picture, .ter a TerraGen "
            "terrain file, .raw a raw 16-bit big-endian height field, .r16 a 16-bit little-endian height map, .exr an "
            "OpenEXR height map. With --mode height: .png a 16-bit grayscale PNG, .r16 or .raw 16-bit little-endian "
            "samples, .tif or .tiff 32-bit float TIFF, .exr 32-bit float OpenEXR, the map's values unchanged.");
}

} // namespace
