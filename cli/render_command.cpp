#include "cli/render_command.h"

#include "cli/tile_set.h"

#include "project/file_replace.h"
#include "project/memory_tree.h"
#include "project/project.h"
#include "project/settings_file.h"
#include "render/map_report.h"
#include "render/picture_files.h"
#include "render/render_runner.h"
#include "render/render_sequence.h"
#include "render/value_readers.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <exception>
#include <functional>
#include <fstream>
#include <iomanip>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>

#include <signal.h>
#include <unistd.h>

#ifndef TEXMILL_VERSION
#define TEXMILL_VERSION "unknown"
#endif

namespace texmill
{

namespace
{

const char* const kProgram = "texmill-render";

struct TileIndex
{
  unsigned i = 0;
  unsigned j = 0;
};
// Bins of the --stats histogram; they divide the statistics' bins evenly.
const std::size_t kStatisticsBins = 16;
static_assert(noise::utils::MAP_HISTOGRAM_BINS % kStatisticsBins == 0, "bins must merge evenly");

std::string Utf8(const wxString& text)
{
  return std::string(text.utf8_str().data());
}

// The window's status bar, as lines on standard error. A progress bar on
// the same terminal line is cleared first.
class LineStatus : public StatusSink
{
public:
  LineStatus(std::ostream& err, bool quiet) : m_err(err), m_quiet(quiet) {}

  void SetStatusText(const wxString& text) override
  {
    m_text = text;
    if (!m_quiet) {
      ClearBar();
      m_err << Utf8(text) << '\n' << std::flush;
    }
  }
  wxString GetStatusText() const override { return m_text; }

  /// A failure's line: shown even when quiet, once.
  void Fail(const wxString& line)
  {
    if (m_quiet || line != m_text) {
      ClearBar();
      m_err << Utf8(line) << '\n' << std::flush;
    }
    m_text = line;
  }

  bool barShown = false;

  void ClearBar()
  {
    if (barShown) {
      m_err << "\r\033[K";
      barShown = false;
    }
  }

private:
  std::ostream& m_err;
  bool m_quiet;
  wxString m_text;
};

// A bar of the current step on a terminal, redrawn when the percentage moves.
class TerminalProgress : public noise::utils::Progress
{
public:
  TerminalProgress(std::ostream& err, LineStatus& status) : m_err(err), m_status(status) {}

