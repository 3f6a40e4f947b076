// render_job.h: one render of the selected module, from the project tree to
// the current image or a height-field file, without any widget.
//
// A render keeps its state in a RenderState and reaches its caller's
// controls through RenderView; what the caller allows (a size it warns
// about, the title it shows) is its RenderGate's say.

#ifndef TEXMILL_RENDER_RENDER_JOB_H
#define TEXMILL_RENDER_RENDER_JOB_H

#include "noisemap/noiseutils.h"
#include "project/colour_list_view.h"
#include "project/project_tree.h"
#include "project/status_sink.h"
#include "render/render_plan.h"
#include "render/render_runner.h"
#include "render/render_time_estimate.h"
#include "render/map_report.h"
#include "render/terrain_map.h"
#include "render/value_readers.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace texmill
{

/// The state that a render reads and writes.
struct RenderState
{
  wxString projectName;
  /// Image size from the project label; the width stays doubled after a
  /// spherical render until the label is read again.
  unsigned width = 512;
  unsigned height = 512;
  /// Set while a render runs; turns away renders started from its yields.
  bool rendering = false;
  /// The project changed since the last render.
  bool changed = false;
  /// The speed of the renders so far, which tells how long the next takes;
  /// untimed unless given a clock (the window gives it the steady clock).
  RenderTimeEstimate timeEstimate;
  /// Label of every module item the last render visited.
  wxArrayString moduleNames;
  wxString terrainFileName;
  wxString rawFileName;
  /// The file of the 16-bit PNG, R16, float TIFF and EXR height maps.
  wxString heightFileName;
  /// The file a height-field mode writes to: one of the three above.
  wxString& OutputFileName(RenderMode mode)
  {
    return mode == RenderMode::Terrain ? terrainFileName : mode == RenderMode::Raw ? rawFileName : heightFileName;
  }
  /// Built-in texts (the reset colour list) written with a decimal comma.
  bool decimalComma = false;
  /// The statistics of the last map a render built, with its gradient;
  /// null before the first.
  std::shared_ptr<const MapReport> lastMap;
  /// Why the last render of a picture stopped before showing it (its status
  /// line); empty once one has shown its picture.
  wxString stopReason;
};

/// What a render needs from the window.
class RenderView
{
public:
  virtual ~RenderView() {}

  virtual ProjectTree& GetProjectTree() = 0;
  virtual StatusSink& GetStatusSink() = 0;
  virtual ColourListView& GetColourList() = 0;
  /// Drives the gauge and lets the event loop run while a step works.
  virtual noise::utils::Progress& GetProgress() = 0;
  /// Runs the long steps: the map build and the picture.
  virtual RenderRunner& GetRunner() = 0;

  virtual RenderSurface GetSurface() const = 0;
  virtual bool IsSeamless() const = 0;

  /// While a render runs, the render button is its cancel button.
  virtual void ShowRenderRunning(bool running) = 0;

  /// The render's plan is made, before the render takes memory for its
  /// map: what the view keeps of the last render's map goes now, or is
  /// made use of.
  virtual void RenderPlanned(const RenderPlan& /*plan*/) {}
  /// Makes the picture the current image in place of the one there was.
  /// Throws std::bad_alloc when the view cannot hold it; the current image
  /// then stays.
  virtual void TakePicture(PictureBuffer&& picture) = 0;
  /// The plan's picture is made from the map: the view takes the picture
  /// (TakePicture), and may keep what it wants of the map.
  virtual void PictureMade(const RenderPlan& /*plan*/, const std::shared_ptr<const RenderMap>& /*map*/,
                           PictureBuffer&& picture)
  {
    TakePicture(std::move(picture));
  }
  /// Memory for the preview of the coming width x height picture, which the
  /// picture step fills on its own threads; none (the default) when the
  /// view makes its preview from the current image, as it must when the
  /// preview would need more than spareBytes (what the picture step leaves
  /// of the memory available).
  virtual PreviewPixels PreparePreview(int /*width*/, int /*height*/, std::uint64_t /*spareBytes*/)
  {
    return PreviewPixels();
  }
  /// Shows the current image in the preview at the zoom factor: the
  /// prepared pixels when they were filled, and are still of that zoom.
  virtual void RefreshPreview(const PreviewPixels* prepared = nullptr) = 0;
  /// Bytes of memory a render may take; 0 when unknown (no check).
  virtual std::uint64_t GetAvailableMemory() const { return MachineAvailableMemory(); }
};

/// What the caller of a render allows, asked once the project's label is
/// read.
class RenderGate
{
public:
  virtual ~RenderGate() {}

  /// The label was read: the state holds the project's name and size.
  virtual void ProjectRead(const RenderState& state) = 0;
  /// Whether the render goes on at the state's size; one that does not
  /// leaves its reason in the status line.
  virtual bool MayRender(const RenderState& state) = 0;
};

/// Reads a project label, "Project NAME WxH": takes its size and name into
/// the state and returns true. A refused label changes nothing (a size out
/// of bounds shows its line).
bool ApplyProjectLabel(const wxString& label, ValueReaders& readers, RenderState& state);

/// The cells of a map of the project's size on the surface: a sphere's map
/// is twice as wide.
std::uint64_t MapCells(unsigned width, unsigned height, RenderSurface surface);

/// Runs one render in the given mode. Returns at once while another render
/// runs. Every outcome, including failures of the noise library, ends with
/// one status line, the render button enabled and the guard cleared;
/// nothing is thrown. A cancel request to the view's runner during the
/// render ends it with "Render cancelled.", the current picture and any
/// export file untouched. A render of a picture that stops before showing
/// it keeps its status line in state.stopReason, and one that shows it
/// clears it. The gate, when given, is asked once the label is read.
void RenderSelectedNode(RenderMode mode, RenderState& state, RenderView& view, RenderGate* gate = nullptr);

} // namespace texmill

#endif
