// The height-field exports through the window: their dialogs, the files a
// full render writes, checked byte by byte against a map built here, and
// the report of a file that cannot be written.

#include "files_test_util.h"

#include "noisemap/noiseutils.h"
#include "render/map_report.h"
#include "tests/support/exr_reader.h"
#include "tests/support/height_map_readers.h"

#include <libnoise/noise.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace texmill_test;

namespace
{

// Each export test edits the project tree and the surface controls, sends a menu command whose
// dialog is answered by the test, then reads back the status line and the file. The expected bytes
// come from a separate libnoise build of the same map, so the inputs on both sides must agree:
// these two sizes with the "8x4" that SetUp puts in the root label, and kScale with the
// "Scale=1000.0" that AddScale puts in the tree. If one changes without the other, the comparisons
// fail although the exporter is right.
const int kWidth = 8;
const int kHeight = 4;
const double kScale = 1000.0;

// The numbers are passed to the surface radio box as its selection, so they must follow the order
// of its buttons.
enum class Surface
{
  Plane = 0,
  Cylinder = 1,
  Sphere = 2
};

// The map the render should build: the project's Perlin (libnoise's default
// apart from the quality), optionally scaled, over the default area.
void BuildExpectedMap(Surface surface, bool scaled, noise::utils::NoiseMap& map, bool seamless = false)
{
  // Both modules stay alive until the end of the function because libnoise links modules by
  // address: scale keeps a pointer to perlin, and the builder keeps one to its source until
  // BuildMap has run.
  noise::module::Perlin perlin;
  perlin.SetNoiseQuality(noise::QUALITY_BEST);
  noise::module::ScaleBias scale;
  scale.SetSourceModule(0, perlin);
  scale.SetScale(kScale);
  scale.SetBias(0.0);
  // The cast gives both arms a common base type. ScaleBias and Perlin are siblings, neither
  // converts to the other, and the conditional would not compile without it. The result is a
  // reference, so no module is copied.
  const noise::module::Module& source = scaled ? static_cast<const noise::module::Module&>(scale) : perlin;
  noise::utils::NullProgress progress;
  if (surface == Surface::Plane) {
    noise::utils::NoiseMapBuilderPlane builder;
    builder.SetSource(source);
    builder.SetTarget(map);
    builder.SetTargetSize(kWidth, kHeight);
    builder.SetArea(-1.0, 1.0, -1.0, 1.0);
    // Only the plane takes the seamless flag; the cylinder and sphere branches ignore it.
    builder.SetSeamless(seamless);
    builder.BuildMap(progress);
  } else if (surface == Surface::Cylinder) {
    noise::utils::NoiseMapBuilderCylinder builder;
    builder.SetSource(source);
    builder.SetTarget(map);
    builder.SetTargetSize(kWidth, kHeight);
    builder.SetArea(-180.0, 180.0, -10.0, 10.0);
    builder.BuildMap(progress);
  } else {
    // The sphere's map is twice as wide as the label says.
    noise::utils::NoiseMapBuilderSphere builder;
    builder.SetSource(source);
    builder.SetTarget(map);
    builder.SetTargetSize(2 * kWidth, kHeight);
    // Latitudes come first here, then longitudes, while the cylinder's area above starts with its
    // angles.
    builder.SetArea(-90.0, 90.0, -180.0, 180.0);
    builder.BuildMap(progress);
  }
}

// Rounds down, so 0.9 becomes 0 and -0.5 becomes -1. A height that does not fit in 16 bits is not
// clamped to the nearer end: 40000 and -40000 both become -32768. NaN needs its own test because
// both comparisons are false for it, and converting it or an out-of-range double to an integer
// would be undefined.
std::int16_t ToSample(double v)
{
  const double f = std::floor(v);
  return (f < -32768.0 || f > 32767.0 || std::isnan(f)) ? std::int16_t(-32768) : static_cast<std::int16_t>(f);
}

// Low byte first: -2 is 0xFFFE as unsigned and is stored as FE FF. Going through the unsigned type
// keeps the shift from working on a negative number.
void PutLittle16(std::vector<unsigned char>& out, std::int16_t v)
{
  const std::uint16_t u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<unsigned char>(u & 0xFF));
  out.push_back(static_cast<unsigned char>(u >> 8));
}

