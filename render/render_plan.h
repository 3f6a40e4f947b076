// render_plan.h: a render in three steps, shared by the window and
// texmill-render.
//
//   read    a snapshot of the project -> RenderPlan       (plan_read.cpp)
//   build   RenderPlan -> NoiseMap, through a RenderRunner (plan_build.cpp)
//   output  NoiseMap -> picture (texture, grayscale, normal map) or a
//           height-field file (terrain, raw, 16-bit PNG, R16, float TIFF,
//           EXR)                                         (plan_output.cpp)
//
// The snapshot is an immutable Project, taken once and shared by every
// thread's module graph: nothing a render does reads the project again or
// writes into it, so the user may go on editing while it runs.
//
// A step that cannot go on throws RenderFailure with the status line to
// show; everything else a step may throw is put into words by
// DescribeRenderError.

#ifndef TEXMILL_RENDER_RENDER_PLAN_H
#define TEXMILL_RENDER_RENDER_PLAN_H

#include "noisemap/noiseutils.h"
#include "project/colour_list_view.h"
#include "project/project_tree.h"
#include "project/render_surface.h"
#include "project/status_sink.h"
#include "render/height_export.h"
#include "render/module_graph.h"
#include "render/picture_buffer.h"
#include "render/preview.h"
#include "render/render_mode.h"
#include "render/render_runner.h"
#include "render/value_readers.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <ostream>
#include <vector>

namespace texmill
{

/// The sampled area: plane x then z, cylinder angle then height, sphere
/// latitude (south, north) then longitude (west, east).
struct RenderArea
{
  double lower1 = 0.0;
  double upper1 = 0.0;
  double lower2 = 0.0;
  double upper2 = 0.0;
};

struct RenderLight
{
  double azimuth = 45.0;
  double brightness = 1.0;
  noise::utils::Color colour{255, 255, 255, 255};
  double contrast = 1.0;
  double elevation = 45.0;
  double intensity = 1.0;
};

/// The part of the whole map a render makes, in cells of the whole map.
struct RenderTile
{
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

/// What computes the noise: the vector evaluator, or libnoise's own
/// modules point by point (the same values, slower; for checking).
enum class Evaluator
{
  Vector,
  Libnoise
};

/// Everything a render needs, read from the project.
struct RenderPlan
{
  Evaluator evaluator = Evaluator::Vector;
  RenderMode mode = RenderMode::Texture;
  RenderSurface surface = RenderSurface::Plane;
  bool seamless = false;
  /// The whole map; a sphere's is twice as wide as the project's size, so
  /// that its cells stay square.
  unsigned width = 0;
  unsigned height = 0;
  RenderArea area;
  RenderLight light;
  /// Sorted by strictly increasing position.
  std::vector<noise::utils::GradientPoint> gradient;
  /// The project as the render read it, shared by the worker graphs.
  std::shared_ptr<const Project> project;
  /// The module rendered; 0: the last.
  ModuleId target = 0;
  /// The colour list had fewer than two entries and was read as the
  /// defaults (see WriteBackRenderSettings).
  bool coloursReset = false;
  /// The modules; the map samples its target.
  ModuleGraph graph;
  /// One more graph for each further thread of the build: libnoise modules
  /// keep state (Cache does), so no two threads may share one.
  std::vector<ModuleGraph> workerGraphs;
  /// Notes appended to "Done.": values read as their defaults, a reset
  /// colour list, incoherent bounds.
  wxString notes;
  /// Said before the map is built, beside what is being built: a graph
  /// whose samples cost very many module evaluations (see
  /// EvaluationCostWarning); empty for most.
  wxString costWarning;
  /// The part to make; the whole map unless set (see TileOf).
  RenderTile tile;
  /// The 16-bit height maps' range: the map's own unless fixed.
  bool fixedHeightRange = false;
  noise::utils::HeightRange heightRange;
  /// Where the whole map lies, for height maps that carry it; unknown
  /// unless set. A part's file lies at the part's own place.
  noise::utils::MapPlace place;

  RenderTile Part() const;
};

/// What the read step was asked for.
struct PlanRequest
{
  RenderMode mode = RenderMode::Texture;
  RenderSurface surface = RenderSurface::Plane;
  bool seamless = false;
  /// The project's picture size.
  unsigned width = 512;
  unsigned height = 512;
  /// Built-in texts (the reset colour list) written with a decimal comma.
  bool decimalComma = false;
  /// The module to render up to; 0: the last. The tree's entry point sets
  /// it from the selection.
  ModuleId target = 0;
};

enum class PlanResult
{
  Ready,        ///< plan complete
  Empty,        ///< no module items: nothing to do
  NotGenerator, ///< the first module was not a generator (line shown)
  ModuleFailed  ///< a module's settings failed (line shown)
};

/// A step that cannot go on; line is the status line to show.
struct RenderFailure
{
  wxString line;
  /// The output could not be written (rather than the project rendered).
  bool output = false;
};

/// Passes the readers' lines on and keeps each one as a note: a value that
/// could not be read is replaced and the render goes on, so its line would
/// be overwritten at once. "Done." is followed by the notes.
class NotingStatus : public StatusSink
{
public:
  /// With showLines false the lines only become notes (and the last one
  /// is kept here): for a log that prints the notes after "Done." and
  /// should not print them twice.
  NotingStatus(StatusSink& status, wxString& notes, bool showLines = true)
    : m_status(status), m_notes(notes), m_showLines(showLines)
  {
  }

