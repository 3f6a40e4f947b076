// texmill-render's command line, read without rendering.

#include "cli/render_options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

using namespace texmill;

namespace
{

// Takes a braced list, so that a call reads like the command line it stands for. The program's own
// name is not among the arguments.
ParseResult Parse(std::initializer_list<std::string> arguments)
{
  return ParseRenderOptions(std::vector<std::string>(arguments));
}

// One command line mixes "--option value" with "--option=value", so a reader that takes a wrong
// number of arguments for one of them would shift the rest, and PROJECT and OUTPUT at the end
// would come out wrong.
TEST(RenderOptions, EveryOptionIsReadInBothSpellings)
{
  const ParseResult r = Parse({"--surface", "sphere", "--seamless", "--mode=normals", "--size", "640x480",
                               "--module=2", "--stats", "--tile", "1,2", "--tiles=3,4", "--quiet", "p.xml", "o.TIFF"});
  // Stops here on a refusal, since the checks below would then just repeat that failure many
  // times.
  ASSERT_EQ(r.exitCode, kExitDone) << r.error;
  const CliOptions& o = r.options;
  EXPECT_EQ(o.surface, RenderSurface::Sphere);
  // Seamless has three states: 1 for --seamless, 0 for --no-seamless and -1 when neither is given,
  // so that the project's own setting can count.
  EXPECT_EQ(o.seamless, 1);
  EXPECT_EQ(o.mode, RenderMode::Normals);
  EXPECT_TRUE(o.sizeGiven);
  EXPECT_EQ(o.width, 640u);
  EXPECT_EQ(o.height, 480u);
  // Kept as text, because --module takes a name as well as an index.
  EXPECT_EQ(o.module, "2");
  EXPECT_TRUE(o.stats);
  EXPECT_TRUE(o.tiled);
  EXPECT_EQ(o.tileI, 1u);
  EXPECT_EQ(o.tileJ, 2u);
  EXPECT_EQ(o.tilesX, 3u);
  EXPECT_EQ(o.tilesY, 4u);
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.project, "p.xml");
  EXPECT_EQ(o.output, "o.TIFF");
  // The next lines dereference the format, which is null when there is no OUTPUT.
  ASSERT_NE(o.format, nullptr);
  EXPECT_TRUE(o.format->IsPicture());
  EXPECT_EQ(o.format->picture, PictureType::Tif);
}

// Without --mode the ending of OUTPUT picks the mode: .ter gives Terrain, .raw gives Raw, and the
// picture endings give Texture. The ending is read in either case and from the file name, so
// "dir.gif/a.JPG" is a JPEG.
TEST(RenderOptions, DefaultsAndOutputFormats)
{
  const struct
  {
    const char* output;
    RenderMode mode;
    // For .ter and .raw the type is a filler; it is compared just where the format is a picture.
    PictureType type;
  } cases[] = {
    {"a.png", RenderMode::Texture, PictureType::Png},   {"dir.gif/a.JPG", RenderMode::Texture, PictureType::Jpeg},
    {"a.jpeg", RenderMode::Texture, PictureType::Jpeg}, {"a.bmp", RenderMode::Texture, PictureType::Bmp},
    {"a.tif", RenderMode::Texture, PictureType::Tif},   {"a.gif", RenderMode::Texture, PictureType::Gif},
    {"a.ter", RenderMode::Terrain, PictureType::Png},   {"a.raw", RenderMode::Raw, PictureType::Png},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const ParseResult r = Parse({"p.xml", c.output});
    ASSERT_EQ(r.exitCode, kExitDone) << r.error;
    ASSERT_NE(r.options.format, nullptr);
    EXPECT_EQ(r.options.mode, c.mode);
    EXPECT_EQ(r.options.format->IsPicture(), c.mode == RenderMode::Texture);
    if (r.options.format->IsPicture()) {
      EXPECT_EQ(r.options.format->picture, c.type);
    }
    EXPECT_EQ(r.options.surface, RenderSurface::Plane);
    // -1 is "not said", which differs from the 0 of --no-seamless.
    EXPECT_EQ(r.options.seamless, -1);
    EXPECT_FALSE(r.options.tiled);
  }
  // --stats makes OUTPUT optional, and then no format is set. Code that uses the format has to
  // allow for null.
  const ParseResult statsOnly = Parse({"--stats", "p.xml"});
  EXPECT_EQ(statsOnly.exitCode, kExitDone);
  EXPECT_EQ(statsOnly.options.format, nullptr);
  EXPECT_EQ(Parse({"--no-seamless", "p.xml", "a.png"}).options.seamless, 0);
  // --help does not end the reading: an unknown option after it is still a usage error.
  EXPECT_TRUE(Parse({"--help", "--bogus"}).exitCode == kExitUsage);
  EXPECT_TRUE(Parse({"--help"}).options.help);
  EXPECT_TRUE(Parse({"--version"}).options.version);
  // After "--" a name may begin with a dash.
  EXPECT_EQ(Parse({"--", "-odd.xml", "a.png"}).options.project, "-odd.xml");
}