  void SetRange(int range) override
  {
    m_range = range;
    m_percent = -1;
  }
  void SetValue(int value) override
  {
    if (m_range <= 0) {
      return;
    }
    const int percent = static_cast<int>(static_cast<long long>(value) * 100 / m_range);
    if (percent == m_percent) {
      return;
    }
    m_percent = percent;
    const int filled = percent * kWidth / 100;
    m_err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
          << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << "] " << std::setw(3) << percent << '%'
          << std::flush;
    m_status.barShown = true;
  }
  void Yield() override {}

private:
  static const int kWidth = 40;
  std::ostream& m_err;
  LineStatus& m_status;
  int m_range = 0;
  int m_percent = -1;
};

std::string Number(double value)
{
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::setprecision(9) << value;
  return text.str();
}

// The module item the option names: its index from 0, or the first item
// with that label.
TreeItem FindModule(ProjectTree& tree, const std::string& wanted)
{
  const TreeItem section = tree.GetFirstChild(tree.GetRoot());
  const bool isIndex = !wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos;
  std::size_t index = 0;
  for (TreeItem item = tree.GetFirstChild(section); item.IsOk(); item = tree.GetNextSibling(item), ++index) {
    if (isIndex ? std::to_string(index) == wanted : Utf8(tree.GetLabel(item)) == wanted) {
      return item;
    }
  }
  return TreeItem();
}

// The running render's work control, cancelled by SIGINT and SIGTERM. A
// second signal ends the process at once: the first one was reset.
std::atomic<noise::utils::WorkControl*> g_interruptible{nullptr};

extern "C" void OnInterrupt(int)
{
  // A lock-free atomic store: safe in a signal handler.
  if (noise::utils::WorkControl* work = g_interruptible.load()) {
    work->Cancel();
  }
}

// Catches SIGINT and SIGTERM while it lives, for the given work control.
class InterruptGuard
{
public:
  explicit InterruptGuard(noise::utils::WorkControl& work)
  {
    g_interruptible.store(&work);
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &action, &m_oldInt);
    ::sigaction(SIGTERM, &action, &m_oldTerm);
  }
  ~InterruptGuard()
  {
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    g_interruptible.store(nullptr);
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
  struct sigaction m_oldInt;
  struct sigaction m_oldTerm;
};

// Writes the GDAL mosaic of the tiles, each named relative to its folder.
bool WriteMosaic(const CliOptions& options, const RenderPlan& plan, std::vector<MosaicTile> tiles)
{
  wxFileName folder(wxString::FromUTF8(options.vrt.c_str()));
  folder.MakeAbsolute();
  for (MosaicTile& tile : tiles) {
    wxFileName name(wxString::FromUTF8(tile.fileName.c_str()));
    name.MakeAbsolute();
    tile.relative = name.MakeRelativeTo(folder.GetPath());
    tile.fileName = Utf8(name.GetFullPath());
  }
  MosaicSamples samples;
  samples.floats = options.mode == RenderMode::HeightTiff;
  samples.low = plan.heightRange.low;
  samples.high = plan.heightRange.high;
  const int width = static_cast<int>(plan.width);
  const int height = static_cast<int>(plan.height);
  const std::string xml = GdalMosaicXml(width, height, samples, tiles, plan.place);
  return ReplaceFile(wxString::FromUTF8(options.vrt.c_str()), [&](const wxString& temporaryName) {
    std::ofstream file(temporaryName.fn_str(), std::ios::binary);
    file << xml;
    file.close();
    return !file.fail();
  });
}

bool LocaleUsesComma()
{
  const std::lconv* conventions = std::localeconv();
  return conventions != nullptr && conventions->decimal_point != nullptr &&
         std::string(conventions->decimal_point) == ",";
}

// A failure of the command with its exit code, thrown from between the
// render's steps.
struct CommandFailure
{
  int code;
  wxString line;
};

// texmill-render's part of the render sequence: the options' checks, the
// tiles one after another, the statistics, the picture into its file.
class CommandOutputs : public RenderOutputs
{
public:
  CommandOutputs(const CliOptions& options, LineStatus& status, std::ostream& out, RenderRunner& runner,
                 RenderCapture* capture)
    : m_options(options), m_status(status), m_out(out), m_runner(runner), m_capture(capture)
  {
  }

  void PlanReady(RenderPlan& plan) override
  {
    if (m_options.strict && !plan.notes.empty()) {
      throw CommandFailure{kExitRenderFailed, _("Error: --strict: a value of the project cannot be used:") +
                                                plan.notes + _(" Render stopped.")};
    }
    plan.evaluator = m_options.evaluator;
    plan.fixedHeightRange = m_options.fixedHeightRange;
    plan.heightRange = m_options.heightRange;
    width = plan.width;
    // Tiles that can say where they lie do (float TIFF, the mosaic); a
    // whole map stays the very file the window writes.
    if (m_options.tiled) {
      const RenderArea& area = plan.area;
      plan.place = PlaceOfMap(plan.surface, area.lower1, area.upper1, area.lower2, area.upper2,
                              static_cast<int>(plan.width), static_cast<int>(plan.height));
    }
    const unsigned overlap = m_options.tileOverlap;
    if (m_options.tiled &&
        (m_options.tilesX + overlap > plan.width || m_options.tilesY + overlap > plan.height)) {
      if (overlap == 0) {
        throw CommandFailure{kExitUsage, wxString::Format("Error: %ux%u tiles do not fit a picture of %ux%u pixels.",
                                                          m_options.tilesX, m_options.tilesY, plan.width,
                                                          plan.height)};
      }
      throw CommandFailure{
        kExitUsage, wxString::Format("Error: %ux%u tiles sharing %u samples do not fit a picture of %ux%u pixels.",
                                     m_options.tilesX, m_options.tilesY, overlap, plan.width, plan.height)};
    }
    // The tiles to make, row after row; the whole map is one.
    if (m_options.allTiles) {
      for (unsigned j = 0; j < m_options.tilesY; ++j) {
        for (unsigned i = 0; i < m_options.tilesX; ++i) {
          m_tiles.push_back(TileIndex{i, j});
        }
      }
    } else {
      m_tiles.push_back(TileIndex{m_options.tileI, m_options.tileJ});
    }
    SelectTile(plan, m_tiles.front());
    CheckPlanSize(plan);
    CheckPlanMemory(plan, MachineAvailableMemory());
  }

