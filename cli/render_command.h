// render_command.h: texmill-render's work, from parsed options to an exit
// code.

#ifndef TEXMILL_CLI_RENDER_COMMAND_H
#define TEXMILL_CLI_RENDER_COMMAND_H

#include "cli/render_options.h"
#include "noisemap/noiseutils.h"
#include "project/memory_tree.h"
#include "project/settings_file.h"
#include "render/render_plan.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace texmill
{

/// The --stats figures as one JSON object on one line, numbers written
/// with a decimal point whatever the locale; the histogram in 16 bins, each
/// four of the statistics' 64.
std::string StatisticsJson(const noise::utils::MapStatistics& statistics, int width, int height);

/// The --stats histogram: the statistics' bins merged into 16.
std::vector<std::int64_t> StatisticsHistogram(const noise::utils::MapStatistics& statistics);

/// A settings file as texmill-render reads it, before anything of the
/// command line is applied.
struct CommandProject
{
  /// The file's name, as the lines about the project name it.
  wxString name;
  MemoryTree tree;
  MemoryColourList colours;
  ProjectLabel label;
  SeamlessSetting seamless = SeamlessSetting::Unchanged;
  std::optional<RenderSurface> surface;
};

/// Reads the settings file, refused as the window refuses it: kExitDone,
/// or the exit code with the line that says why.
int ReadCommandProject(const std::string& fileName, CommandProject& out, wxString& line);
/// The same for a settings file's bytes, the project called name.
int ReadCommandProjectText(const std::string& bytes, const wxString& name, CommandProject& out, wxString& line);

/// Takes the map, and in a picture mode the picture, in place of OUTPUT:
/// for callers that keep the render in memory.
class RenderCapture
{
public:
  virtual ~RenderCapture() {}
  /// Whether the options' picture is to be made too.
  virtual bool WantsPicture() const = 0;
  virtual void TakeMap(const RenderMap& /*map*/) {}
  virtual void TakePicture(PictureBuffer&& /*picture*/) {}
};

struct CommandResult
{
  int exitCode = kExitDone;
  /// The last status line: "Done." and what follows, or the failure.
  wxString line;
};

/// Renders a project read by ReadCommandProject as the options say (their
/// project name is not read), on the runner's threads and with its cancel,
/// status lines kept to the result: OUTPUT is written, or with a capture
/// the map and picture handed to it. The project is changed by the options'
/// overrides and by the render.
CommandResult RenderCommandProject(const CliOptions& options, CommandProject& project, RenderRunner& runner,
                                   std::ostream& out, RenderCapture* capture = nullptr);

/// Renders as the options say. Status lines go to err, --stats to out; the
/// progress bar goes to err when terminal is true. Returns the exit code;
/// a cancel (SIGINT, SIGTERM) ends the process itself with
/// kExitInterrupted, its temporary file removed, without freeing its memory.
int RunRenderCommand(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal);

/// The whole program: parses the arguments (without the program name).
int RenderMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool terminal);

} // namespace texmill

#endif
