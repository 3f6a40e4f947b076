// command_line: the bytes are texmill-render's arguments, one after each
// NUL byte or line break. They are only parsed, never rendered: every
// argument vector is either taken or refused with exit code 1 and a reason.

#include "fuzz/fuzz_support.h"

#include "cli/render_options.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace texmill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0' || c == '\n') {
      arguments.emplace_back();
    } else {
      arguments.back() += c;
    }
  }

  const ParseResult result = ParseRenderOptions(arguments);
  if (result.exitCode != kExitDone) {
    fuzz::Check(result.exitCode == kExitUsage, "a refusal did not exit with 1");
    fuzz::Check(!result.error.empty(), "a refusal gave no reason");
    return 0;
  }
  const CliOptions& o = result.options;
  if (o.help || o.version) {
    return 0;
  }
  // What the render relies on once the line is taken.
  fuzz::Check(o.format != nullptr || (o.stats && o.output.empty()), "no output without --stats");
  fuzz::Check(!o.sizeGiven || (o.width > 0 && o.height > 0), "a size of 0 was taken");
  fuzz::Check(!o.tiled || (o.tileI < o.tilesX && o.tileJ < o.tilesY), "a tile outside the split was taken");
  fuzz::Check(o.threads <= 1024, "too many threads were taken");
  fuzz::Check(!o.fixedHeightRange || o.heightRange.low < o.heightRange.high, "an empty height range was taken");
  fuzz::Check(!o.fixedHeightRange || (IsHeightMapMode(o.mode) && !IsFloatHeightMap(o.format->heightMap)),
              "a height range was taken for an output that has none");
  fuzz::Check(!o.allTiles || (o.tiled && !o.stats && !o.output.empty()), "a set of tiles was taken without names");
  fuzz::Check(o.tileOverlap == 0 || o.tiled, "an overlap was taken without tiles");
  fuzz::Check(o.vrt.empty() || (o.allTiles && (o.mode == RenderMode::HeightTiff || o.mode == RenderMode::HeightPng)),
              "a mosaic was taken for tiles GDAL cannot open");
  for (const ParamOverride& change : o.overrides) {
    fuzz::Check(!change.module.empty() && !change.key.empty(), "an override without module or key was taken");
  }
  return 0;
}