// Each row has a fault that must be refused from the arguments alone, with no project file read.
// What the refusals say is fixed in RefusalsNameWhatTheOptionTakes.
TEST(RenderOptions, EveryRefusalIsAUsageError)
{
  // Some rows need a second look. With "--tiles 2,2" the columns are 0 and 1, so tile 2,0 lies
  // outside. A tile written as .r16 without --height-range is refused, while the same tile as .tif
  // or .exr is read in the next test. "a{x}.png" with a 1 by 2 split would give both tiles the
  // same name, because they differ only in y. "{X}" and "{x:2}" do not count as fields.
  const std::vector<std::vector<std::string>> refused = {
    {},
    {"p.xml"},
    {"p.xml", "a.png", "b.png"},
    {"p.xml", "a.xcf"},
    {"p.xml", "a"},
    {"p.xml", ".png"},
    {"p.xml", "png"},
    {"-x", "p.xml", "a.png"},
    {"--bogus", "p.xml", "a.png"},
    {"--quiet=yes", "p.xml", "a.png"},
    {"--surface", "torus", "p.xml", "a.png"},
    {"p.xml", "a.png", "--surface"},
    {"--mode", "Default", "p.xml", "a.png"},
    {"--size", "0x10", "p.xml", "a.png"},
    {"--size", "10x", "p.xml", "a.png"},
    {"--size", "-5x10", "p.xml", "a.png"},
    {"--size", "10 x10", "p.xml", "a.png"},
    {"--size", "99999999999x1", "p.xml", "a.png"},
    {"--module=", "p.xml", "a.png"},
    {"--tile", "0,0", "p.xml", "a.png"},
    {"--tiles", "2,2", "p.xml", "a.png"},
    {"--tile", "2,0", "--tiles", "2,2", "p.xml", "a.png"},
    {"--tile", "0,0", "--tiles", "0,2", "p.xml", "a.png"},
    {"--tile", "0;0", "--tiles", "2,2", "p.xml", "a.png"},
    {"--threads", "0", "p.xml", "a.png"},
    {"--threads", "1025", "p.xml", "a.png"},
    {"--threads", "two", "p.xml", "a.png"},
    {"--strict=yes", "p.xml", "a.png"},
    {"--evaluator", "simd", "p.xml", "a.png"},
    {"--evaluator=", "p.xml", "a.png"},
    {"--mode", "height", "p.xml", "a.ter"},
    {"--mode", "height", "p.xml", "a.jpg"},
    {"--height-range", "-1,1", "p.xml", "a.png"},
    {"--height-range", "-1,1", "--mode", "height", "p.xml", "a.tif"},
    {"--height-range", "-1,1", "p.xml", "a.exr"},
    {"--height-range", "-1,1", "--stats", "p.xml"},
    {"--height-range", "1,-1", "--mode", "height", "p.xml", "a.png"},
    {"--height-range", "1", "--mode", "height", "p.xml", "a.png"},
    {"--height-range", "0,1,2", "--mode", "height", "p.xml", "a.png"},
    {"--height-range", "nan,1", "--mode", "height", "p.xml", "a.png"},
    {"--mode", "height", "--tile", "0,0", "--tiles", "2,2", "p.xml", "a.r16"},
    {"--tile", "every", "--tiles", "2,2", "p.xml", "a{x}{y}.png"},
    {"--tile", "all", "p.xml", "a{x}{y}.png"},
    {"--tile", "all", "--tiles", "2,2", "p.xml"},
    {"--tile", "all", "--tiles", "2,2", "--stats", "p.xml"},
    {"--tile", "all", "--tiles", "2,2", "--stats", "p.xml", "a{x}{y}.png"},
    {"--tile", "all", "--tiles", "2,2", "p.xml", "a.png"},
    {"--tile", "all", "--tiles", "2,2", "p.xml", "a{x}.png"},
    {"--tile", "all", "--tiles", "1,2", "p.xml", "a{x}.png"},
    {"--tile", "all", "--tiles", "2,2", "p.xml", "a{X}{Y}.png"},
    {"--tile", "all", "--tiles", "2,2", "p.xml", "a{x:2}{y:2}.png"},
    {"--tile", "all", "--tiles", "2,2", "p.xml", "a{x}{y}.xcf"},
    {"--tile", "all", "--tiles", "2,2", "--mode", "height", "p.xml", "a{x}{y}.png"},
    {"--tile-overlap", "1", "p.xml", "a.png"},
    {"--tile-overlap", "-1", "--tile", "all", "--tiles", "2,2", "p.xml", "a{x}{y}.png"},
    {"--tile-overlap", "one", "--tile", "all", "--tiles", "2,2", "p.xml", "a{x}{y}.png"},
    {"--vrt", "m.vrt", "--mode", "height", "p.xml", "a.tif"},
    {"--vrt", "m.vrt", "--tile", "0,0", "--tiles", "2,2", "--mode", "height", "p.xml", "a{x}{y}.tif"},
    {"--vrt", "m.xml", "--tile", "all", "--tiles", "2,2", "--mode", "height", "p.xml", "a{x}{y}.tif"},
    {"--vrt", ".vrt", "--tile", "all", "--tiles", "2,2", "--mode", "height", "p.xml", "a{x}{y}.tif"},
    {"--vrt", "m.vrt", "--tile", "all", "--tiles", "2,2", "p.xml", "a{x}{y}.png"},
    {"--vrt", "m.vrt", "--tile", "all", "--tiles", "2,2", "p.xml", "a{x}{y}.exr"},
  };
  for (const auto& arguments : refused) {
    // Brackets around each argument make the trace show where one ends, which matters for a row
    // such as "10 x10" and for the empty command line.
    std::string shown;
    for (const std::string& a : arguments) {
      shown += "[" + a + "]";
    }
    SCOPED_TRACE(shown);
    const ParseResult r = ParseRenderOptions(arguments);
    EXPECT_EQ(r.exitCode, kExitUsage);
    EXPECT_FALSE(r.error.empty());
  }
}

