/*
 * Turns the command line into a CliOptions, or into one line of text that says why it is refused.
 * The table kOptions gives an option's spelling, refusal text, reading function and help text
 * together, so that parsing and --help work from the same rows. ParseRenderOptions walks the
 * arguments once, and the table's functions write through a shared ReadSoFar into the result's
 * options. CheckTogether runs only after that walk, because options may come in any order; it
 * applies the rules between them and settles the project, output, format and final mode. The first
 * refusal ends the parse.
 */
#include "cli/render_options.h"

#include "cli/tile_set.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>

namespace texmill
{

namespace
{

// The help fits a terminal of 80 columns.
constexpr std::size_t kHelpWidth = 80;

std::string Lower(std::string text)
{
  for (char& c : text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 have where char is signed.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// Digits only, no sign, no blanks; at most max.
bool ReadUnsigned(const std::string& text, unsigned long max, unsigned& out)
{
  // Ten digits are enough for any 32-bit value. The limit counts leading zeros too, so
  // 00000000001, with eleven digits, is refused.
  if (text.empty() || text.size() > 10) {
    return false;
  }
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
  // Callers pass a max of at most 4294967295, so the cast below loses nothing. On a refusal out
  // keeps its old value.
  if (value > max) {
    return false;
  }
  out = static_cast<unsigned>(value);
  return true;
}

// An optional minus, then digits; a seed never reaches past these.
bool ReadSeedOffset(const std::string& text, long long& out)
{
  // The sign is cut off before the digits are read, so "-" alone leaves an empty text and "--5"
  // leaves "-5", and both are refused. A leading plus is refused as well.
  const bool negative = !text.empty() && text[0] == '-';
  unsigned magnitude = 0;
  if (!ReadUnsigned(negative ? text.substr(1) : text, 4294967295ul, magnitude)) {
    return false;
  }
  // The magnitude is widened before it is negated; negating the unsigned value itself would wrap,
  // making -3 into 4294967293.
  out = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  return true;
}

// "A<sep>B" with two unsigned numbers.
bool ReadPair(const std::string& text, char separator, unsigned& a, unsigned& b)
{
  // Splits at the first separator, so "1x2x3" leaves "2x3" for the second number, which fails on
  // its x.
  const std::size_t at = text.find(separator);
  if (at == std::string::npos) {
    return false;
  }
  // Sizes and tile counts beyond this can never be made anyway.
  const unsigned long max = 1000000000ul;
  // Zero passes here, since tile indexes start at 0; callers that need more than 0 test for it
  // themselves. When only the second number is bad, a has already been written.
  return ReadUnsigned(text.substr(0, at), max, a) && ReadUnsigned(text.substr(at + 1), max, b);
}

bool EndsWith(const std::string& text, const std::string& end)
{
  // The size test must come first: with a text shorter than end the subtraction would wrap round
  // to a huge position.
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
  // A format that isn't a picture sets the mode itself, replacing what --mode stored; a picture
  // format leaves --mode's choice in place.
  if (!options.format->IsPicture()) {
    options.mode = options.format->mode;
  }
  return true;
}

// The 16-bit forms, which stretch a range over their values.
bool IsSixteenBit(const CliOptions& options)
{
  return options.format != nullptr && IsInGroup(*options.format, FormatGroup::SixteenBitHeightMaps);
}

std::string HeightRangeRefusal()
{
  // Shared by the two places in CheckTogether that refuse a range: no OUTPUT at all, and an OUTPUT
  // of another format.
  return "--height-range goes with a 16-bit height map: --mode height and a " +
         ExtensionList(FormatGroup::SixteenBitHeightMaps, " or ") + " OUTPUT";
}

// What the options have read so far, for the rules between options.
struct ReadSoFar
{
  // Refers to the options inside the ParseResult, so whatever is read lands there directly. The
  // flags below are facts that CliOptions has no field for but CheckTogether needs.
  CliOptions& o;
  bool heightMode = false;
  bool heightRangeGiven = false;
  bool tileGiven = false;
  bool tilesGiven = false;
  bool overlapGiven = false;
};

// One option of the command line: how it is written, what it takes, how
// the help shows it and what it does.
struct RenderOption
{
  // Written with its two dashes, since FindOption compares it with the argument as typed.
  const char* name;
  /// What the value is, as the help shows it; null for a flag. With
  /// choices, the choices: "plane|cylinder|sphere".
  const char* argument;
  // When true, argument is also the source of the refusal's wording, through ChoiceList.
  bool choices;
  /// The refusal when the value is missing or cannot be read; null with
  /// choices, whose refusals name them.
  const char* needs;
  /// Reads the value (empty for a flag); false when it cannot be used.
  bool (*apply)(ReadSoFar& r, const std::string& value);
  /// The help's left column when it is not the name and argument, and
  /// the text; no text: shown with the option before.
  const char* usage;
  const char* help;
};

// Taking a pointer to member lets the plain on switches share one function. It returns true
// whatever happens, so a flag is never refused for its value.
bool Flag(bool CliOptions::*field, ReadSoFar& r)
{
  r.o.*field = true;
  return true;
}

// The help lists the rows in this order, and a row without help text must follow the row whose
// usage shows it. The functions capture nothing, as they must to be stored as plain function
// pointers; their state comes in through ReadSoFar. When an option is repeated the last value
// holds, except for --set, which collects its values.
const RenderOption kOptions[] = {
  {"--surface", "plane|cylinder|sphere", true, nullptr,
   [](ReadSoFar& r, const std::string& value) {
     r.o.surfaceGiven = true;
     // One branch is wrapped in std::optional so that the whole chain has that type; std::nullopt
     // then stands for a word that isn't among the choices.
     const std::optional<RenderSurface> surface = value == "plane"      ? RenderSurface::Plane
                                                  : value == "cylinder" ? RenderSurface::Cylinder
                                                  : value == "sphere"   ? std::optional(RenderSurface::Sphere)
                                                                        : std::nullopt;
     r.o.surface = surface.value_or(r.o.surface);
     return surface.has_value();
   },
   nullptr, "surface to sample (default: the project's Surface, plane when it has none)"},
  {"--seamless", nullptr, false, nullptr,
   [](ReadSoFar& r, const std::string&) {
     r.o.seamless = 1;
     return true;
   },
   "--seamless, --no-seamless",
   "blend the planar map to tile seamlessly (default: the project's EnableSeamless item)"},
  {"--no-seamless", nullptr, false, nullptr,
   [](ReadSoFar& r, const std::string&) {
     r.o.seamless = 0;
     return true;
   },
   nullptr, nullptr},
  {"--mode", "texture|grayscale|normals|height", true, nullptr,
   [](ReadSoFar& r, const std::string& value) {
     // Which height map the extension picks.
     r.heightMode = value == "height";
     // "height" is held as Texture for the time being; ReadOutputFormat later takes the real mode
     // from the format that OUTPUT's extension names.
     const std::optional<RenderMode> mode = value == "texture" || r.heightMode ? RenderMode::Texture
                                            : value == "grayscale"             ? RenderMode::Grayscale
                                            : value == "normals"               ? std::optional(RenderMode::Normals)
                                                                               : std::nullopt;
     r.o.mode = mode.value_or(r.o.mode);
     return mode.has_value();
   },
   nullptr, "output to make (default: texture)"},
  {"--height-range", "LO,HI", false,
   "--height-range needs LO,HI, two numbers with LO below HI, such as -1,1 (or -0,5;0,5 with decimal commas)",
   [](ReadSoFar& r, const std::string& value) {
     // Only notes that the option was there. fixedHeightRange is set later, in CheckTogether, once
     // OUTPUT is known to be a 16-bit height map.
     r.heightRangeGiven = true;
     return ParseHeightRange(wxString::FromUTF8(value.c_str()), r.o.heightRange);
   },
   nullptr,
   "the 16-bit height maps store LO to HI as 0 to 65535, clamping outside (default: the map's own minimum and "
   "maximum); LO;HI takes decimal commas"},
  {"--size", "WxH", false, "--size needs WIDTHxHEIGHT, two whole numbers above 0, such as 1024x512",
   [](ReadSoFar& r, const std::string& value) {
     r.o.sizeGiven = true;
     // The separator is a small x only, so 1024X512 is refused, and so is 0x512 for its zero
     // width.
     return ReadPair(value, 'x', r.o.width, r.o.height) && r.o.width != 0 && r.o.height != 0;
   },
   nullptr, "picture size instead of the project label's"},
  {"--module", "NAME-OR-INDEX", false, "--module needs a module name or index",
   [](ReadSoFar& r, const std::string& value) {
     r.o.module = value;
     return !value.empty();
   },
   nullptr, "render this module item (index from 0) instead of the last one"},
  {"--stats", nullptr, false, nullptr, [](ReadSoFar& r, const std::string&) { return Flag(&CliOptions::stats, r); },
   nullptr,
   "print the map's minimum, maximum, mean, standard deviation and 16-bin histogram as JSON on standard output; "
   "OUTPUT is optional"},
  {"--tile", "I,J", false, "--tile needs I,J, two whole numbers from 0, such as 1,0, or all",
   [](ReadSoFar& r, const std::string& value) {
     r.tileGiven = true;
     // Set again for each --tile, so that a later "--tile 1,0" undoes an earlier "--tile all".
     // With "all" the indexes aren't read and play no part in the checks.
     r.o.allTiles = value == "all";
     return r.o.allTiles || ReadPair(value, ',', r.o.tileI, r.o.tileJ);
   },
   "--tile I,J --tiles NX,NY",
   "render only tile (I, J), counted from 0 at the top left, of an NX x NY split of the picture"},
  {"--tiles", "NX,NY", false, "--tiles needs NX,NY, two whole numbers above 0, such as 4,4",
   [](ReadSoFar& r, const std::string& value) {
     r.tilesGiven = true;
     return ReadPair(value, ',', r.o.tilesX, r.o.tilesY) && r.o.tilesX != 0 && r.o.tilesY != 0;
   },
   "--tile all --tiles NX,NY",
   "render every tile in one run; OUTPUT names them with {x} and {y}, or {x:02} and {y:02} for zero-padded "
   "numbers, such as terrain_x{x}_y{y}.r16; {yr} counts rows from the bottom"},
  {"--tile-overlap", "N", false, "--tile-overlap needs a whole number from 0, such as 1",
   [](ReadSoFar& r, const std::string& value) {
     r.overlapGiven = true;
     return ReadUnsigned(value, 1000000000ul, r.o.tileOverlap);
   },
   nullptr,
   "tiles share N columns and rows with their neighbours on the right and below (1 for game engines' "
   "landscapes)"},
  {"--vrt", "NAME.vrt", false, "--vrt needs a file name ending in .vrt, such as terrain.vrt",
   [](ReadSoFar& r, const std::string& value) {
     r.o.vrt = value;
     // The extension counts in any case, as in terrain.VRT; the size test refuses a bare ".vrt".
     return EndsWith(Lower(value), ".vrt") && value.size() > 4;
   },
   nullptr,
   "with --tile all and --mode height .tif or .png tiles: also write a GDAL virtual raster that opens them as one "
   "map"},
  {"--set", "MODULE.KEY=VALUE", false, "--set needs MODULE.KEY=VALUE, such as Perlin.Frequency=2.5 or 0.Seed=7",
   [](ReadSoFar& r, const std::string& value) {
     // Read into a local first, so that the list of overrides only ever receives changes that
     // could be read.
     ParamOverride change;
     if (!ReadParamOverride(value, change)) {
       return false;
     }
     r.o.overrides.push_back(change);
     return true;
   },
   nullptr,
   "change a parameter for this render only: MODULE a module item's name (the first with it) or index from 0; may "
   "be repeated"},
  {"--seed-offset", "N", false, "--seed-offset needs a whole number, such as 1 or -3",
   [](ReadSoFar& r, const std::string& value) { return ReadSeedOffset(value, r.o.seedOffset); }, nullptr,
   "add N to every Seed of the project"},
  {"--threads", "N", false, "--threads needs a whole number from 1 to 1024",
   [](ReadSoFar& r, const std::string& value) { return ReadUnsigned(value, 1024, r.o.threads) && r.o.threads != 0; },
   nullptr, "threads to use (default: every hardware thread; 1 works on one)"},
  {"--evaluator", "libnoise|vector", true, nullptr,
   [](ReadSoFar& r, const std::string& value) {
     const std::optional<Evaluator> evaluator = value == "libnoise" ? Evaluator::Libnoise
                                                : value == "vector" ? std::optional(Evaluator::Vector)
                                                                    : std::nullopt;
     r.o.evaluator = evaluator.value_or(r.o.evaluator);
     return evaluator.has_value();
   },
   nullptr,
   "what computes the noise: libnoise's modules point by point, or the vector evaluator (default), which gives the "
   "same values faster"},
  {"--strict", nullptr, false, nullptr, [](ReadSoFar& r, const std::string&) { return Flag(&CliOptions::strict, r); },
   nullptr, "a value that cannot be read stops the render (exit 3) instead of being noted after Done."},
  {"--quiet", nullptr, false, nullptr, [](ReadSoFar& r, const std::string&) { return Flag(&CliOptions::quiet, r); },
   nullptr, "no status lines, no progress bar"},
  {"--help", nullptr, false, nullptr, [](ReadSoFar& r, const std::string&) { return Flag(&CliOptions::help, r); },
   nullptr, "show this text"},
  {"--version", nullptr, false, nullptr,
   [](ReadSoFar& r, const std::string&) { return Flag(&CliOptions::version, r); }, nullptr, "show the version"},
};

const RenderOption* FindOption(const std::string& name)
{
  // Matches whole names only; a shortened form such as --surf finds nothing and ends as an unknown
  // option.
  for (const RenderOption& option : kOptions) {
    if (name == option.name) {
      return &option;
    }
  }
  return nullptr;
}

// "a|b|c" as "a, b or c".
std::string ChoiceList(const std::string& choices)
{
  std::string text = choices;
  // The last bar has to be replaced before the others, while it can still be told apart:
  // "plane|cylinder|sphere" becomes "plane|cylinder or sphere", then "plane, cylinder or sphere".
  const std::size_t last = text.rfind('|');
  if (last != std::string::npos) {
    text.replace(last, 1, " or ");
  }
  for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', bar)) {
    text.replace(bar, 1, ", ");
  }
  return text;
}

std::string NeedsText(const RenderOption& option)
{
  // For an option that takes a value but isn't followed by one. A row without choices must have
  // its needs text here, because a std::string cannot be made from a null pointer; flags have
  // neither, but they take no value and so never get here.
  return option.choices ? std::string(option.name) + " needs " + ChoiceList(option.argument) : option.needs;
}

std::string RefusalText(const RenderOption& option, const std::string& value)
{
  // For a value that apply turned down. Only the choices' wording quotes the value; the other
  // options give the same text as for a missing one. A new row whose apply can return false
  // therefore needs either choices or a needs text.
  return option.choices ? std::string(option.name) + " must be " + ChoiceList(option.argument) + ", not '" + value +
                              "'"
                        : option.needs;
}

// The text's words in lines of at most width characters (a longer word
// on its own), each line after the first indented by indent.
std::string Wrap(const std::string& text, std::size_t width, std::size_t indent)
{
  std::string wrapped;
  std::size_t lineLength = 0;
  for (std::size_t start = 0; start < text.size();) {
    // The last word has no blank after it, so find returns npos and std::min brings that back to
    // the end of the text.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string word = text.substr(start, end - start);
    // The 1 is the blank before the word. With a width of 5, "aa bb cc" keeps "aa bb" (2 + 1 + 2 =
    // 5) and moves "cc" to the next line. Testing lineLength keeps a word longer than the width
    // from leaving an empty line before it. The indent isn't counted, so callers subtract it from
    // the width.
    if (lineLength != 0 && lineLength + 1 + word.size() > width) {
      wrapped += "\n" + std::string(indent, ' ');
      lineLength = 0;
    }
    wrapped += (lineLength == 0 ? "" : " ") + word;
    lineLength += (lineLength == 0 ? 0 : 1) + word.size();
    // Steps over the blank; after the last word this lies past the end and stops the loop.
    start = end + 1;
  }
  return wrapped + "\n";
}

// The options' part of the help: each option's left column, then its text
// from the 35th column on (below it when the column is too long for that).
std::string OptionsHelp()
{
  const std::size_t column = 35;
  std::string text;
  for (const RenderOption& option : kOptions) {
    // --no-seamless has no text of its own, as the usage of --seamless shows both.
    if (option.help == nullptr) {
      continue;
    }
    std::string left = "  ";
    left += option.usage != nullptr ? option.usage
                                    : option.name + std::string(option.argument != nullptr ? " " : "") +
                                          (option.argument != nullptr ? option.argument : "");
    // At least two blanks must separate the columns, so the left one may have 33 characters. "
    // --surface plane|cylinder|sphere" has exactly 33 and shares its line with the text; the one
    // for --mode has 41 and gets a line to itself.
    if (left.size() + 2 > column) {
      text += left + "\n";
      left.clear();
    }
    // Pads with blanks up to the text's column; after the clear above this is a whole blank left
    // column, which puts the text on the line below.
    left.resize(column, ' ');
    text += left + Wrap(option.help, kHelpWidth - column, column);
  }
  return text;
}

// The rules between options and the positional arguments, once every
// option is read; the refusal, or empty.
std::string CheckTogether(ReadSoFar& reading, const std::vector<std::string>& positional)
{
  CliOptions& o = reading.o;
  // Past this test the two flags are equal, so the later rules need to ask for only one of them.
  if (reading.tileGiven != reading.tilesGiven) {
    return "--tile and --tiles go together";
  }
  if (reading.overlapGiven && !reading.tilesGiven) {
    return "--tile-overlap goes with --tile and --tiles";
  }
  if (reading.tileGiven && !o.allTiles) {
    // Indexes count from 0: with --tiles 4,4 the last tile is 3,3, and 4,0 is refused.
    if (o.tileI >= o.tilesX || o.tileJ >= o.tilesY) {
      return "--tile I,J must lie below --tiles NX,NY";
    }
  }
  o.tiled = reading.tileGiven;
  if (positional.empty()) {
    return "missing PROJECT.xml";
  }
  if (positional.size() > 2) {
    return "too many arguments: '" + positional[2] + "'";
  }
  o.project = positional[0];
  if (positional.size() == 1) {
    // Tested before --stats, so that --tile all without OUTPUT is refused even when statistics are
    // asked for.
    if (o.allTiles) {
      return "--tile all needs OUTPUT, a name pattern such as terrain_x{x}_y{y}.r16";
    }
    if (!o.stats) {
      return "missing OUTPUT";
    }
    if (reading.heightRangeGiven) {
      return HeightRangeRefusal();
    }
    // Statistics alone need no colours.
    o.mode = RenderMode::Raw;
    // The format stays null on this path, as there is no OUTPUT to take it from.
    return {};
  }
  o.output = positional[1];
  if (o.allTiles) {
    // Every tile needs a name of its own.
    const TileNameFields fields = ReadTileNameFields(o.output);
    // A field is required only along an axis that is really split: --tiles 4,1 needs {x} alone,
    // and --tiles 1,1 needs neither.
    if ((o.tilesX > 1 && !fields.x) || (o.tilesY > 1 && !fields.y)) {
      return "with --tile all OUTPUT must name each tile with {x} and {y} (or {x:02} and {y:02}), such as "
             "terrain_x{x}_y{y}.r16: '" +
             o.output + "'";
    }
    if (o.stats) {
      return "--stats goes with one tile or the whole map, not with --tile all";
    }
  }
  // Must come before the rules below: the one for --vrt reads the mode and the ones for the height
  // range read the format, and both are set here.
  if (!ReadOutputFormat(o.output, reading.heightMode, o)) {
    return std::string(reading.heightMode ? "with --mode height OUTPUT" : "OUTPUT") + " must end in " +
           ExtensionList(reading.heightMode ? FormatGroup::HeightMaps : FormatGroup::All, " or ") + ": '" + o.output +
           "'";
  }
  // GDAL reads these tiles as they are; R16 holds no size, EXR has no
  // driver in Debian's GDAL.
  if (!o.vrt.empty() && (!o.allTiles || (o.mode != RenderMode::HeightTiff && o.mode != RenderMode::HeightPng))) {
    return "--vrt goes with --tile all and float TIFF or 16-bit PNG height-map tiles (--mode height, "
           ".tif or .png)";
  }
  if (reading.heightRangeGiven) {
    if (!IsSixteenBit(o)) {
      return HeightRangeRefusal();
    }
    // The only place that sets this, so a fixed range comes only with a 16-bit format.
    o.fixedHeightRange = true;
  }
  // Each tile would stretch its own range over the 16 bits otherwise.
  if (o.tiled && IsSixteenBit(o) && !o.fixedHeightRange) {
    // For instance, 0.5 would be stored as about 32768 in a tile that spans 0 to 1, but as 65535
    // in a neighbour that spans 0 to 0.5, leaving a step at their common edge.
    return "--tiles with a 16-bit height map needs --height-range, so that every tile stores the same "
           "heights";
  }
  return {};
}

} // namespace

ParseResult ParseRenderOptions(const std::vector<std::string>& arguments)
{
  ParseResult result;
  CliOptions& o = result.options;
  // Returns a copy of the result with the exit code and the reason filled in. The options keep
  // whatever was read up to then, so callers must look at exitCode before using them.
  const auto refuse = [&result](const std::string& why) {
    result.exitCode = kExitUsage;
    result.error = why;
    return result;
  };

  ReadSoFar reading{o};
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument count as positional. Anything else with a single dash is
    // refused below, unless "--" came before it, which is how a project file named -a.xml can be
    // given.
    if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
        return refuse("unknown option '" + argument + "'");
      }
      positional.push_back(argument);
      continue;
    }
    // Only the first "--" ends the options; a second one is caught above as a positional argument.
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name=value" or "--name value"; a flag takes no value.
    const std::size_t equals = argument.find('=');
    const bool hasValue = equals != std::string::npos;
    // Cut at the first equals sign, so "--set=Perlin.Frequency=2.5" gives the name --set and the
    // value "Perlin.Frequency=2.5". Without one, equals is npos and substr yields the whole
    // argument.
    const RenderOption* option = FindOption(argument.substr(0, equals));
    // A flag with a value, such as --quiet=1, is reported as unknown too.
    if (option == nullptr || (option->argument == nullptr && hasValue)) {
      return refuse("unknown option '" + argument + "'");
    }
    std::string value;
    if (hasValue) {
      value = argument.substr(equals + 1);
    } else if (option->argument != nullptr) {
      if (i + 1 >= arguments.size()) {
        return refuse(NeedsText(*option));
      }
      // The next argument is taken whatever it looks like, which lets "--seed-offset -3" work. It
      // also means that "--module --quiet" takes "--quiet" as the module's name.
      value = arguments[++i];
    }
    if (!option->apply(reading, value)) {
      return refuse(RefusalText(*option, value));
    }
  }

  // Returns before the rules between options, so --help and --version work without PROJECT.xml. An
  // option that cannot be read is still refused, wherever --help stands, because the loop runs to
  // its end first.
  if (o.help || o.version) {
    return result;
  }
  const std::string refused = CheckTogether(reading, positional);
  if (!refused.empty()) {
    return refuse(refused);
  }
  return result;
}

std::string RenderUsageText()
{
  // The codes listed at the end repeat the ExitCode values by hand, so a change to either has to
  // be made in both. The options' part follows kOptions by itself.
  return "Usage: texmill-render [options] PROJECT.xml OUTPUT\n"
         "       texmill-render --stats [options] PROJECT.xml [OUTPUT]\n"
         "\n"
         "Renders a Texmill settings file as the window renders it.\n" +
         Wrap(OutputExtensionsHelp(), kHelpWidth, 0) +
         "\n"
         "Options:\n" +
         OptionsHelp() +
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