// Appends the characters without the terminating zero, since the header's tags follow one another
// directly.
void PutText(std::vector<unsigned char>& out, const char* text)
{
  out.insert(out.end(), text, text + std::strlen(text));
}

// TerraGen layout at 240 metres spacing: header, then floor(2 v) per cell.
std::vector<unsigned char> ExpectedTerrain(const noise::utils::NoiseMap& map)
{
  // The size is taken from the map and not from kWidth, because a sphere's map is 16 by 4.
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  std::vector<unsigned char> out;
  PutText(out, "TERRAGENTERRAIN ");
  PutText(out, "SIZE");
  // The shorter side less one: 3 for both the 8 by 4 and the 16 by 4 map. The zero that follows
  // pads the field to four bytes, as it does after the other 16-bit header values.
  PutLittle16(out, static_cast<std::int16_t>(std::min(w, h) - 1));
  PutLittle16(out, 0);
  PutText(out, "XPTS");
  PutLittle16(out, static_cast<std::int16_t>(w));
  PutLittle16(out, 0);
  PutText(out, "YPTS");
  PutLittle16(out, static_cast<std::int16_t>(h));
  PutLittle16(out, 0);
  PutText(out, "SCAL");
  for (int i = 0; i < 3; ++i) {
    const unsigned char spacing[] = {0x00, 0x00, 0x70, 0x43}; // 240.0f
    out.insert(out.end(), spacing, spacing + 4);
  }
  PutText(out, "ALTW");
  PutLittle16(out, 136); // floor(32768 / 240)
  PutLittle16(out, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Doubling comes before rounding down, so 0.6 is stored as 1 here, while the raw layout
      // stores 0 for the same height.
      PutLittle16(out, ToSample(static_cast<double>(map.GetValue(x, y)) * 2.0));
    }
  }
  return out;
}

// Raw layout: floor(v) per cell, big-endian, no header.
std::vector<unsigned char> ExpectedRaw(const noise::utils::NoiseMap& map)
{
  std::vector<unsigned char> out;
  for (int y = 0; y < map.GetHeight(); ++y) {
    for (int x = 0; x < map.GetWidth(); ++x) {
      // The same sample as in the terrain file but with the bytes the other way round: -2 gives FF
      // FE.
      const std::uint16_t u = static_cast<std::uint16_t>(ToSample(map.GetValue(x, y)));
      out.push_back(static_cast<unsigned char>(u >> 8));
      out.push_back(static_cast<unsigned char>(u & 0xFF));
    }
  }
  return out;
}

// Shared by the plain and the parameterized export tests: it fixes the project's size, can add the
// scaling module, and runs one export from command to closed dialog.
class Export : public FilesTest
{
protected:
  void SetUp() override
  {
    FilesTest::SetUp();
    // The label carries both the project's name and its image size. "Default" comes back as the
    // file name the dialogs suggest, and 8x4 sets the size of the maps written.
    Tree()->SetItemText(Tree()->GetRootItem(), "Project Default 8x4");
  }

  /// Adds a ScaleBias after the Perlin, so the samples spread over
  /// thousands instead of -1 to 1 and every byte of the files matters.
  void AddScale()
  {
    const wxTreeItemId modules = Item("Modules");
    const wxTreeItemId scale = Tree()->AppendItem(modules, "ScaleBias");
    Tree()->SetItemBold(scale);
    // The new module reads from the existing Perlin through its source 0, matching
    // SetSourceModule(0, perlin) in BuildExpectedMap. The bias and scale below must match that
    // function too.
    Tree()->AppendItem(scale, "SourceModule=0 Perlin");
    Tree()->AppendItem(scale, "Bias=0.0");
    Tree()->AppendItem(scale, "Scale=1000.0");
  }

