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

/// The --stats figures as one JSON object on one line, numbers written
/// with a decimal point whatever the locale; the histogram in 16 bins, each
/// four of the statistics' 64.
std::string StatisticsJson(const noise::utils::MapStatistics& statistics, int width, int height);

/// Renders as the options say. Status lines go to err, --stats to out; the
/// progress bar goes to err when terminal is true. Returns the exit code.
int RunRenderCommand(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal);

/// The whole program: parses the arguments (without the program name).
int RenderMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool terminal);

} // namespace texmill

#endif
