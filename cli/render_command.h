// render_command.h: texmill-render's work, from parsed options to an exit
// code.

#ifndef TEXMILL_CLI_RENDER_COMMAND_H
#define TEXMILL_CLI_RENDER_COMMAND_H

#include "cli/render_options.h"
#include "noisemap/noiseutils.h"

#include <ostream>
#include <string>
#include <vector>

namespace texmill
{

/// The map's figures that --stats prints, over the cells of the rendered
/// part; values that are not finite are left out and counted apart.
struct MapStatistics
{
  std::size_t cells = 0;
  std::size_t nonFinite = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  double mean = 0.0;
  double standardDeviation = 0.0;
  /// 16 equal bins from minimum to maximum, the last one closed.
  std::vector<std::size_t> histogram;
};

MapStatistics ComputeMapStatistics(const noise::utils::NoiseMap& map, int left, int top, int width, int height);

/// One JSON object on one line, numbers written with a decimal point
/// whatever the locale.
std::string StatisticsJson(const MapStatistics& statistics, int width, int height);

/// Renders as the options say. Status lines go to err, --stats to out; the
/// progress bar goes to err when terminal is true. Returns the exit code.
int RunRenderCommand(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal);

/// The whole program: parses the arguments (without the program name).
int RenderMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool terminal);

} // namespace texmill

#endif