  /// Runs the export command, answering its dialog with path.
  std::shared_ptr<FileDialogSeen> RunExport(long command, const std::string& path, int answer = wxID_OK)
  {
    auto seen = std::make_shared<FileDialogSeen>();
    // wxTEST_DIALOG fails the test if the file dialog does not appear or if another dialog does.
    // Callers look at the status line and the file right after this returns, so they depend on the
    // render having ended by then.
    wxTEST_DIALOG(SendMenuCommand(frame, command), ExpectFileDialog(seen, path, answer));
    return seen;
  }
};

// ---------------------------------------------------------------------------
// The files a full render writes

struct FileCase
{
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* what;
  long command;
  Surface surface;
  bool scaled;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FileCase. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os)
{
  *os << c.what;
}

// The parameter is mixed in through WithParamInterface because the fixture already derives from a
// test class, and Export itself must remain usable with TEST_F.
class ExportedFile : public Export, public ::testing::WithParamInterface<FileCase>
{
};

TEST_P(ExportedFile, HoldsTheMapOfTheProject)
{
  const FileCase& c = GetParam();
  if (c.scaled) {
    AddScale();
  }
  frame->GetColourPanel().GetSurfaceRadioBox()->SetSelection(static_cast<int>(c.surface));
  // This one flag selects the file name, the expected status line and the expected layout, so a
  // third command would need more than a new row in the table.
  const bool terrain = c.command == ID_MENUEXPORTTERRAIN;
  const std::string path = PathOf(terrain ? "out.ter" : "out.raw");

  RunExport(c.command, path);

  // The line names the file and the range of heights it holds; the
  // project's own values, -1 to 1, give a handful of whole heights.
  const wxString prefix = terrain ? "Done. Wrote out.ter: heights " : "Done. Wrote out.raw: heights ";
  EXPECT_TRUE(StatusText().StartsWith(prefix)) << StatusText();
  // Comparing the two booleans checks both directions: the advice must appear for the unscaled
  // project and must be absent for the scaled one.
  EXPECT_EQ(StatusText().EndsWith(" (use a ScaleBias module or a 16-bit export for more levels)."), !c.scaled)
    << StatusText();
  noise::utils::NoiseMap map;
  BuildExpectedMap(c.surface, c.scaled, map);
  const std::vector<unsigned char> expected = terrain ? ExpectedTerrain(map) : ExpectedRaw(map);
  const std::vector<unsigned char> written = ReadBytes(path);
  // The sizes are asserted first so that the loop cannot index past the written bytes. The loop
  // then stops at the first difference and names its offset.
  ASSERT_EQ(written.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(written[i], expected[i]) << "byte " << i;
  }
  // An export leaves the picture alone: there was none, and there is none.
  EXPECT_FALSE(frame->GetPreviewPanel().GetImage().IsOk());
}