  void SetStatusText(const wxString& text) override;
  void SetStatusLine(const StatusLine& line) override;
  wxString GetStatusText() const override { return m_showLines ? m_status.GetStatusText() : m_last; }

private:
  StatusSink& m_status;
  wxString& m_notes;
  bool m_showLines;
  wxString m_last;
};

/// The line shown for a number of the Renderer section that is no number:
/// the render uses 0 instead.
wxString RendererNumberRefusedLine(const wxString& value);

/// Reads the snapshot into the plan, which keeps it: the module graph up to
/// the request's target, the light, the gradient (a list of fewer than two
/// entries read as the defaults, with a note) and the surface's bounds.
/// Writes nothing anywhere. Lines go to the readers' status sink; notes are
/// added to plan.notes. On NotGenerator and ModuleFailed the graph names
/// the place at fault. Throws RenderFailure for a missing target module, a
/// bad light contrast or intensity, and fewer than two gradient positions
/// for a texture.
PlanResult ReadRenderPlan(std::shared_ptr<const Project> project, ValueReaders& readers, const PlanRequest& request,
                          wxArrayString& moduleNames, RenderPlan& plan);

/// The same from the project tree as it is now: a snapshot of the tree,
/// the colour list and the request's surface and Seamless, read up to the
/// selected module; the fault is named as the tree's item too. Once the
/// plan is read, WriteBackRenderSettings is applied to the tree and the list.
PlanResult ReadRenderPlan(ProjectTree& tree, ColourListView& colours, ValueReaders& readers,
                          const PlanRequest& request, wxArrayString& moduleNames, RenderPlan& plan);

/// What a render of the window's project writes back once its plan is
/// read, as the project has always shown it: the planar section's Seamless
/// item says the Seamless choice of a planar render, and a colour list the
/// plan read as the defaults is reset to them.
void WriteBackRenderSettings(ProjectTree& tree, ColourListView& colours, const PlanRequest& request,
                             const RenderPlan& plan);

/// Throws RenderFailure when the plan's map size cannot be made.
void CheckPlanSize(const RenderPlan& plan);

/// The memory this process may still take: the least of what the machine
/// has available and what its resource limits and cgroups leave (see
/// AvailableMemory); 0 when unknown.
std::uint64_t MachineAvailableMemory();

/// Bytes a render of width x height keeps at its peak: the noise map and,
/// for pictures, the colour image and the current image.
std::uint64_t RenderMemoryNeeded(bool picture, unsigned width, unsigned height);

/// Throws RenderFailure when the plan's part would not fit in the memory
/// available (0: unknown, no check), before anything is allocated: it would
/// end in swapping or in the out-of-memory killer instead.
void CheckPlanMemory(const RenderPlan& plan, std::uint64_t available);

/// Builds threads - 1 worker graphs from the plan's snapshot, as its graph
/// was built; their lines go nowhere, the first build has said all there
/// is to say.
void AddWorkerGraphs(RenderPlan& plan, int threads);

/// Tile (i, j) of an nx x ny split of a width x height map: columns
/// i * width / nx up to (i + 1) * width / nx, rows likewise. With an
/// overlap the split is of the map less overlap cells, and each tile then
/// takes overlap more columns and rows on its right and bottom: the first
/// ones of its neighbours, so that neighbours share their edge samples and
/// the last tiles end at the map's edge. Needs i < nx, j < ny,
/// nx + overlap <= width and ny + overlap <= height.
RenderTile TileOf(unsigned width, unsigned height, unsigned i, unsigned j, unsigned nx, unsigned ny,
                  unsigned overlap = 0);

/// The status line of a step's failure (any exception, a cancel included),
/// as the window shows it. The size is the one the render was making.
wxString DescribeRenderError(const std::exception_ptr& error, unsigned width, unsigned height);

/// The map of one render: the plan's part, and for a part of a picture a
/// rim of the neighbouring cells its light and normals read.
struct RenderMap
{
  noise::utils::NoiseMap map;
  /// Where the plan's part lies in the map.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  /// Of the part alone.
  noise::utils::MapStatistics statistics;
};

/// Samples the plan's target module over its surface into out, on the
/// runner's threads (one graph each: the plan's and its worker graphs), and
/// sums the part up. Shows the "Building ... Map ..." line first.
void BuildNoiseMap(const RenderPlan& plan, RenderMap& out, RenderRunner& runner, StatusSink& status);

/// Turns the map into the plan's picture (texture, grayscale or normal map)
/// of the part's size. The whole of it, the picture's pixels included, is
/// made on the runner's threads; the caller's picture is left alone until
/// it takes the one returned, so a cancelled render leaves the one there
/// was. A preview given with memory is filled there too (see
/// FillPreviewPixels). Shows the "Rendering ..." line.
PictureBuffer RenderPictureOutput(const RenderPlan& plan, const RenderMap& map, RenderRunner& runner,
                                  StatusSink& status, PreviewPixels* preview = nullptr);

/// The line of a height-field file (terrain, raw or a height map, by mode)
/// that cannot be written.
wxString HeightFieldWriteFailedLine(RenderMode mode, const wxString& fileName);

/// Writes the plan's height field (terrain, raw or a height map) to the
/// file, through a temporary file in the same folder: a failed write leaves
/// whatever was there. Shows the "Exporting ..." line; returns what the
/// status line adds after "Done." about the file's heights. The file is
/// written on the runner's thread. Throws RenderFailure (output) when the
/// file cannot be written, and RenderCancelled when the runner's work was
/// cancelled before the file was in place.
wxString WriteHeightFieldOutput(const RenderPlan& plan, const RenderMap& map, const wxString& fileName,
                                RenderRunner& runner, StatusSink& status);

} // namespace texmill

#endif