  bool NextPart(RenderPlan& plan) override
  {
    if (m_next == m_tiles.size()) {
      return false;
    }
    SelectTile(plan, m_tiles[m_next]);
    CheckPlanSize(plan);
    CheckPlanMemory(plan, MachineAvailableMemory());
    const TileIndex& tile = m_tiles[m_next];
    m_name = m_options.tiled ? TileName(m_options.output, tile.i, tile.j, m_options.tilesY) : m_options.output;
    ++m_next;
    return true;
  }

  // Of a set of tiles, each says only its name and what it holds.
  StatusSink& StepStatus() override
  {
    return m_options.allTiles ? static_cast<StatusSink&>(m_tileSteps) : m_status;
  }

  void MapBuilt(const RenderPlan& /*plan*/, const RenderMap& map) override
  {
    m_status.ClearBar();
    if (m_options.strict && map.statistics.IsEmpty()) {
      throw CommandFailure{kExitRenderFailed, _("Error: --strict: the map holds no finite value. Render stopped.")};
    }
    if (m_capture != nullptr) {
      m_capture->TakeMap(map);
    }
    if (m_options.stats) {
      m_out << StatisticsJson(map.statistics, map.width, map.height) << '\n' << std::flush;
      if (!m_out) {
        throw CommandFailure{kExitWriteFailed, _("Error: Could not write the statistics to standard output.")};
      }
    }
  }

  bool HasOutput() const override
  {
    return m_options.format != nullptr || (m_capture != nullptr && m_capture->WantsPicture());
  }

  void TakePicture(const RenderPlan& /*plan*/, const std::shared_ptr<const RenderMap>& /*map*/,
                   PictureBuffer&& picture) override
  {
    m_status.ClearBar();
    if (m_capture != nullptr) {
      m_capture->TakePicture(std::move(picture));
      return;
    }
    if (!WritePictureFile(OutputFile(), m_options.format->picture, picture, &m_runner.GetWorkControl())) {
      if (m_runner.GetWorkControl().IsCancelled()) {
        m_runner.ThrowCancelled();
      }
      throw CommandFailure{kExitWriteFailed, _("Error: Could not write the image file ") + OutputFile() + "."};
    }
  }

  wxString OutputFile() const override { return wxString::FromUTF8(m_name.c_str()); }

  void PartDone(const RenderPlan& plan, const wxString& fileHolds) override
  {
    written = fileHolds;
    if (m_options.allTiles) {
      m_status.SetStatusText(wxString::Format(_("Tile %zu of %zu: %s."), m_next, m_tiles.size(), OutputFile()) +
                             written);
    }
    const RenderTile part = plan.Part();
    m_mosaic.push_back(MosaicTile{m_name, true, part.x, part.y, part.width, part.height});
  }