// The last argument names each test after its case, as in
// Modes/ExportedFile.HoldsTheMapOfTheProject/TerrainPlane, which is the form to use in a test
// filter.
INSTANTIATE_TEST_SUITE_P(
  Modes, ExportedFile,
  ::testing::Values(FileCase{"TerrainPlane", ID_MENUEXPORTTERRAIN, Surface::Plane, false},
                    FileCase{"TerrainPlaneScaled", ID_MENUEXPORTTERRAIN, Surface::Plane, true},
                    FileCase{"TerrainSphereScaled", ID_MENUEXPORTTERRAIN, Surface::Sphere, true},
                    FileCase{"RawPlane", ID_MENUEXPORTRAW, Surface::Plane, false},
                    FileCase{"RawPlaneScaled", ID_MENUEXPORTRAW, Surface::Plane, true},
                    FileCase{"RawSphereScaled", ID_MENUEXPORTRAW, Surface::Sphere, true}),
  [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------------------
// The height maps for engines and GIS tools

struct HeightCase
{
  const char* what;
  long command;
  // The file name is part of the case because TIFF is exported under two extensions, .tif and
  // .tiff.
  const char* name;
  Surface surface;
  bool scaled;
  // BuildExpectedMap honours this for Surface::Plane alone, and both cases that set it are planes.
  bool seamless;
};

void PrintTo(const HeightCase& c, std::ostream* os)
{
  *os << c.what;
}

class ExportedHeightMap : public Export, public ::testing::WithParamInterface<HeightCase>
{
};

// The map's own range stretched over 0..65535, rounded to the nearest step.
std::uint16_t Stretched(float v, double low, double high)
{
  // The lowest height becomes 0 and the highest 65535. With a range of -1 to 1, a height of 0
  // gives 0.5 * 65535 + 0.5 = 32768. The range must not be empty, or this divides by zero; a flat
  // map has its own test below.
  return static_cast<std::uint16_t>(std::floor((v - low) / (high - low) * 65535.0 + 0.5));
}

TEST_P(ExportedHeightMap, HoldsTheMapOfTheProject)
{
  const HeightCase& c = GetParam();
  if (c.scaled) {
    AddScale();
  }
  frame->GetColourPanel().GetSurfaceRadioBox()->SetSelection(static_cast<int>(c.surface));
  frame->GetColourPanel().GetSeamlessCheckBox()->SetValue(c.seamless);
  const std::string path = PathOf(c.name);

  RunExport(c.command, path);

  noise::utils::NoiseMap map;
  BuildExpectedMap(c.surface, c.scaled, map, c.seamless);
  // The range is measured on the map built here, not on the file. It supplies both the heights
  // named in the status line and the ends of the stretch.
  const noise::utils::MapStatistics stats = noise::utils::ComputeMapStatistics(map);
  const texmill::RangeTexts range = texmill::FormatRange(stats.minimum, stats.maximum);
  const int w = map.GetWidth();
  const int h = map.GetHeight();
  // TIFF and EXR keep the heights as floats and are compared unchanged. PNG and R16 store 16-bit
  // steps, so their samples are compared with the stretched heights.
  if (c.command == ID_MENUEXPORTTIFF || c.command == ID_MENUEXPORTEXR) {
    EXPECT_EQ(StatusText(), "Done. Heights " + range.low + " to " + range.high + " stored as 32-bit floats.");
    std::vector<float> values;
    if (c.command == ID_MENUEXPORTTIFF) {
      const TiffRead tiff = ReadTiff(path);
      ASSERT_TRUE(tiff.ok);
      ASSERT_EQ(tiff.width, static_cast<std::uint32_t>(w));
      ASSERT_EQ(tiff.height, static_cast<std::uint32_t>(h));
      EXPECT_EQ(tiff.sampleFormat, SAMPLEFORMAT_IEEEFP);
      values = tiff.values;
    } else {
      const ExrRead exr = ReadExr(path);
      ASSERT_TRUE(exr.ok);
      ASSERT_EQ(exr.width, w);
      ASSERT_EQ(exr.height, h);
      EXPECT_EQ(exr.channels, std::vector<std::string>{"Y"});
      EXPECT_TRUE(exr.floats);
      values = exr.values;
    }
    // Row y of the file is row y of the map, with no flip between them.
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Bit for bit: the same float, NaN or not.
        const float expected = map.GetValue(x, y);
        EXPECT_EQ(std::memcmp(&values[y * w + x], &expected, 4), 0) << x << "," << y;
      }
    }
  } else {
    EXPECT_EQ(StatusText(), "Done. Heights " + range.low + " to " + range.high + " stored as 0 to 65535.");
    std::vector<std::uint16_t> samples;
    if (c.command == ID_MENUEXPORTPNG16) {
      const PngRead png = ReadPng(path);
      ASSERT_TRUE(png.ok);
      EXPECT_EQ(png.bitDepth, 16);
      EXPECT_EQ(png.channels, 1);
      ASSERT_EQ(png.width, static_cast<png_uint_32>(w));
      ASSERT_EQ(png.height, static_cast<png_uint_32>(h));
      samples = png.samples;
    } else {
      const std::vector<unsigned char> bytes = ReadBytes(path);
      // R16 has no header, so the size is exactly two bytes a cell. Asserting it also keeps
      // bytes[i + 1] within the vector.
      ASSERT_EQ(bytes.size(), 2u * w * h);
      for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // Low byte first, unlike the raw export: the bytes 34 12 read as 0x1234.
        samples.push_back(static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8));
      }
    }
    // Guards the indexing below and the dereferenced minimum and maximum, which need at least one
    // sample.
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        EXPECT_EQ(samples[y * w + x], Stretched(map.GetValue(x, y), stats.minimum, stats.maximum)) << x << "," << y;
      }
    }
    // Checked apart from Stretched, so the full use of the 16-bit range does not rest on that
    // function's own arithmetic.
    EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), 0);
    EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 65535);
  }
  EXPECT_FALSE(frame->GetPreviewPanel().GetImage().IsOk());
}

