#include "cli/render_options.h"

#include "cli/tile_set.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace texmill
{

namespace
{

std::string Lower(std::string text)
{
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// Digits only, no sign, no blanks; at most max.
bool ReadUnsigned(const std::string& text, unsigned long max, unsigned& out)
{
  if (text.empty() || text.size() > 10) {
    return false;
  }
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
  if (value > max) {
    return false;
  }
  out = static_cast<unsigned>(value);
  return true;
}

// An optional minus, then digits; a seed never reaches past these.
bool ReadSeedOffset(const std::string& text, long long& out)
{
  const bool negative = !text.empty() && text[0] == '-';
  unsigned magnitude = 0;
  if (!ReadUnsigned(negative ? text.substr(1) : text, 4294967295ul, magnitude)) {
    return false;
  }
  out = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  return true;
}

// "A<sep>B" with two unsigned numbers.
bool ReadPair(const std::string& text, char separator, unsigned& a, unsigned& b)
{
  const std::size_t at = text.find(separator);
  if (at == std::string::npos) {
    return false;
  }
  // Sizes and tile counts beyond this can never be made anyway.
  const unsigned long max = 1000000000ul;
  return ReadUnsigned(text.substr(0, at), max, a) && ReadUnsigned(text.substr(at + 1), max, b);
}

bool EndsWith(const std::string& text, const std::string& end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The output's format from the extension of its last path component,
// whatever its case: with --mode height among the height maps only.
bool ReadOutputFormat(const std::string& output, bool heightMode, CliOptions& options)
{
  options.format = OutputFormatOfName(output, heightMode ? FormatGroup::HeightMaps : FormatGroup::All);
  if (options.format == nullptr) {
    return false;
  }
  if (!options.format->IsPicture()) {
    options.mode = options.format->mode;
  }
  return true;
}

// The 16-bit forms, which stretch a range over their values.
bool IsSixteenBit(const CliOptions& options)
{
  return options.format != nullptr && IsHeightMapMode(options.format->mode) &&
         !IsFloatHeightMap(options.format->heightMap);
}

} // namespace

ParseResult ParseRenderOptions(const std::vector<std::string>& arguments)
{
  ParseResult result;
  CliOptions& o = result.options;
  const auto refuse = [&result](const std::string& why) {
    result.exitCode = kExitUsage;
    result.error = why;
    return result;
  };

  std::vector<std::string> positional;
  bool tileGiven = false;
  bool heightMode = false;
  bool heightRangeGiven = false;
  bool tilesGiven = false;
  bool overlapGiven = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
        return refuse("unknown option '" + argument + "'");
      }
      positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name=value" or "--name value".
    std::string name = argument;
    std::string value;
    bool hasValue = false;
    const std::size_t equals = argument.find('=');
    if (equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      hasValue = true;
    }
    const auto takeValue = [&]() -> bool {
      if (hasValue) {
        return true;
      }
      if (i + 1 >= arguments.size()) {
        return false;
      }
      value = arguments[++i];
      return true;
    };
    const auto flag = [&]() { return !hasValue; };

    if (name == "--help" && flag()) {
      o.help = true;
    } else if (name == "--version" && flag()) {
      o.version = true;
    } else if (name == "--quiet" && flag()) {
      o.quiet = true;
    } else if (name == "--stats" && flag()) {
      o.stats = true;
    } else if (name == "--strict" && flag()) {
      o.strict = true;
    } else if (name == "--seamless" && flag()) {
      o.seamless = 1;
    } else if (name == "--no-seamless" && flag()) {
      o.seamless = 0;
    } else if (name == "--surface") {
      if (!takeValue()) {
        return refuse("--surface needs plane, cylinder or sphere");
      }
      o.surfaceGiven = true;
      if (value == "plane") {
        o.surface = RenderSurface::Plane;
      } else if (value == "cylinder") {
        o.surface = RenderSurface::Cylinder;
      } else if (value == "sphere") {
        o.surface = RenderSurface::Sphere;
      } else {
        return refuse("--surface must be plane, cylinder or sphere, not '" + value + "'");
      }
    } else if (name == "--mode") {
      if (!takeValue()) {
        return refuse("--mode needs texture, grayscale, normals or height");
      }
      heightMode = value == "height";
      if (heightMode) {
        o.mode = RenderMode::Texture;
      } else if (value == "texture") {
        o.mode = RenderMode::Texture;
      } else if (value == "grayscale") {
        o.mode = RenderMode::Grayscale;
      } else if (value == "normals") {
        o.mode = RenderMode::Normals;
      } else {
        return refuse("--mode must be texture, grayscale, normals or height, not '" + value + "'");
      }
    } else if (name == "--size") {
      if (!takeValue() || !ReadPair(value, 'x', o.width, o.height) || o.width == 0 || o.height == 0) {
        return refuse("--size needs WIDTHxHEIGHT, two whole numbers above 0, such as 1024x512");
      }
      o.sizeGiven = true;
    } else if (name == "--module") {
      if (!takeValue() || value.empty()) {
        return refuse("--module needs a module name or index");
      }
      o.module = value;
    } else if (name == "--height-range") {
      if (!takeValue() ||
          !ParseHeightRange(wxString::FromUTF8(value.c_str()), o.heightRange)) {
        return refuse("--height-range needs LO,HI, two numbers with LO below HI, such as -1,1 "
                      "(or -0,5;0,5 with decimal commas)");
      }
      heightRangeGiven = true;
    } else if (name == "--threads") {
      unsigned threads = 0;
      if (!takeValue() || !ReadUnsigned(value, 1024, threads) || threads == 0) {
        return refuse("--threads needs a whole number from 1 to 1024");
      }
      o.threads = threads;
    } else if (name == "--evaluator") {
      if (!takeValue()) {
        return refuse("--evaluator needs libnoise or vector");
      }
      if (value == "vector") {
        o.evaluator = Evaluator::Vector;
      } else if (value == "libnoise") {
        o.evaluator = Evaluator::Libnoise;
      } else {
        return refuse("--evaluator must be libnoise or vector, not '" + value + "'");
      }
    } else if (name == "--tile") {
      if (!takeValue()) {
        return refuse("--tile needs I,J, two whole numbers from 0, such as 1,0, or all");
      }
      o.allTiles = value == "all";
      if (!o.allTiles && !ReadPair(value, ',', o.tileI, o.tileJ)) {
        return refuse("--tile needs I,J, two whole numbers from 0, such as 1,0, or all");
      }
      tileGiven = true;
    } else if (name == "--set") {
      ParamOverride change;
      if (!takeValue() || !ReadParamOverride(value, change)) {
        return refuse("--set needs MODULE.KEY=VALUE, such as Perlin.Frequency=2.5 or 0.Seed=7");
      }
      o.overrides.push_back(change);
    } else if (name == "--seed-offset") {
      if (!takeValue() || !ReadSeedOffset(value, o.seedOffset)) {
        return refuse("--seed-offset needs a whole number, such as 1 or -3");
      }
    } else if (name == "--vrt") {
      if (!takeValue() || !EndsWith(Lower(value), ".vrt") || value.size() <= 4) {
        return refuse("--vrt needs a file name ending in .vrt, such as terrain.vrt");
      }
      o.vrt = value;
    } else if (name == "--tile-overlap") {
      if (!takeValue() || !ReadUnsigned(value, 1000000000ul, o.tileOverlap)) {
        return refuse("--tile-overlap needs a whole number from 0, such as 1");
      }
      overlapGiven = true;
    } else if (name == "--tiles") {
      if (!takeValue() || !ReadPair(value, ',', o.tilesX, o.tilesY) || o.tilesX == 0 || o.tilesY == 0) {
        return refuse("--tiles needs NX,NY, two whole numbers above 0, such as 4,4");
      }
      tilesGiven = true;
    } else {
      return refuse("unknown option '" + argument + "'");
    }
  }

  if (o.help || o.version) {
    return result;
  }
  if (tileGiven != tilesGiven) {
    return refuse("--tile and --tiles go together");
  }
  if (overlapGiven && !tilesGiven) {
    return refuse("--tile-overlap goes with --tile and --tiles");
  }
  if (tileGiven && !o.allTiles) {
    if (o.tileI >= o.tilesX || o.tileJ >= o.tilesY) {
      return refuse("--tile I,J must lie below --tiles NX,NY");
    }
  }
  o.tiled = tileGiven;
  if (positional.empty()) {
    return refuse("missing PROJECT.xml");
  }
  if (positional.size() > 2) {
    return refuse("too many arguments: '" + positional[2] + "'");
  }
  o.project = positional[0];
  if (positional.size() == 1) {
    if (o.allTiles) {
      return refuse("--tile all needs OUTPUT, a name pattern such as terrain_x{x}_y{y}.r16");
    }
    if (!o.stats) {
      return refuse("missing OUTPUT");
    }
    if (heightRangeGiven) {
      return refuse("--height-range goes with a 16-bit height map: --mode height and a .png, .r16 or .raw OUTPUT");
    }
    // Statistics alone need no colours.
    o.mode = RenderMode::Raw;
    return result;
  }
  o.output = positional[1];
  if (o.allTiles) {
    // Every tile needs a name of its own.
    const TileNameFields fields = ReadTileNameFields(o.output);
    if ((o.tilesX > 1 && !fields.x) || (o.tilesY > 1 && !fields.y)) {
      return refuse("with --tile all OUTPUT must name each tile with {x} and {y} (or {x:02} and {y:02}), such as "
                    "terrain_x{x}_y{y}.r16: '" + o.output + "'");
    }
    if (o.stats) {
      return refuse("--stats goes with one tile or the whole map, not with --tile all");
    }
  }
  if (!ReadOutputFormat(o.output, heightMode, o)) {
    return refuse(std::string(heightMode ? "with --mode height OUTPUT" : "OUTPUT") + " must end in " +
                  ExtensionList(heightMode ? FormatGroup::HeightMaps : FormatGroup::All, " or ") + ": '" + o.output +
                  "'");
  }
  // GDAL reads these tiles as they are; R16 holds no size, EXR has no
  // driver in Debian's GDAL.
  if (!o.vrt.empty() && (!o.allTiles || (o.mode != RenderMode::HeightTiff && o.mode != RenderMode::HeightPng))) {
    return refuse("--vrt goes with --tile all and float TIFF or 16-bit PNG height-map tiles (--mode height, "
                  ".tif or .png)");
  }
  if (heightRangeGiven) {
    if (!IsSixteenBit(o)) {
      return refuse("--height-range goes with a 16-bit height map: --mode height and a .png, .r16 or .raw OUTPUT");
    }
    o.fixedHeightRange = true;
  }
  // Each tile would stretch its own range over the 16 bits otherwise.
  if (o.tiled && IsSixteenBit(o) && !o.fixedHeightRange) {
    return refuse("--tiles with a 16-bit height map needs --height-range, so that every tile stores the same "
                  "heights");
  }
  return result;
}

std::string RenderUsageText()
{
  return "Usage: texmill-render [options] PROJECT.xml OUTPUT\n"
         "       texmill-render --stats [options] PROJECT.xml [OUTPUT]\n"
         "\n"
         "Renders a Texmill settings file as the window renders it.\n"
         "OUTPUT's extension picks the output: .png .jpg .jpeg .bmp .tif .tiff .gif a\n"
         "picture, .ter a TerraGen terrain file, .raw a raw 16-bit big-endian height field,\n"
         ".r16 a 16-bit little-endian height map, .exr an OpenEXR height map. With\n"
         "--mode height: .png a 16-bit grayscale PNG, .r16 or .raw 16-bit little-endian\n"
         "samples, .tif or .tiff 32-bit float TIFF, .exr 32-bit float OpenEXR, the\n"
         "map's values unchanged.\n"
         "\n"
         "Options:\n"
         "  --surface plane|cylinder|sphere  surface to sample (default: the project's\n"
         "                                   Surface, plane when it has none)\n"
         "  --seamless, --no-seamless        blend the planar map to tile seamlessly\n"
         "                                   (default: the project's EnableSeamless item)\n"
         "  --mode texture|grayscale|normals|height\n"
         "                                   output to make (default: texture)\n"
         "  --height-range LO,HI             the 16-bit height maps store LO to HI as 0 to\n"
         "                                   65535, clamping outside (default: the map's\n"
         "                                   own minimum and maximum); LO;HI takes decimal\n"
         "                                   commas\n"
         "  --size WxH                       picture size instead of the project label's\n"
         "  --module NAME-OR-INDEX           render this module item (index from 0)\n"
         "                                   instead of the last one\n"
         "  --stats                          print the map's minimum, maximum, mean,\n"
         "                                   standard deviation and 16-bin histogram as\n"
         "                                   JSON on standard output; OUTPUT is optional\n"
         "  --tile I,J --tiles NX,NY         render only tile (I, J), counted from 0 at the\n"
         "                                   top left, of an NX x NY split of the picture\n"
         "  --tile all --tiles NX,NY         render every tile in one run; OUTPUT names\n"
         "                                   them with {x} and {y}, or {x:02} and {y:02}\n"
         "                                   for zero-padded numbers, such as\n"
         "                                   terrain_x{x}_y{y}.r16; {yr} counts rows\n"
         "                                   from the bottom\n"
         "  --tile-overlap N                 tiles share N columns and rows with their\n"
         "                                   neighbours on the right and below (1 for\n"
         "                                   game engines' landscapes)\n"
         "  --vrt NAME.vrt                   with --tile all and --mode height .tif or .png\n"
         "                                   tiles: also write a GDAL virtual raster that\n"
         "                                   opens them as one map\n"
         "  --set MODULE.KEY=VALUE           change a parameter for this render only:\n"
         "                                   MODULE a module item's name (the first with\n"
         "                                   it) or index from 0; may be repeated\n"
         "  --seed-offset N                  add N to every Seed of the project\n"
         "  --threads N                      threads to use (default: every hardware\n"
         "                                   thread; 1 works on one)\n"
         "  --evaluator libnoise|vector      what computes the noise: libnoise's modules\n"
         "                                   point by point, or the vector evaluator\n"
         "                                   (default), which gives the same values faster\n"
         "  --strict                         a value that cannot be read stops the render\n"
         "                                   (exit 3) instead of being noted after Done.\n"
         "  --quiet                          no status lines, no progress bar\n"
         "  --help                           show this text\n"
         "  --version                        show the version\n"
         "\n"
         "Exit status:\n"
         "  0  done\n"
         "  1  usage error (unknown option, bad size or tile, unknown extension,\n"
         "     missing argument, unknown module, an override refused)\n"
         "  2  the settings file cannot be read\n"
         "  3  the project cannot be rendered\n"
         "  4  the output cannot be written\n"
         "  130 stopped by SIGINT or SIGTERM (nothing is left at OUTPUT)\n";
}

} // namespace texmill