  /// After the last part: the count of tiles and the mosaic.
  void Finish(const RenderPlan& plan)
  {
    if (m_options.allTiles) {
      written = wxString::Format(_(" %zu tiles written."), m_tiles.size());
    }
    if (!m_options.vrt.empty()) {
      const wxString vrt = wxString::FromUTF8(m_options.vrt.c_str());
      if (!WriteMosaic(m_options, plan, m_mosaic)) {
        throw CommandFailure{kExitWriteFailed, _("Error: Could not write the GDAL virtual raster ") + vrt + "."};
      }
      written += _(" Mosaic: ") + vrt + ".";
    }
  }

  /// The width the render was making, for its failure's line.
  unsigned width = 0;
  /// What the status line adds after "Done.".
  wxString written;

private:
  void SelectTile(RenderPlan& plan, const TileIndex& tile) const
  {
    if (m_options.tiled) {
      plan.tile = TileOf(plan.width, plan.height, tile.i, tile.j, m_options.tilesX, m_options.tilesY,
                         m_options.tileOverlap);
    }
  }

  const CliOptions& m_options;
  LineStatus& m_status;
  std::ostream& m_out;
  RenderRunner& m_runner;
  RenderCapture* m_capture;
  std::vector<TileIndex> m_tiles;
  std::size_t m_next = 0;
  std::string m_name;
  MemoryStatus m_tileSteps;
  std::vector<MosaicTile> m_mosaic;
};

} // namespace

std::string StatisticsJson(const noise::utils::MapStatistics& s, int width, int height)
{
  std::ostringstream json;
  json.imbue(std::locale::classic());
  json << "{\"width\":" << width << ",\"height\":" << height << ",\"cells\":" << s.cells
       << ",\"nonFinite\":" << s.nonFinite << ",\"min\":" << Number(s.minimum) << ",\"max\":" << Number(s.maximum)
       << ",\"mean\":" << Number(s.mean) << ",\"stddev\":" << Number(s.standardDeviation) << ",\"histogram\":[";
  const std::vector<std::int64_t> histogram = StatisticsHistogram(s);
  for (std::size_t bin = 0; bin < histogram.size(); ++bin) {
    json << (bin > 0 ? "," : "") << histogram[bin];
  }
  json << "]}";
  return json.str();
}

std::vector<std::int64_t> StatisticsHistogram(const noise::utils::MapStatistics& statistics)
{
  return MergeHistogram(statistics, kStatisticsBins);
}

namespace
{

// The command after the settings file is read: overrides, the plan's
// request, the checks of the output and the render.
int RenderProject(const CliOptions& options, CommandProject& project, LineStatus& status, RenderRunner& runner,
                  std::ostream& out, RenderCapture* capture)
{
  const auto fail = [&status](int code, const wxString& line) {
    status.Fail(line);
    return code;
  };
  const wxString& projectName = project.name;
  MemoryTree& tree = project.tree;
  MemoryColourList& colours = project.colours;
  const ProjectLabel& label = project.label;
  const SeamlessSetting seamless = project.seamless;
  const std::optional<RenderSurface>& surface = project.surface;
  const auto interrupted = [&]() { return fail(kExitInterrupted, _("Render cancelled.")); };

  // For this render only: the file stays as it is.
  const std::string refused = ApplyOverrides(tree, options.overrides, options.seedOffset);
  if (!refused.empty()) {
    return fail(kExitUsage, wxString::FromUTF8(refused.c_str()));
  }
  // Values the readers take but no render can use (nan, inf).
  if (options.strict) {
    const std::string nonFinite = NonFiniteValueLine(tree, colours);
    if (!nonFinite.empty()) {
      return fail(kExitRenderFailed, wxString::FromUTF8(nonFinite.c_str()));
    }
  }

  if (!options.module.empty()) {
    const TreeItem module = FindModule(tree, options.module);
    if (!module.IsOk()) {
      return fail(kExitUsage, wxString::Format("Error: %s has no module item %s.", projectName,
                                               wxString::FromUTF8(options.module.c_str())));
    }
    tree.SelectItem(module);
  }

  PlanRequest request;
  request.mode = options.mode;
  // The surface saved with the project, plane when it names none.
  request.surface = options.surfaceGiven ? options.surface : surface.value_or(RenderSurface::Plane);
  request.seamless = options.seamless >= 0 ? options.seamless == 1 : seamless == SeamlessSetting::Checked;
  request.width = options.sizeGiven ? options.width : label.width;
  request.height = options.sizeGiven ? options.height : label.height;
  request.decimalComma = LocaleUsesComma();

  // A render of many seconds must not end in finding that its file cannot
  // be made: the line of that failure comes before the render. Of a set of
  // tiles, every tile's name is checked, as their folders may differ.
  std::vector<wxString> outputNames;
  if (options.allTiles) {
    for (unsigned j = 0; j < options.tilesY; ++j) {
      for (unsigned i = 0; i < options.tilesX; ++i) {
        outputNames.push_back(wxString::FromUTF8(TileName(options.output, i, j, options.tilesY).c_str()));
      }
    }
  } else {
    outputNames.push_back(wxString::FromUTF8(
      options.tiled ? TileName(options.output, options.tileI, options.tileJ, options.tilesY).c_str()
                    : options.output.c_str()));
  }
  for (const wxString& output : outputNames) {
    if (options.format != nullptr && !CanCreateFile(output)) {
      return fail(kExitWriteFailed, options.format->IsPicture()
                                      ? _("Error: Could not write the image file ") + output + "."
                                      : HeightFieldWriteFailedLine(request.mode, output));
    }
  }
  if (!options.vrt.empty() && !CanCreateFile(wxString::FromUTF8(options.vrt.c_str()))) {
    return fail(kExitWriteFailed,
                _("Error: Could not write the GDAL virtual raster ") + wxString::FromUTF8(options.vrt.c_str()) + ".");
  }

  RenderPlan plan;
  CommandOutputs outputs(options, status, out, runner, capture);
  outputs.width = request.width;
  try {
    // A line the render goes on past is printed once, after "Done.".
    NotingStatus noting(status, plan.notes, false);
    ValueReaders readers(noting);
    wxArrayString moduleNames;
    // One snapshot of the project as the command line left it, read up to
    // the module selected; nothing is written back: the file stays as it is.
    const auto snapshot =
      std::make_shared<const Project>(SnapshotOfTree(tree, colours, request.surface, request.seamless));
    request.target = SelectedModule(tree, *snapshot);
    switch (RunRenderSequence(snapshot, readers, request, moduleNames, plan, runner, outputs)) {
    case PlanResult::Empty:
      return fail(kExitRenderFailed, NoModuleToRenderLine().Text());
    case PlanResult::NotGenerator:
    case PlanResult::ModuleFailed:
      return fail(kExitRenderFailed, noting.GetStatusText());
    case PlanResult::Ready:
      break;
    }
    outputs.Finish(plan);
  } catch (const CommandFailure& failure) {
    status.ClearBar();
    return fail(failure.code, failure.line);
  } catch (const RenderCancelled&) {
    status.ClearBar();
    return interrupted();
  } catch (const RenderFailure& failure) {
    status.ClearBar();
    return fail(failure.output ? kExitWriteFailed : kExitRenderFailed, failure.line);
  } catch (...) {
    status.ClearBar();
    return fail(kExitRenderFailed, DescribeRenderError(std::current_exception(), outputs.width, request.height));
  }
  status.SetStatusText(_("Done.") + plan.notes + outputs.written);
  return kExitDone;
}

// Reads a settings file through load (the file's or the text's loader).
int ReadProjectWith(const wxString& projectName, CommandProject& out, wxString& line,
                    const std::function<LoadSettingsResult(const std::function<bool(const wxString&)>&, wxString&)>&
                      load)
{
  out.name = projectName;
  MemoryStatus labelStatus;
  ValueReaders labelReaders(labelStatus);
  wxString refusal;
  const LoadSettingsResult loaded = load(
    [&](const wxString& text) {
      const std::optional<ProjectLabel> read = labelReaders.ParseProjectLabel(text);
      if (read) {
        out.label = *read;
      }
      return read.has_value();
    },
    refusal);
  if (loaded == LoadSettingsResult::BadLabel && !labelStatus.GetStatusText().empty()) {
    // The label's size cannot be made: a project that cannot be rendered.
    line = labelStatus.GetStatusText();
    return kExitRenderFailed;
  }
  if (loaded != LoadSettingsResult::Loaded) {
    const wxString why = loaded == LoadSettingsResult::LoadFailed ? refusal : wxString(kSettingsLabelFailedText);
    line = wxString::Format("Error: %s: %s", projectName, why);
    return kExitProjectUnread;
  }
  return kExitDone;
}

} // namespace

int ReadCommandProject(const std::string& fileName, CommandProject& out, wxString& line)
{
  const wxString projectName = wxString::FromUTF8(fileName.c_str());
  // The settings file, refused as the window refuses it.
  if (!wxFileName::FileExists(projectName)) {
    line = _("Settings file not found: ") + projectName;
    return kExitProjectUnread;
  }
  return ReadProjectWith(projectName, out, line, [&](const auto& acceptLabel, wxString& refusal) {
    return LoadSettingsFile(projectName, acceptLabel, out.tree, out.colours, out.seamless, &out.surface, &refusal);
  });
}

int ReadCommandProjectText(const std::string& bytes, const wxString& name, CommandProject& out, wxString& line)
{
  return ReadProjectWith(name, out, line, [&](const auto& acceptLabel, wxString& refusal) {
    return LoadSettingsText(bytes, acceptLabel, out.tree, out.colours, out.seamless, &out.surface, &refusal);
  });
}

CommandResult RenderCommandProject(const CliOptions& options, CommandProject& project, RenderRunner& runner,
                                   std::ostream& out, RenderCapture* capture)
{
  // The lines are kept, not printed.
  std::ostream silent(nullptr);
  LineStatus status(silent, true);
  CommandResult result;
  result.exitCode = RenderProject(options, project, status, runner, out, capture);
  result.line = status.GetStatusText();
  return result;
}

int RunRenderCommand(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal)
{
  LineStatus status(err, options.quiet);
  const auto fail = [&status](int code, const wxString& line) {
    status.Fail(line);
    return code;
  };
  // The bar moves on the caller's thread while the steps work on others.
  TerminalProgress bar(err, status);
  const int threads =
    options.threads > 0 ? static_cast<int>(options.threads) : noise::utils::HardwareThreadCount();
  DirectRunner direct(threads);
  ThreadedRunner threaded(bar, threads);
  RenderRunner& runner = terminal && !options.quiet ? static_cast<RenderRunner&>(threaded) : direct;
  noise::utils::WorkControl& work = runner.GetWorkControl();
  const InterruptGuard interruptGuard(work);
  // A cancelled render ends the process once the step has removed its
  // temporary file: its maps and picture, gigabytes at the largest sizes,
  // are not given back one by one first.
  runner.SetCancelExit([&status, &out] {
    status.ClearBar();
    status.Fail(_("Render cancelled."));
    out.flush();
    ::_exit(kExitInterrupted);
  });

  CommandProject project;
  wxString unread;
  const int read = ReadCommandProject(options.project, project, unread);
  if (read != kExitDone) {
    return fail(read, unread);
  }
  return RenderProject(options, project, status, runner, out, nullptr);
}

int RenderMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool terminal)
{
  const ParseResult parsed = ParseRenderOptions(arguments);
  if (parsed.exitCode != kExitDone) {
    err << kProgram << ": " << parsed.error << "\nTry '" << kProgram << " --help' for more information.\n";
    return parsed.exitCode;
  }
  if (parsed.options.help) {
    out << RenderUsageText();
    return kExitDone;
  }
  if (parsed.options.version) {
    out << kProgram << " " << TEXMILL_VERSION << '\n';
    return kExitDone;
  }
  return RunRenderCommand(parsed.options, out, err, terminal);
}

} // namespace texmill