INSTANTIATE_TEST_SUITE_P(
  Forms, ExportedHeightMap,
  ::testing::Values(HeightCase{"Png16Plane", ID_MENUEXPORTPNG16, "out.png", Surface::Plane, false, false},
                    HeightCase{"Png16SeamlessScaled", ID_MENUEXPORTPNG16, "out.png", Surface::Plane, true, true},
                    HeightCase{"R16Sphere", ID_MENUEXPORTR16, "out.r16", Surface::Sphere, false, false},
                    HeightCase{"R16Cylinder", ID_MENUEXPORTR16, "out.r16", Surface::Cylinder, false, false},
                    HeightCase{"TiffPlaneScaled", ID_MENUEXPORTTIFF, "out.tif", Surface::Plane, true, false},
                    HeightCase{"TiffSphere", ID_MENUEXPORTTIFF, "out.tiff", Surface::Sphere, false, false},
                    HeightCase{"ExrPlaneSeamlessScaled", ID_MENUEXPORTEXR, "out.exr", Surface::Plane, true, true},
                    HeightCase{"ExrCylinder", ID_MENUEXPORTEXR, "out.exr", Surface::Cylinder, false, false}),
  [](const ::testing::TestParamInfo<HeightCase>& info) { return std::string(info.param.what); });

// A constant project gives a flat map: all zeros, and the line says so.
TEST_F(Export, FlatMapWritesZerosAndSaysSo)
{
  const wxTreeItemId perlin = Item("Perlin");
  Tree()->SetItemText(perlin, "Const");
  // The Perlin's parameters must go before ConstValue is added; in the other order the new
  // parameter would be deleted with them.
  Tree()->DeleteChildren(perlin);
  Tree()->AppendItem(perlin, "ConstValue=0.5");
  const std::string path = PathOf("flat.r16");
  RunExport(ID_MENUEXPORTR16, path);
  EXPECT_EQ(StatusText(), "Done. The map is flat at " + texmill::FormatValue(0.5) + ": every height stored as 0.");
  // 2 * 8 * 4 = 64 zero bytes. This counts on the surface not being the sphere, whose map is twice
  // as wide.
  EXPECT_EQ(ReadBytes(path), std::vector<unsigned char>(2u * kWidth * kHeight, 0));
}

// ---------------------------------------------------------------------------
// Dialogs

struct DialogCase
{
  const char* what;
  long command;
  const char* wildcard;
  // An extension with its dot, not a whole name: it is appended to "first" and "second" for the
  // answers and to "Default" for the expected suggestion.
  const char* name;
  const char* title;
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
  *os << c.what;
}

class ExportDialog : public Export, public ::testing::WithParamInterface<DialogCase>
{
protected:
  // The name the render controller remembers after the dialog. Terrain and raw are looked up under
  // their own modes; the other four commands are all looked up under HeightPng.
  wxString StoredName() const
  {
    const long command = GetParam().command;
    return command == ID_MENUEXPORTTERRAIN ? frame->GetRenderController().GetOutputFile(texmill::RenderMode::Terrain)
           : command == ID_MENUEXPORTRAW   ? frame->GetRenderController().GetOutputFile(texmill::RenderMode::Raw)
                                           : frame->GetRenderController().GetOutputFile(texmill::RenderMode::HeightPng);
  }
};

