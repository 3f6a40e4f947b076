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
    EXPECT_NE(std::string(format.wildcard).find(std::string("*.") + format.extensions[0]), std::string::npos);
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
}

} // namespace