// A height map is asked for by --mode height or by an ending that can mean nothing else, .r16 or
// .exr. The ending .raw means the plain raw file by itself and the 16-bit height map with --mode
// height. Options may also follow PROJECT and OUTPUT, as one row shows.
TEST(RenderOptions, HeightMapsThreadsAndStrict)
{
  const struct
  {
    std::vector<std::string> arguments;
    RenderMode mode;
  } cases[] = {
    {{"--mode", "height", "p.xml", "a.PNG"}, RenderMode::HeightPng},
    {{"--mode=height", "p.xml", "a.raw"}, RenderMode::HeightR16},
    {{"p.xml", "a.r16"}, RenderMode::HeightR16},
    {{"p.xml", "a.tiff", "--mode", "height"}, RenderMode::HeightTiff},
    {{"p.xml", "a.EXR"}, RenderMode::HeightExr},
    {{"--mode", "height", "p.xml", "a.exr"}, RenderMode::HeightExr},
    {{"--tile", "0,0", "--tiles", "2,2", "p.xml", "a.exr"}, RenderMode::HeightExr},
    {{"--mode", "height", "--tile", "0,0", "--tiles", "2,2", "p.xml", "a.tif"}, RenderMode::HeightTiff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ParseResult r = ParseRenderOptions(c.arguments);
    ASSERT_EQ(r.exitCode, kExitDone) << r.error;
    EXPECT_EQ(r.options.mode, c.mode);
    // Compares addresses: the parser must hand out the same format entry that belongs to the mode,
    // not a copy of it.
    EXPECT_EQ(OutputFormatOfMode(c.mode), r.options.format);
    // No row gives --height-range, so the range must stay open even for single tiles in .exr and
    // .tif.
    EXPECT_FALSE(r.options.fixedHeightRange);
  }

  // A decimal comma needs the semicolon.
  ParseResult r = Parse({"--mode", "height", "--height-range", "-0,5;1,25", "--tile", "0,0", "--tiles", "2,2",
                         "p.xml", "a.png"});
  ASSERT_EQ(r.exitCode, kExitDone) << r.error;
  EXPECT_TRUE(r.options.fixedHeightRange);
  // -0.5 and 1.25 have exact binary forms, so comparing doubles for equality is sound here.
  EXPECT_EQ(r.options.heightRange.low, -0.5);
  EXPECT_EQ(r.options.heightRange.high, 1.25);

  r = Parse({"--threads", "1", "--strict", "p.xml", "a.png"});
  ASSERT_EQ(r.exitCode, kExitDone) << r.error;
  EXPECT_EQ(r.options.threads, 1u);
  EXPECT_TRUE(r.options.strict);
  // 0 stands for "not given"; it cannot come from the command line, since --threads 0 is refused.
  EXPECT_EQ(Parse({"p.xml", "a.png"}).options.threads, 0u);
  EXPECT_EQ(Parse({"p.xml", "a.png"}).options.evaluator, Evaluator::Vector);
  EXPECT_EQ(Parse({"--evaluator", "libnoise", "p.xml", "a.png"}).options.evaluator, Evaluator::Libnoise);
  EXPECT_EQ(Parse({"--evaluator=vector", "p.xml", "a.png"}).options.evaluator, Evaluator::Vector);
}

// Where "--tile all" is given, OUTPUT is a pattern that has to yield a different name for each
// tile. "{x:02}" is the form with two digits, and it may be mixed with a plain "{y}".
TEST(RenderOptions, EveryTileOfASplitTakesANamePattern)
{
  ParseResult r = Parse({"--tile", "all", "--tiles", "4,3", "--tile-overlap", "1", "--mode", "height",
                         "--height-range", "-1,1", "p.xml", "terrain_x{x:02}_y{y}.r16"});
  ASSERT_EQ(r.exitCode, kExitDone) << r.error;
  EXPECT_TRUE(r.options.tiled);
  EXPECT_TRUE(r.options.allTiles);
  EXPECT_EQ(r.options.tileOverlap, 1u);
  EXPECT_EQ(r.options.mode, RenderMode::HeightR16);

  // A split one tile wide or high needs only the other field; a single
  // tile's OUTPUT may hold fields too, and an overlap goes with it.
  EXPECT_EQ(Parse({"--tile=all", "--tiles=1,5", "p.xml", "row{y}.png"}).exitCode, kExitDone);
  // One tile needs one name, so no field is asked for.
  EXPECT_EQ(Parse({"--tile=all", "--tiles=1,1", "p.xml", "one.png"}).exitCode, kExitDone);
  r = Parse({"--tile", "1,0", "--tiles", "2,1", "--tile-overlap=2", "p.xml", "t{x}_{y}.png"});
  ASSERT_EQ(r.exitCode, kExitDone) << r.error;
  // The overlap and the fields are accepted, but this is still the single tile 1,0 and not the
  // whole split.
  EXPECT_FALSE(r.options.allTiles);
  EXPECT_EQ(r.options.tileOverlap, 2u);

  // The ending .vrt is accepted in capitals too, and the name is kept as it was typed. No
  // --height-range is needed for TIFF tiles.
  r = Parse({"--vrt", "M.VRT", "--tile", "all", "--tiles", "2,2", "--mode", "height", "p.xml", "a{x}{y}.tiff"});
  ASSERT_EQ(r.exitCode, kExitDone) << r.error;
  EXPECT_EQ(r.options.vrt, "M.VRT");
}

// Each refusal says what the option takes, in its own words.
TEST(RenderOptions, RefusalsNameWhatTheOptionTakes)
{
  // The texts are compared in full, so a reworded message has to be changed here as well. Many
  // rows leave out PROJECT and OUTPUT on purpose: the fault in the option must be reported before
  // the missing names are. A flag given a value, such as "--quiet=yes", counts as an unknown
  // option and is quoted whole.
  const struct
  {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
    {{"-x", "p.xml", "a.png"}, "unknown option '-x'"},
    {{"--bogus=1", "p.xml", "a.png"}, "unknown option '--bogus=1'"},
    {{"--quiet=yes", "p.xml", "a.png"}, "unknown option '--quiet=yes'"},
    {{"--help=1"}, "unknown option '--help=1'"},
    {{"p.xml", "a.png", "--surface"}, "--surface needs plane, cylinder or sphere"},
    {{"--surface=torus", "p.xml", "a.png"}, "--surface must be plane, cylinder or sphere, not 'torus'"},
    {{"--mode"}, "--mode needs texture, grayscale, normals or height"},
    {{"--mode", "Height", "p.xml", "a.png"}, "--mode must be texture, grayscale, normals or height, not 'Height'"},
    {{"--evaluator"}, "--evaluator needs libnoise or vector"},
    {{"--evaluator="}, "--evaluator must be libnoise or vector, not ''"},
    {{"--size", "10x"}, "--size needs WIDTHxHEIGHT, two whole numbers above 0, such as 1024x512"},
    {{"--size"}, "--size needs WIDTHxHEIGHT, two whole numbers above 0, such as 1024x512"},
    {{"--module="}, "--module needs a module name or index"},
    {{"--height-range", "1,-1"},
     "--height-range needs LO,HI, two numbers with LO below HI, such as -1,1 (or -0,5;0,5 with decimal commas)"},
    {{"--threads", "0"}, "--threads needs a whole number from 1 to 1024"},
    {{"--tile", "a,b"}, "--tile needs I,J, two whole numbers from 0, such as 1,0, or all"},
    {{"--tile"}, "--tile needs I,J, two whole numbers from 0, such as 1,0, or all"},
    {{"--set", "Perlin"}, "--set needs MODULE.KEY=VALUE, such as Perlin.Frequency=2.5 or 0.Seed=7"},
    {{"--seed-offset", "+1"}, "--seed-offset needs a whole number, such as 1 or -3"},
    {{"--vrt", ".vrt"}, "--vrt needs a file name ending in .vrt, such as terrain.vrt"},
    {{"--tile-overlap", "-1"}, "--tile-overlap needs a whole number from 0, such as 1"},
    {{"--tiles", "0,1"}, "--tiles needs NX,NY, two whole numbers above 0, such as 4,4"},
    {{"--tile", "0,0", "p.xml", "a.png"}, "--tile and --tiles go together"},
    {{"--tile-overlap", "1", "p.xml", "a.png"}, "--tile-overlap goes with --tile and --tiles"},
    {{"--tile", "2,0", "--tiles", "2,2", "p.xml", "a.png"}, "--tile I,J must lie below --tiles NX,NY"},
    {{}, "missing PROJECT.xml"},
    {{"p.xml", "a.png", "b.png"}, "too many arguments: 'b.png'"},
    {{"p.xml"}, "missing OUTPUT"},
    {{"p.xml", "a.xcf"},
     "OUTPUT must end in .png, .jpg, .jpeg, .bmp, .tif, .tiff, .gif, .ter, .raw, .r16 or .exr: 'a.xcf'"},
    {{"--mode", "height", "p.xml", "a.jpg"},
     "with --mode height OUTPUT must end in .png, .r16, .raw, .tif, .tiff or .exr: 'a.jpg'"},
    {{"--height-range", "-1,1", "p.xml", "a.exr"},
     "--height-range goes with a 16-bit height map: --mode height and a .png, .r16 or .raw OUTPUT"},
    {{"--height-range", "-1,1", "--stats", "p.xml"},
     "--height-range goes with a 16-bit height map: --mode height and a .png, .r16 or .raw OUTPUT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const ParseResult r = ParseRenderOptions(c.arguments);
    EXPECT_EQ(r.exitCode, kExitUsage);
    EXPECT_EQ(r.error, c.error);
  }
}

// Every option the help shows is read, flags alone and the others with a
// value.
TEST(RenderOptions, TheHelpShowsEveryOptionItReads)
{
  // Ties the help to the parser: an entry must stand in the help as shown here, and the arguments
  // next to it must be accepted. An option renamed in one place alone fails.
  const std::string help = RenderUsageText();
  const struct
  {
    // The entry as the help prints it, without the two spaces before it.
    const char* shown;
    std::vector<std::string> arguments;
  } cases[] = {
    {"--surface plane|cylinder|sphere", {"--surface", "cylinder"}},
    {"--seamless, --no-seamless", {"--seamless", "--no-seamless"}},
    {"--mode texture|grayscale|normals|height", {"--mode", "grayscale"}},
    {"--height-range LO,HI", {"--height-range", "-1,1", "--mode", "height"}},
    {"--size WxH", {"--size", "2x2"}},
    {"--module NAME-OR-INDEX", {"--module", "0"}},
    {"--stats", {"--stats"}},
    {"--tile I,J --tiles NX,NY", {"--tile", "0,0", "--tiles", "1,1"}},
    {"--tile all --tiles NX,NY", {"--tile", "all", "--tiles", "1,1"}},
    {"--tile-overlap N", {"--tile", "all", "--tiles", "1,1", "--tile-overlap", "1"}},
    {"--set MODULE.KEY=VALUE", {"--set", "0.Seed=1"}},
    {"--seed-offset N", {"--seed-offset", "1"}},
    {"--threads N", {"--threads", "1"}},
    {"--evaluator libnoise|vector", {"--evaluator", "libnoise"}},
    {"--strict", {"--strict"}},
    {"--quiet", {"--quiet"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // The line break and the two spaces tie the match to the start of an entry, so an option
    // merely mentioned in another entry's description does not count.
    const std::size_t at = help.find(std::string("\n  ") + c.shown);
    ASSERT_NE(at, std::string::npos);
    // The 3 is the length of the line break and two spaces, so this is the character right after
    // the entry. It must be white space; otherwise the entry would be just the beginning of a
    // longer one.
    EXPECT_TRUE(std::isspace(static_cast<unsigned char>(help[at + 3 + std::strlen(c.shown)])));
    std::vector<std::string> arguments = c.arguments;
    // One OUTPUT serves every row: a .png suits the pictures and the 16-bit height map, and the
    // fields are allowed where they are not needed.
    arguments.insert(arguments.end(), {"p.xml", "a{x}{y}.png"});
    const ParseResult r = ParseRenderOptions(arguments);
    EXPECT_EQ(r.exitCode, kExitDone) << r.error;
  }
  // --vrt stands apart because it needs a TIFF height map, which the shared .png above is not.
  EXPECT_NE(help.find("\n  --vrt NAME.vrt "), std::string::npos);
  EXPECT_EQ(Parse({"--vrt", "v.vrt", "--tile", "all", "--tiles", "1,1", "--mode", "height", "p.xml", "a.tif"}).exitCode,
            kExitDone);
  EXPECT_NE(help.find("\n  --help "), std::string::npos);
  EXPECT_NE(help.find("\n  --version "), std::string::npos);
}

TEST(RenderOptions, TheHelpFitsEightyColumns)
{
  const std::string help = RenderUsageText();
  // start is the first character of the line being measured and end its line break, so end - start
  // is the line's length without the break.
  std::size_t start = 0;
  for (std::size_t end = help.find('\n'); end != std::string::npos; end = help.find('\n', start)) {
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    start = end + 1;
  }
  // After the last line break start is one past it, which equals the size just when nothing
  // follows that break.
  EXPECT_EQ(start, help.size()) << "ends with a new line";
}

} // namespace
