// Sets of tiles from one run of texmill-render: their names, their shared
// edges, and the whole map they make when joined.

#include "cli/tile_set.h"
#include "cli_test_util.h"
#include "render/render_plan.h"
#include "tests/support/exr_reader.h"
#include "tests/support/height_map_readers.h"

#include <csignal>
#include <cstring>

using namespace cli_test;

namespace
{

// Runs each pattern through TileName and ReadTileNameFields, so that the two must agree on what
// counts as a field. The third index given to TileName is the number of rows, which {yr} needs to
// count from the bottom as rows - 1 - j: with 12 rows and j = 1 that is 10, padded to "010" by
// {yr:03}.
TEST(TileNames, FieldsAreReplacedAndOtherTextKept)
{
  const struct
  {
    // The table pins the grammar as well as the numbers. Names are case-sensitive, so {X} stays; a
    // width needs a leading zero and a value above zero, so {x:2} and {x:00} stay; and {{x}} keeps
    // its outer braces around the replaced field. A width is a minimum: 123 under {x:02} is still
    // written as 123.
    const char* pattern;
    unsigned i, j, rows;
    const char* name;
    // Whether the pattern tells columns apart (x) and rows apart (y). A {yr} counts as y, and text
    // that is not replaced, such as "{yr:0}", sets neither.
    bool x, y;
  } cases[] = {
    {"terrain_x{x}_y{y}.r16", 3, 12, 13, "terrain_x3_y12.r16", true, true},
    {"t_{x:02}_{y:03}.png", 3, 12, 13, "t_03_012.png", true, true},
    {"t_{x:02}.png", 123, 0, 1, "t_123.png", true, false},
    {"dir{y}/row.tif", 0, 7, 8, "dir7/row.tif", false, true},
    {"{y}{x}{x}", 1, 2, 3, "211", true, true},
    {"{X}{z}{x:2}{x:00}{{x}}.png", 4, 0, 1, "{X}{z}{x:2}{x:00}{4}.png", true, false},
    {"open{x", 1, 1, 2, "open{x", false, false},
    {"plain.png", 5, 5, 6, "plain.png", false, false},
    // Rows from the bottom: the top row of four is 3, the bottom one 0.
    {"terrain_{x}_{yr}.raw", 2, 0, 4, "terrain_2_3.raw", true, true},
    {"terrain_{x}_{yr}.raw", 2, 3, 4, "terrain_2_0.raw", true, true},
    {"t{yr:03}_{y}", 0, 1, 12, "t010_1", false, true},
    {"{yr:0}{yrr}{ry}", 0, 0, 1, "{yr:0}{yrr}{ry}", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.j));
    EXPECT_EQ(texmill::TileName(c.pattern, c.i, c.j, c.rows), c.name);
    const texmill::TileNameFields fields = texmill::ReadTileNameFields(c.pattern);
    EXPECT_EQ(fields.x, c.x);
    EXPECT_EQ(fields.y, c.y);
  }
}

// Walks along the diagonal of a square map, passing the same size, index and count for both axes,
// so that one loop checks x against y and also the chain of tiles along a side.
TEST(TileNames, OverlappingTilesShareTheirEdgesAndEndAtTheMapsEdge)
{
  const struct
  {
    // The sizes include the tight cases. Five samples in four tiles sharing one leave each tile
    // exactly 2 wide, the least that is allowed, and a single tile with an overlap of 2 must still
    // cover all 10 samples, having no neighbour to share with.
    unsigned size, n, overlap;
  } cases[] = {{37, 3, 0}, {37, 3, 1}, {4033, 8, 1}, {4097, 4, 1}, {23, 2, 3}, {5, 4, 1}, {10, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " in " + std::to_string(c.n) + " overlap " + std::to_string(c.overlap));
    // One past the last sample of the tile before. It is signed because a tile's position is
    // compared with it after the overlap is subtracted.
    int previousEnd = 0;
    for (unsigned k = 0; k < c.n; ++k) {
      const texmill::RenderTile tile = texmill::TileOf(c.size, c.size, k, k, c.n, c.n, c.overlap);
      EXPECT_EQ(tile.x, tile.y);
      EXPECT_EQ(tile.width, tile.height);
      // Each starts where the one before ends, less the shared samples.
      EXPECT_EQ(tile.x, k == 0 ? 0 : previousEnd - static_cast<int>(c.overlap));
      // A tile must hold at least one sample beyond the shared ones; otherwise it would add
      // nothing to the map that its neighbour lacks.
      EXPECT_GE(tile.width, static_cast<int>(c.overlap) + 1);
      previousEnd = tile.x + tile.width;
    }
    // The last tile stops at the map's edge, with no extra samples for a neighbour that does not
    // exist.
    EXPECT_EQ(previousEnd, static_cast<int>(c.size));
  }
  // The engines' sizes split into equal tiles.
  EXPECT_EQ(texmill::TileOf(4033, 4033, 7, 7, 8, 8, 1).width, 505);
  // The shared samples come off before the division and go back on each tile: (4097 - 1) / 4 + 1 =
  // 1025, just as (4033 - 1) / 8 + 1 = 505 above.
  EXPECT_EQ(texmill::TileOf(4097, 4097, 3, 3, 4, 4, 1).width, 1025);
}

