// render_options.h: texmill-render's command line, read without rendering
// anything.

#ifndef TEXMILL_CLI_RENDER_OPTIONS_H
#define TEXMILL_CLI_RENDER_OPTIONS_H

#include "cli/overrides.h"
#include "render/output_formats.h"
#include "render/render_plan.h"

#include <string>
#include <vector>

namespace texmill
{

/// texmill-render's exit codes.
enum ExitCode
{
  kExitDone = 0,
  kExitUsage = 1,        ///< the command line was refused
  kExitProjectUnread = 2, ///< the settings file cannot be read
  kExitRenderFailed = 3, ///< the project cannot be rendered
  kExitWriteFailed = 4,  ///< the output cannot be written
  kExitInterrupted = 130 ///< stopped by SIGINT or SIGTERM
};

struct CliOptions
{
  std::string project;
  std::string output;
  /// What OUTPUT's extension asks for; null without OUTPUT (only with
  /// --stats).
  const OutputFormat* format = nullptr;
  /// What the render makes: --mode's picture, or the format's height
  /// field; Raw, which needs no colours, for statistics alone.
  RenderMode mode = RenderMode::Texture;

  bool surfaceGiven = false;
  RenderSurface surface = RenderSurface::Plane;
  /// -1 the project's EnableSeamless item, 0 off, 1 on.
  int seamless = -1;
  bool sizeGiven = false;
  unsigned width = 0;
  unsigned height = 0;
  /// Empty for the last module item.
  std::string module;
  bool stats = false;
  bool tiled = false;
  unsigned tileI = 0;
  unsigned tileJ = 0;
  unsigned tilesX = 1;
  unsigned tilesY = 1;
  /// --tile all: every tile of the split, OUTPUT a name pattern (see
  /// tile_set.h); a single tile's OUTPUT may hold the pattern's fields too.
  bool allTiles = false;
  /// Samples each tile shares with its neighbours on the right and below.
  unsigned tileOverlap = 0;
  /// --vrt: a GDAL virtual raster of the tiles, written after them.
  std::string vrt;
  /// --set, in the order given.
  std::vector<ParamOverride> overrides;
  /// --seed-offset: added to every Seed item.
  long long seedOffset = 0;
  /// --height-range: the 16-bit forms store this range, not the map's.
  bool fixedHeightRange = false;
  noise::utils::HeightRange heightRange;
  /// Threads of the build and picture steps; 0 for every hardware thread.
  unsigned threads = 0;
  /// A value that cannot be used stops the render instead of a note.
  bool strict = false;
  /// What computes the noise (--evaluator).
  Evaluator evaluator = Evaluator::Vector;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

struct ParseResult
{
  /// kExitDone when the options are usable (or --help/--version was
  /// asked for), kExitUsage otherwise.
  int exitCode = kExitDone;
  /// Why the command line was refused.
  std::string error;
  CliOptions options;
};

/// Reads the arguments (without the program name). Never renders, never
/// touches a file.
ParseResult ParseRenderOptions(const std::vector<std::string>& arguments);

/// The --help text.
std::string RenderUsageText();

} // namespace texmill

#endif