// Every export asks, even when a file was chosen before.
TEST_P(ExportDialog, AsksOnEveryExport)
{
  const DialogCase& c = GetParam();
  for (const char* name : {"first", "second"}) {
    const std::string path = PathOf(std::string(name) + c.name);
    const std::shared_ptr<FileDialogSeen> seen = RunExport(c.command, path);
    // RunExport makes a new record each time, so the count is 1 on the second pass as well.
    EXPECT_EQ(seen->count, 1);
    EXPECT_EQ(seen->parent, frame.get());
    EXPECT_EQ(seen->message, c.title);
    // Named after the project, in the folder of the last file chosen.
    EXPECT_EQ(seen->filename, wxString("Default") + c.name);
    // On the first pass no file has been chosen yet, so there is no earlier folder to expect.
    if (std::string(name) == "second") {
      EXPECT_EQ(seen->directory, wxString(dir));
    }
    EXPECT_EQ(seen->wildcard, c.wildcard);
    EXPECT_EQ(FileDialogMode(seen->style), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(StoredName(), wxString(path));
    EXPECT_TRUE(std::filesystem::exists(path));
  }
}

TEST_P(ExportDialog, CancelRendersNothing)
{
  // A marker text: a render would replace it with its own message, so finding it unchanged
  // afterwards shows that none reported anything.
  frame->GetStatus().SetStatusText("before");
  RunExport(GetParam().command, PathOf("no"), wxID_CANCEL);
  EXPECT_EQ(StatusText(), "before");
  EXPECT_TRUE(StoredName().empty());
  // Checks the whole folder and not just the name "no", so a leftover under another name would
  // fail too.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A folder in the file's place cannot be written over, whoever runs the
// test: the render ends with its error line instead of "Done.".
TEST_P(ExportDialog, UnwritableFileEndsWithAnError)
{
  const std::string path = PathOf(std::string("folder") + GetParam().name);
  std::filesystem::create_directory(path);
  RunExport(GetParam().command, path);
  EXPECT_TRUE(StatusText().StartsWith("Error: ")) << StatusText();
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // A failed render must leave the window ready for the next one, with the button enabled and the
  // controller no longer rendering.
  EXPECT_TRUE(texmill_test::RenderButton(frame)->IsEnabled());
  EXPECT_FALSE(frame->GetRenderController().IsRendering());
}

// The TIFF type accepts two patterns, yet the suggested name uses the first, .tif.
INSTANTIATE_TEST_SUITE_P(Commands, ExportDialog,
                         ::testing::Values(DialogCase{"Terrain", ID_MENUEXPORTTERRAIN, "Ter Files (*.ter)|*.ter", ".ter",
                                                      "Export TerraGen Terrain File"},
                                           DialogCase{"Raw", ID_MENUEXPORTRAW, "Raw Files (*.raw)|*.raw", ".raw",
                                                      "Export Raw Heightfield File"},
                                           DialogCase{"Png16", ID_MENUEXPORTPNG16, "PNG Files (*.png)|*.png", ".png",
                                                      "Export 16-bit PNG Heightmap"},
                                           DialogCase{"R16", ID_MENUEXPORTR16, "R16 Files (*.r16)|*.r16", ".r16",
                                                      "Export R16 Heightmap"},
                                           DialogCase{"Tiff", ID_MENUEXPORTTIFF,
                                                      "TIFF Files (*.tif;*.tiff)|*.tif;*.tiff", ".tif",
                                                      "Export 32-bit Float TIFF Heightmap"},
                                           DialogCase{"Exr", ID_MENUEXPORTEXR, "OpenEXR Files (*.exr)|*.exr",
                                                      ".exr", "Export 32-bit Float EXR Heightmap"}),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.what); });

} // namespace

// ---------------------------------------------------------------------------
// Names typed without an extension