// The cells of a picture or height map read back from its file, each as a
// number that compares exactly: RGBA packed, a 16-bit sample, or a float's
// bits.
struct Grid
{
  int width = 0;
  int height = 0;
  // Row by row from the first row of the file. 64 bits leave room above the widest packed value,
  // which has 32 bits, so a value with all 64 bits set can mark a cell not yet filled.
  std::vector<std::uint64_t> cells;

  // The index is not checked, so callers compare width and height with what they expect before
  // they read cells. The cast comes first so that the product is taken in std::size_t.
  std::uint64_t At(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }
};

// Chooses the reader and the packing in ReadGrid. The extension could not do this, as a .png here
// may be an RGBA picture or a 16-bit height map.
enum class Kind
{
  Picture, ///< an RGBA PNG
  Png16,
  R16,
  FloatTiff,
  FloatExr
};

// Reads a file into comparable cells. R16 has no header, so its width must come from the caller in
// r16Width, which the other kinds ignore. The checks inside are EXPECT and not ASSERT because
// googletest's fatal assertions need a function returning void; after a failed read the grid is
// still returned, and it is for the caller to stop.
Grid ReadGrid(const std::string& path, Kind kind, int r16Width = 0)
{
  Grid grid;
  switch (kind) {
  case Kind::Picture: {
    const Rgba picture = ReadPng(path);
    grid.width = picture.width;
    grid.height = picture.height;
    for (std::size_t i = 0; i + 3 < picture.pixels.size(); i += 4) {
      std::uint32_t packed;
      // Copied in the machine's own byte order. The number differs between machines, but both
      // sides of a comparison are packed the same way, so equality is all that may be read from
      // it.
      std::memcpy(&packed, &picture.pixels[i], 4);
      grid.cells.push_back(packed);
    }
    break;
  }
  case Kind::Png16: {
    const texmill_test::PngRead read = texmill_test::ReadPng(path);
    // A PNG of 8 bits fails here even when its samples could be read, since the height maps are
    // meant to keep 16 bits.
    EXPECT_TRUE(read.ok && read.bitDepth == 16) << path;
    grid.width = static_cast<int>(read.width);
    grid.height = static_cast<int>(read.height);
    grid.cells.assign(read.samples.begin(), read.samples.end());
    break;
  }
  case Kind::R16: {
    const std::string bytes = ReadFile(path);
    grid.width = r16Width;
    // The height follows from the file's length: 1702 bytes are 851 samples, and at a width of 37
    // that makes 23 rows. A width of 0 gives height 0 in place of a division by zero, and the
    // count check at the end then fails for a file that has samples.
    grid.height = r16Width > 0 ? static_cast<int>(bytes.size() / 2 / static_cast<std::size_t>(r16Width)) : 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      // Low byte first: the bytes 0x34 0x12 give 0x1234. Without the casts to unsigned char a byte
      // from 0x80 up could be sign-extended and spoil the high bits.
      grid.cells.push_back(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    break;
  }
  case Kind::FloatTiff:
  case Kind::FloatExr: {
    std::vector<float> values;
    if (kind == Kind::FloatTiff) {
      const texmill_test::TiffRead read = texmill_test::ReadTiff(path);
      EXPECT_TRUE(read.ok) << path;
      grid.width = static_cast<int>(read.width);
      grid.height = static_cast<int>(read.height);
      values = read.values;
    } else {
      const texmill_test::ExrRead read = texmill_test::ReadExr(path);
      EXPECT_TRUE(read.ok) << path;
      grid.width = read.width;
      grid.height = read.height;
      values = read.values;
    }
    for (float value : values) {
      std::uint32_t bits;
      // Comparing bits is stricter than comparing floats: 0.0 and -0.0 differ, while a NaN equals
      // another with the same bits.
      std::memcpy(&bits, &value, 4);
      grid.cells.push_back(bits);
    }
    break;
  }
  }
  // Catches a file with a partial last row or pixel, which the divisions and loops above would
  // otherwise drop in silence.
  EXPECT_EQ(grid.cells.size(), static_cast<std::size_t>(grid.width) * grid.height) << path;
  return grid;
}

// Where tile k of n lies along a side, with the shared samples: computed
// here apart from the program.
int Edge(int size, int k, int n, int overlap)
{
  // The start of tile k. For k = n it gives size - overlap, so callers find a tile's end by adding
  // the overlap to the start of the next. For 37 samples in 3 tiles sharing 1 the starts are 0, 12
  // and 24, and the ends 13, 25 and 37. Multiplying before dividing spreads the remainder over the
  // tiles.
  return (size - overlap) * k / n;
}

class TileSet : public ::testing::Test
{
public:
  Folder folder;

  // The surface numbers are 0 for the plane, 1 for the cylinder and 2 for the sphere. The file is
  // p.xml each time, so a test that goes through the surfaces must finish with one project before
  // it saves the next.
  std::string SaveProject(int surface = 0)
  {
    Project project;
    project.surface = surface;
    return project.Save(folder / "p.xml");
  }

  std::vector<std::string> Names() const
  {
    std::vector<std::string> names = folder.Names();
    // Sorted so that a comparison does not depend on the order in which the folder is listed.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(TileSet, EveryTileOfAnUnevenSplitIsWrittenUnderItsName)
{
  const std::string project = SaveProject(); // 37 x 23
  const struct
  {
    // The second entry must be the tile counts, as it labels the case in the trace below.
    std::vector<std::string> options;
    const char* pattern;
    /// Names with the size each tile must have.
    std::vector<std::tuple<std::string, int, int>> tiles;
  } cases[] = {
    {{"--tiles", "3,2"},
     "t_x{x}_y{y}.r16",
     {{"t_x0_y0.r16", 12, 11}, {"t_x0_y1.r16", 12, 12}, {"t_x1_y0.r16", 12, 11}, {"t_x1_y1.r16", 12, 12},
      {"t_x2_y0.r16", 13, 11}, {"t_x2_y1.r16", 13, 12}}},
    {{"--tiles", "3,2", "--tile-overlap", "1"},
     "t_x{x}_y{y}.r16",
     {{"t_x0_y0.r16", 13, 12}, {"t_x0_y1.r16", 13, 12}, {"t_x1_y0.r16", 13, 12}, {"t_x1_y1.r16", 13, 12},
      {"t_x2_y0.r16", 13, 12}, {"t_x2_y1.r16", 13, 12}}},
    {{"--tiles", "11,1"},
     "c{x:02}.r16",
     {{"c00.r16", 3, 23}, {"c01.r16", 3, 23}, {"c02.r16", 4, 23}, {"c03.r16", 3, 23}, {"c04.r16", 3, 23},
      {"c05.r16", 4, 23}, {"c06.r16", 3, 23}, {"c07.r16", 3, 23}, {"c08.r16", 4, 23}, {"c09.r16", 3, 23},
      {"c10.r16", 4, 23}}},
    {{"--tiles", "1,2", "--tile-overlap", "4", "--size", "37x24"},
     "row{y}.r16",
     {{"row0.r16", 37, 14}, {"row1.r16", 37, 14}}},
  };
  // The sizes come from rounding the starts down. 37 columns in 3 tiles start at 0, 12 and 24 and
  // end at 37, giving widths of 12, 12 and 13; 23 rows in 2 give 11 and 12. With one shared sample
  // the remaining 36 and 22 divide evenly, so all tiles are 13 x 12.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + std::string(" ") + c.options[1]);
    // A folder of its own for each case, apart from the project's, so that the list of names
    // compared below holds the tiles and nothing else.
    Folder out;
    std::vector<std::string> arguments = {"--tile", "all", "--mode", "height", "--height-range", "-2,2"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {project, out / c.pattern});
    const RunResult result = RunRender(arguments, out.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> expected;
    for (const auto& tile : c.tiles) {
      const std::string& name = std::get<0>(tile);
      expected.push_back(name);
      // Two bytes a sample with no header, so the length alone shows the size: 12 x 11 samples are
      // 264 bytes.
      EXPECT_EQ(ReadFile(out / name).size(), static_cast<std::size_t>(std::get<1>(tile) * std::get<2>(tile) * 2))
        << name;
    }
    std::vector<std::string> names = out.Names();
    std::sort(names.begin(), names.end());
    // An exact match, so that a leftover or extra file fails too. The tiles in the table have to
    // be listed in sorted order for this to hold.
    EXPECT_EQ(names, expected);
    // One line a tile, then the end.
    EXPECT_NE(result.err.find("Tile 1 of " + std::to_string(c.tiles.size()) + ": "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Done. " + std::to_string(c.tiles.size()) + " tiles written.\n"), std::string::npos)
      << result.err;
  }

  // Tiles that cannot share their edges inside the map are refused before
  // anything is written.
  const RunResult refused = RunRender({"--tile", "all", "--tiles", "2,2", "--tile-overlap", "22", "--mode", "height",
                                       "--height-range", "-2,2", project, folder / "t{x}{y}.r16"},
                                      folder.Path());
  // Sharing 22 of the 23 rows leaves a single row to divide between two tiles, so one of them
  // would add no row of its own. The 37 columns alone would have fitted.
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("Error: 2x2 tiles sharing 22 samples do not fit a picture of 37x23 pixels."),
            std::string::npos)
    << refused.err;
  // The project saved at the start is still the only name in the folder, so no tile was begun.
  EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

// The limit of one picture is a tile's, not the map's: a tile of a map
// far wider than one picture samples the very positions of a small render
// of the tile's own bounds (steps of 2^-15 keep both exact).
TEST_F(TileSet, ATileOfAMapLargerThanOnePictureSamplesItsOwnPlace)
{
  // The default bounds run from -1 to 1, so 65536 samples are 2 / 65536 = 2^-15 apart. Tile (3, 5)
  // of 256-sample tiles starts at column 768 and row 1280: -1 + 768 / 32768 = -0.9765625 and -1 +
  // 1280 / 32768 = -0.9609375, the lower bounds written into the second project.
  Project project;
  const std::string whole = project.Save(folder / "whole.xml");
  Project part("Project Part 256x256");
  const texmill::TreeItem bounds = part.tree.GetChild(part.Renderer(), 6);
  const char* labels[] = {"LowerXBound=-0.9765625", "UpperXBound=-0.96875", "LowerZBound=-0.9609375",
                          "UpperZBound=-0.953125"};
  // The loop steps to the next sibling before it sets a label, so the first child of the bounds is
  // left as it is and the four labels go to the children after it. Their order must therefore
  // match the order in the tree.
  texmill::TreeItem item = part.tree.GetFirstChild(bounds);
  for (const char* label : labels) {
    item = part.tree.GetNextSibling(item);
    // Stops if the tree has fewer children than labels, before a label is set on an item that is
    // not there.
    ASSERT_TRUE(item.IsOk());
    part.tree.SetLabel(item, label);
  }
  const std::string own = part.Save(folder / "part.xml");

  const RunResult tile = RunRender({"--size", "65536x65536", "--tiles", "256,256", "--tile", "3,5", "--mode", "height",
                                    "--height-range", "-2,2", whole, folder / "tile.r16"},
                                   folder.Path());
  // Both runs fix the same height range, so equal heights become equal 16-bit samples and the
  // files can be compared byte for byte.
  ASSERT_EQ(tile.exitCode, 0) << tile.err;
  const RunResult small =
    RunRender({"--mode", "height", "--height-range", "-2,2", own, folder / "small.r16"}, folder.Path());
  ASSERT_EQ(small.exitCode, 0) << small.err;
  const std::string tileBytes = ReadFile(folder / "tile.r16");
  EXPECT_EQ(tileBytes.size(), 256u * 256u * 2u);
  // Compared inside EXPECT_TRUE so that a failure does not print two strings of 131072 bytes.
  EXPECT_TRUE(tileBytes == ReadFile(folder / "small.r16"));

  // Past 2^20 a side on a sphere (twice as wide), a tile still renders.
  const RunResult sphere = RunRender({"--surface", "sphere", "--size", "1048576x1048576", "--tiles", "8192,8192",
                                      "--tile", "8191,8191", "--mode", "height", "--height-range", "-2,2", whole,
                                      folder / "sphere.r16"},
                                     folder.Path());
  ASSERT_EQ(sphere.exitCode, 0) << sphere.err;
  // The sphere doubles the width to 2097152, the largest allowed: 2097152 / 8192 = 256 columns and
  // 1048576 / 8192 = 128 rows. The tile asked for is the last one in both directions, where the
  // positions are largest.
  EXPECT_EQ(ReadFile(folder / "sphere.r16").size(), 256u * 128u * 2u);

  const struct
  {
    // The limits are separate. Half of 65536 is still 32768, too large for one picture, while the
    // 4194304 map would have tiles of just 4096 x 16 and is refused for its own width.
    std::vector<std::string> options;
    const char* line;
  } refused[] = {
    // One picture: the whole map, or a tile over the limit.
    {{"--size", "65536x65536"}, "Error: An image of 65536x65536 pixels cannot be made;"},
    {{"--size", "65536x65536", "--tiles", "2,2", "--tile", "0,0"}, "Error: An image of 32768x32768 pixels cannot"},
    {{"--size", "4194304x16", "--tiles", "1024,1", "--tile", "0,0"},
     "Error: A map of 4194304x16 samples cannot be made; width and height must lie between 1 and 2097152."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--quiet", "--mode", "height", "--height-range", "-2,2", whole,
                                       folder / "refused.r16"});
    const RunResult run = RunRender(arguments, folder.Path());
    EXPECT_EQ(run.exitCode, 3);
    // Searching backwards from position 0 can match at the start alone, so the error must be the
    // first thing written. The lines in the table are beginnings, not whole messages.
    EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
    EXPECT_FALSE(Exists(folder / "refused.r16"));
  }
}

// A set whose tiles lie in several folders is refused before any tile is
// made when one of them is missing, whichever tile it holds.
TEST_F(TileSet, EveryTilesFolderIsCheckedBeforeTheFirstTile)
{
  const std::string project = SaveProject();
  // Just the first row's folder is made, so tiles (0, 0) and (1, 0) could be written and the two
  // tiles of the second row could not.
  ASSERT_EQ(::mkdir((folder / "row0").c_str(), 0755), 0);
  const RunResult run = RunRender({"--tile", "all", "--tiles", "2,2", "--mode", "height", project,
                                   folder / "row{y}/h_{x}.tif"},
                                  folder.Path());
  EXPECT_EQ(run.exitCode, 4) << run.err;
  EXPECT_NE(run.err.find(folder / "row1/h_0.tif"), std::string::npos) << run.err;
  // Even the tiles whose folder exists must not be there, which shows that the check ran over the
  // whole set first.
  EXPECT_TRUE(Folder::NamesIn(folder / "row0").empty());

  // With every folder there, each tile lands in its own.
  ASSERT_EQ(::mkdir((folder / "row1").c_str(), 0755), 0);
  // {yr} swaps the folders: the top row, j = 0, goes to 2 - 1 - 0 = row1. Columns split into 18
  // and 19, so h_0 in row1 is 18 x 11 and h_1 in row0 is 19 x 12.
  const RunResult done = RunRender({"--tile", "all", "--tiles", "2,2", "--mode", "height", "--height-range", "-2,2",
                                    project, folder / "row{yr}/h_{x}.r16"},
                                   folder.Path());
  ASSERT_EQ(done.exitCode, 0) << done.err;
  // Rows from the bottom: the top row (23 rows split 11 + 12) is row 1.
  EXPECT_EQ(ReadFile(folder / "row1/h_0.r16").size(), static_cast<std::size_t>(18 * 11 * 2));
  EXPECT_EQ(ReadFile(folder / "row0/h_1.r16").size(), static_cast<std::size_t>(19 * 12 * 2));
}

// Each tile of a set equals its rectangle of the whole render, which it
// shares with its neighbours where they overlap; joined they make the
// whole map.
void ExpectTilesMakeTheWhole(const Folder& folder, Kind kind, const std::vector<std::string>& options,
                             const std::string& project, const std::string& extension, int width, int height,
                             unsigned nx, unsigned ny, int overlap)
{
  // Renders the map once whole and once in tiles with the same options, then rebuilds it from the
  // tiles. A failed ASSERT leaves this function but not the caller, whose loop goes on to its next
  // case.
  std::vector<std::string> whole = options;
  whole.insert(whole.end(), {project, folder / ("whole" + extension)});
  const RunResult wholeRun = RunRender(whole, folder.Path());
  ASSERT_EQ(wholeRun.exitCode, 0) << wholeRun.err;
  const Grid expected = ReadGrid(folder / ("whole" + extension), kind, width);
  ASSERT_EQ(expected.width, width);
  ASSERT_EQ(expected.height, height);

  std::vector<std::string> tiles = options;
  tiles.insert(tiles.end(), {"--tile", "all", "--tiles", std::to_string(nx) + "," + std::to_string(ny),
                             "--tile-overlap", std::to_string(overlap), project,
                             folder / ("tile_{x}_{y}" + extension)});
  const RunResult tileRun = RunRender(tiles, folder.Path());
  ASSERT_EQ(tileRun.exitCode, 0) << tileRun.err;

  Grid joined;
  joined.width = width;
  joined.height = height;
  // All 64 bits set means not yet written. No cell read from a file can hold this value, and a gap
  // between tiles keeps it, so the final comparison finds the gap.
  joined.cells.assign(static_cast<std::size_t>(width) * height, ~std::uint64_t(0));
  for (unsigned j = 0; j < ny; ++j) {
    for (unsigned i = 0; i < nx; ++i) {
      SCOPED_TRACE("tile " + std::to_string(i) + "," + std::to_string(j));
      // The rectangle comes from Edge and not from TileOf, so a mistake in the program's own split
      // cannot hide by being used on both sides. The far ends take the overlap on top of the next
      // tile's start.
      const int x0 = Edge(width, static_cast<int>(i), static_cast<int>(nx), overlap);
      const int x1 = Edge(width, static_cast<int>(i + 1), static_cast<int>(nx), overlap) + overlap;
      const int y0 = Edge(height, static_cast<int>(j), static_cast<int>(ny), overlap);
      const int y1 = Edge(height, static_cast<int>(j + 1), static_cast<int>(ny), overlap) + overlap;
      const std::string name = folder / ("tile_" + std::to_string(i) + "_" + std::to_string(j) + extension);
      // For R16 the width is given here and not read, so a tile of the wrong size shows in its
      // height or in the cell count.
      const Grid tile = ReadGrid(name, kind, x1 - x0);
      ASSERT_EQ(tile.width, x1 - x0);
      ASSERT_EQ(tile.height, y1 - y0);
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          std::uint64_t& cell = joined.cells[static_cast<std::size_t>(y) * width + x];
          const std::uint64_t value = tile.At(x - x0, y - y0);
          // A shared sample holds the same value in every tile.
          if (cell != ~std::uint64_t(0)) {
            ASSERT_EQ(cell, value) << "shared sample " << x << "," << y;
          }
          cell = value;
        }
      }
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Stops at the first differing cell, so that one wrong tile does not report hundreds of
      // them.
      ASSERT_EQ(joined.At(x, y), expected.At(x, y)) << "cell " << x << "," << y;
    }
  }
}

TEST_F(TileSet, NeighboursShareTheirEdgeSamplesInEveryHeightMapForm)
{
  const std::string project = SaveProject(); // 37 x 23
  const struct
  {
    Kind kind;
    const char* extension;
    // The integer forms get a fixed height range, the same for the whole map and its tiles; the
    // floating forms are compared without one.
    std::vector<std::string> options;
  } forms[] = {
    {Kind::R16, ".r16", {"--mode", "height", "--height-range", "-1.5,1.5"}},
    {Kind::Png16, ".png", {"--mode", "height", "--height-range", "-1.5,1.5"}},
    {Kind::FloatTiff, ".tif", {"--mode", "height"}},
    {Kind::FloatExr, ".exr", {}},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.extension);
    Folder out;
    std::vector<std::string> options = f.options;
    options.push_back("--quiet");
    ExpectTilesMakeTheWhole(out, f.kind, options, project, f.extension, 37, 23, 3, 2, 1);
    // Spelled out for one pair: the right edge of tile (0, 0) is the left
    // edge of tile (1, 0), its bottom edge the top of tile (0, 1).
    const Grid a = ReadGrid(out / ("tile_0_0" + std::string(f.extension)), f.kind, 13);
    const Grid right = ReadGrid(out / ("tile_1_0" + std::string(f.extension)), f.kind, 13);
    const Grid below = ReadGrid(out / ("tile_0_1" + std::string(f.extension)), f.kind, 13);
    for (int y = 0; y < a.height; ++y) {
      EXPECT_EQ(a.At(a.width - 1, y), right.At(0, y));
    }
    for (int x = 0; x < a.width; ++x) {
      EXPECT_EQ(a.At(x, a.height - 1), below.At(x, 0));
    }
  }
}

TEST_F(TileSet, JoinedTilesEqualTheWholeRenderOnEverySurface)
{
  const char* surfaces[] = {"plane", "cylinder", "sphere"};
  const struct
  {
    Kind kind;
    const char* extension;
    std::vector<std::string> options;
  } outputs[] = {
    {Kind::Picture, ".png", {"--mode", "texture"}},
    {Kind::Picture, ".png", {"--mode", "normals"}},
    {Kind::FloatTiff, ".tif", {"--mode", "height"}},
  };
  // The index is both the surface number saved in the project and the place of its name in the
  // list above, so the two orders must stay the same.
  for (int surface = 0; surface < 3; ++surface) {
    const std::string project = SaveProject(surface);
    // A sphere comes out twice as wide as the size in the project, 74 for 37. Its columns split
    // unevenly with an overlap of 1: the starts are 0, 24 and 48, and the last tile is 26 wide
    // instead of 25.
    const int width = surface == 2 ? 74 : 37;
    for (bool seamless : {false, true}) {
      for (const auto& o : outputs) {
        for (int overlap : {0, 1}) {
          SCOPED_TRACE(o.options[1] + " on " + surfaces[surface] + (seamless ? ", seamless" : "") + ", overlap " +
                       std::to_string(overlap));
          Folder out;
          std::vector<std::string> options = o.options;
          // One of the two flags is passed in either case, so the result does not rest on a
          // default.
          options.insert(options.end(), {"--quiet", seamless ? "--seamless" : "--no-seamless"});
          ExpectTilesMakeTheWhole(out, o.kind, options, project, o.extension, width, 23, 3, 2, overlap);
        }
      }
    }
  }
}

TEST_F(TileSet, TheVirtualRasterOpensTheTilesInGdalAsTheWholeMap)
{
  const std::string project = SaveProject(); // 37 x 23
  ASSERT_EQ(::mkdir((folder / "tiles").c_str(), 0755), 0);
  // The order of the cases matters after the loop: the PNG case must come last, because map.vrt is
  // then read as its mosaic, and a float case must have left whole.tif behind to compare with.
  const struct
  {
    Kind kind;
    const char* extension;
    const char* gdalFormat;
    int overlap;
  } cases[] = {
    {Kind::FloatTiff, ".tif", "GTiff", 0},
    {Kind::FloatTiff, ".tif", "GTiff", 1},
    {Kind::Png16, ".png", "PNG", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " overlap " + std::to_string(c.overlap));
    const std::vector<std::string> options = {"--quiet", "--mode", "height", "--height-range", "-1.5,1.5"};
    const std::vector<std::string> floatOptions = {"--quiet", "--mode", "height"};
    // The 16-bit PNG needs the height range, and both the whole render and the tiles take the same
    // options, so that their samples are on one scale.
    const std::vector<std::string>& common = c.kind == Kind::FloatTiff ? floatOptions : options;
    std::vector<std::string> whole = common;
    whole.insert(whole.end(), {project, folder / ("whole" + std::string(c.extension))});
    ASSERT_EQ(RunRender(whole, folder.Path()).exitCode, 0);
    std::vector<std::string> tiles = common;
    tiles.insert(tiles.end(), {"--tile", "all", "--tiles", "3,2", "--tile-overlap", std::to_string(c.overlap), "--vrt",
                               folder / "map.vrt", project, folder / ("tiles/t_{x}_{y}" + std::string(c.extension))});
    const RunResult run = RunRender(tiles, folder.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The tiles are named from the mosaic's folder, so that both move together.
    EXPECT_NE(ReadFile(folder / "map.vrt").find("relativeToVRT=\"1\">tiles/t_2_1"), std::string::npos);

    const std::string translated = folder / ("mosaic" + std::string(c.extension));
    const std::string command = std::string("gdal_translate -q -of ") + c.gdalFormat + " '" + (folder / "map.vrt") +
                                "' '" + translated + "'";
    // Needs gdal_translate on the path. It copies the mosaic into an ordinary file, which the
    // readers used for the whole render can then open; the quotes keep a folder name with spaces
    // in one piece.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Grid expected = ReadGrid(folder / ("whole" + std::string(c.extension)), c.kind);
    const Grid mosaic = ReadGrid(translated, c.kind);
    ASSERT_EQ(mosaic.width, 37);
    ASSERT_EQ(mosaic.height, 23);
    EXPECT_TRUE(mosaic.cells == expected.cells);
  }

  // GDAL gives the 16-bit samples back as heights: the band's offset and
  // scale undo the height range, to within half a step.
  const std::string command = "gdal_translate -q -unscale -ot Float32 -of GTiff '" + (folder / "map.vrt") + "' '" +
                              (folder / "heights.tif") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const texmill_test::TiffRead heights = texmill_test::ReadTiff(folder / "heights.tif");
  const texmill_test::TiffRead floats = texmill_test::ReadTiff(folder / "whole.tif");
  ASSERT_TRUE(heights.ok && floats.ok);
  ASSERT_EQ(heights.values.size(), floats.values.size());
  for (std::size_t k = 0; k < floats.values.size(); ++k) {
    // The range of 3.0 over 65535 steps makes one step about 0.0000458. Rounding to a sample costs
    // up to half of that; the rest of the allowance is for the arithmetic in floats.
    ASSERT_NEAR(heights.values[k], floats.values[k], 3.0 / 65535.0) << k;
  }

  // A mosaic that could not be written is found before any tile is made.
  const RunResult unwritable =
    RunRender({"--tile", "all", "--tiles", "2,2", "--vrt", folder / "missing/m.vrt", "--mode", "height", project,
               folder / "u_{x}_{y}.tif"},
              folder.Path());
  EXPECT_EQ(unwritable.exitCode, 4);
  EXPECT_NE(unwritable.err.find("Error: Could not write the GDAL virtual raster " + (folder / "missing/m.vrt") + "."),
            std::string::npos)
    << unwritable.err;
  // The first tile is the one to look for: had the mosaic been tried after the tiles, it would be
  // there.
  EXPECT_FALSE(Exists(folder / "u_0_0.tif"));

  // Tiles GDAL cannot open as they are are refused before anything is made.
  const RunResult refused =
    RunRender({"--tile", "all", "--tiles", "2,2", "--vrt", folder / "r.vrt", "--mode", "height", "--height-range",
               "-1,1", project, folder / "r_{x}_{y}.r16"},
              folder.Path());
  // Exit code 1, as for other options that do not go together, where a file that cannot be written
  // gives 4.
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("--vrt goes with --tile all"), std::string::npos) << refused.err;
  EXPECT_FALSE(Exists(folder / "r_0_0.r16"));
}

// The mosaic lies where the surface's bounds put it: the sphere in
// longitude and latitude (EPSG:4326), the plane and the cylinder on a local
// grid of their bounds' units.
TEST_F(TileSet, TheVirtualRasterLiesAtTheSurfacesBounds)
{
  // Prints as gdalinfo does, with 15 decimals, because the values are looked up as text in its
  // output.
  const auto text = [](double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15f", value);
    return std::string(buffer);
  };
  const struct
  {
    int surface;
    int width;
    double west, south, east, north;
    bool geographic;
  } cases[] = {
    {0, 37, -1.0, -1.0, 1.0, 1.0, false},
    {1, 37, -180.0, -10.0, 180.0, 10.0, false},
    {2, 74, -180.0, -90.0, 180.0, 90.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.surface);
    Folder out;
    const std::string project = SaveProject(c.surface);
    const RunResult run = RunRender({"--quiet", "--mode", "height", "--tile", "all", "--tiles", "2,2", "--vrt",
                                     out / "map.vrt", project, out / "t_{x}_{y}.tif"},
                                    out.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string info = out / "info.txt";
    ASSERT_EQ(std::system(("gdalinfo '" + (out / "map.vrt") + "' > '" + info + "'").c_str()), 0);
    const std::string shown = ReadFile(info);
    EXPECT_NE(shown.find("Size is " + std::to_string(c.width) + ", 23"), std::string::npos) << shown;
    // The origin is the south-west corner and the pixel height is positive, so the first row of
    // the file lies at the southern bound and later rows go north. GDAL rasters more often start
    // in the north with a negative height.
    EXPECT_NE(shown.find("Origin = (" + text(c.west) + "," + text(c.south) + ")"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Pixel Size = (" + text((c.east - c.west) / c.width) + "," + text((c.north - c.south) / 23) +
                         ")"),
              std::string::npos)
      << shown;
    // Works in both directions: the sphere must carry the code, and the plane and the cylinder
    // must not.
    EXPECT_EQ(shown.find("ID[\"EPSG\",4326]") != std::string::npos, c.geographic) << shown;

    // Each float TIFF tile lies at its own place within it, as GeoTIFF.
    ASSERT_EQ(std::system(("gdalinfo '" + (out / "t_1_1.tif") + "' > '" + info + "'").c_str()), 0);
    const std::string tile = ReadFile(info);
    // The sums below must match the program's to the last printed digit, so a different order of
    // the arithmetic can fail the test through rounding alone.
    const double cellWidth = (c.east - c.west) / c.width;
    const double cellHeight = (c.north - c.south) / 23;
    // The start of the second column, rounded down: 18 of 37, leaving 19 columns, or 37 of 74,
    // leaving 37. In the same way the second row starts at 23 / 2 = 11 and has 12 rows.
    const int x = c.width / 2;
    EXPECT_NE(tile.find("Size is " + std::to_string(c.width - x) + ", 12"), std::string::npos) << tile;
    EXPECT_NE(tile.find("Origin = (" + text(c.west + x * cellWidth) + "," + text(c.south + 11 * cellHeight) + ")"),
              std::string::npos)
      << tile;
    EXPECT_NE(tile.find("Pixel Size = (" + text(cellWidth) + "," + text(cellHeight) + ")"), std::string::npos) << tile;
    EXPECT_EQ(tile.find("ID[\"EPSG\",4326]") != std::string::npos, c.geographic) << tile;
  }
}

TEST_F(TileSet, ASignalKeepsTheTilesFinishedAndLeavesNoPartOfTheNext)
{
  const std::string project = SaveProject();
  // Large enough that the second tile takes seconds: the signal comes while
  // it is made.
  const pid_t child = StartRender({"--size", "2000x2000", "--tiles", "2,1", "--tile", "all", "--mode", "height",
                                   project, folder / "t_{x}.tif"},
                                  folder.Path());
  // The child's error stream is polled as a file, since the line about the first tile is the sign
  // that it is finished. 4800 rounds of 50 ms wait for up to 240 seconds.
  bool firstDone = false;
  // Bounded, with room for a machine under load.
  for (int i = 0; i < 4800 && !firstDone; ++i) {
    firstDone = ReadFile(folder / ".stderr").find("Tile 1 of 2: ") != std::string::npos;
    ::usleep(50 * 1000);
  }
  // Not an ASSERT: returning here would leave the child running, whereas the signal and
  // FinishRender below still end it.
  EXPECT_TRUE(firstDone);
  ::kill(child, SIGINT);
  const RunResult result = FinishRender(child, folder.Path());
  // 128 plus the number of SIGINT, 2, as shells report a process ended by a signal.
  EXPECT_EQ(result.exitCode, 130) << result.err;
  EXPECT_NE(result.err.find("Render cancelled."), std::string::npos) << result.err;
  const texmill_test::TiffRead first = texmill_test::ReadTiff(folder / "t_0.tif");
  // The finished tile must still be a whole, readable file of 1000 columns, half of the 2000.
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.width, 1000u);
  // Neither t_1.tif nor a temporary file of the tile being made may remain beside the first tile.
  EXPECT_EQ(Names(), (std::vector<std::string>{"p.xml", "t_0.tif"}));
}

} // namespace