// A name without an extension gets the one of the dialog's type; a file of
// that final name is asked about before it is replaced, and kept when the
// user says no.
TEST_F(Export, ANameWithoutExtensionGetsTheDialogsTypeAndReplacingItIsAsked)
{
  struct Case
  {
    const char* what;
    long command;
    const char* extension;
    // What the file written starts with.
    std::vector<unsigned char> magic;
  };
  // The raw and R16 rows have no leading bytes to check because those files hold samples only.
  // std::equal is true for an empty range, so for them the test requires just that the file is not
  // empty.
  const Case cases[] = {
    {"settings", wxID_SAVEAS, "xml", {'<', '?', 'x', 'm', 'l'}},
    {"TerraGen", ID_MENUEXPORTTERRAIN, "ter", {'T', 'E', 'R', 'R', 'A', 'G', 'E', 'N'}},
    {"raw", ID_MENUEXPORTRAW, "raw", {}},
    {"16-bit PNG", ID_MENUEXPORTPNG16, "png", {0x89, 'P', 'N', 'G'}},
    {"R16", ID_MENUEXPORTR16, "r16", {}},
    {"float TIFF", ID_MENUEXPORTTIFF, "tif", {'I', 'I', 42, 0}},
    {"OpenEXR", ID_MENUEXPORTEXR, "exr", {0x76, 0x2f, 0x31, 0x01}},
  };
  for (const Case& c : cases) {
    // The typed name has no dot, for example name-ter, and the file expected is name-ter.ter. The
    // extension within the name keeps the cases from sharing a file.
    const std::string typed = PathOf(std::string("name-") + c.extension);
    const std::string written = typed + "." + c.extension;
    // The first save must find no file of the final name, or the question about replacing it would
    // appear as an unexpected dialog. Removing a file that does not exist is not an error.
    std::filesystem::remove(written);

    auto seen = std::make_shared<FileDialogSeen>();
    wxTEST_DIALOG(SendMenuCommand(frame, c.command), ExpectFileDialog(seen, typed));
    EXPECT_FALSE(std::filesystem::exists(typed)) << c.what << ": written without the extension";
    const std::vector<unsigned char> bytes = ReadBytes(written);
    ASSERT_FALSE(bytes.empty()) << c.what << ": " << StatusText();
    EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), bytes.begin())) << c.what;

    // Typed again: the file is there now. No keeps it.
    WriteText(written, "old");
    frame->GetStatus().SetStatusText("before");
    auto asked = std::make_shared<MessageBoxSeen>();
    // The dialogs are expected in this order: the file dialog returns the typed name, and only
    // then can the completed name be found to exist.
    wxTEST_DIALOG(SendMenuCommand(frame, c.command), ExpectFileDialog(seen, typed),
                  ExpectMessageBox(asked, wxID_NO));
    // The question must name the completed file, since that is the one at risk and the user never
    // typed it.
    EXPECT_EQ(asked->message, "The file " + wxString(written) + " already exists. Replace it?") << c.what;
    EXPECT_TRUE(asked->style & wxYES_NO) << c.what;
    EXPECT_EQ(ReadBytes(written), std::vector<unsigned char>({'o', 'l', 'd'})) << c.what;
    EXPECT_EQ(StatusText(), "before") << c.what;

    // Yes replaces it.
    wxTEST_DIALOG(SendMenuCommand(frame, c.command), ExpectFileDialog(seen, typed),
                  ExpectMessageBox(asked, wxID_YES));
    EXPECT_NE(ReadBytes(written), std::vector<unsigned char>({'o', 'l', 'd'})) << c.what;
    EXPECT_FALSE(std::filesystem::exists(typed)) << c.what;
  }
  // A name with an extension, any, is taken as typed: the dialog asked about it.
  const std::string dat = PathOf("heights.dat");
  WriteText(dat, "old");
  auto seen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUEXPORTR16), ExpectFileDialog(seen, dat));
  // 64 bytes, the plain R16 size: the menu command decides the format here, not the .dat
  // extension. Only the file dialog was expected, so a second question about the existing file
  // would have failed the test.
  EXPECT_EQ(ReadBytes(dat).size(), 8u * 4u * 2u);
  EXPECT_FALSE(std::filesystem::exists(dat + ".r16"));
}
