// render_sequence.h: the read, build and output steps of a render in one
// function, for the window's render job and for texmill-render. Each
// caller keeps around it what is its own (guard, status lines, exit codes,
// progress display) and says through RenderOutputs what happens between
// the steps.

#ifndef TEXMILL_RENDER_RENDER_SEQUENCE_H
#define TEXMILL_RENDER_RENDER_SEQUENCE_H

#include "render/render_plan.h"

#include <memory>

namespace texmill
{

/// What a caller does between the steps of RunRenderSequence. A hook may
/// throw RenderFailure (or anything a step throws) to stop the render.
class RenderOutputs
{
public:
  virtual ~RenderOutputs() {}

  /// The plan is read: checks of sizes and memory, settings of the caller.
  virtual void PlanReady(RenderPlan& plan) = 0;
  /// Selects the next part of the map to make (a tile) and says where it
  /// goes; false when every part is made. The window makes one.
  virtual bool NextPart(RenderPlan& plan) = 0;
  /// Where the steps of a part say what they do.
  virtual StatusSink& StepStatus() = 0;
  /// The map of the part is built.
  virtual void MapBuilt(const RenderPlan& /*plan*/, const RenderMap& /*map*/) {}
  /// Whether the part has an output at all (statistics alone have none).
  virtual bool HasOutput() const { return true; }
  /// A picture mode: the preview the picture step fills as well, if any.
  virtual PreviewPixels* PreparePreview(const RenderMap& /*map*/) { return nullptr; }
  /// A picture mode: the part's picture is made. The caller may keep the
  /// map (the next part's is made anew then).
  virtual void TakePicture(const RenderPlan& plan, const std::shared_ptr<const RenderMap>& map,
                           PictureBuffer&& picture) = 0;
  /// A height-field mode: the file the part is written to.
  virtual wxString OutputFile() const = 0;
  /// The part is done; written is what a height-field file holds (empty
  /// for a picture).
  virtual void PartDone(const RenderPlan& /*plan*/, const wxString& /*written*/) {}
  /// The part stopped by an exception (a cancel, a failure), which goes on
  /// after this: the part's map, for the caller to let go of as it likes.
  /// By default it is freed as the exception leaves the sequence.
  virtual void PartStopped(std::shared_ptr<RenderMap> /*map*/) {}
};

/// Reads the plan from the snapshot (see ReadRenderPlan; its result when it
/// is not Ready, and then nothing more is done), builds the worker graphs
/// from the same snapshot, and for each part
/// the caller selects builds the map and writes its output: the picture
/// handed to the caller, or the height-field file. The long steps run
/// through the runner, which in the window keeps the event loop going
/// meanwhile; they touch nothing but what this function owns, and the
/// caller's picture is replaced only once its step is done, so a cancelled
/// render leaves it as it was.
PlanResult RunRenderSequence(std::shared_ptr<const Project> project, ValueReaders& readers,
                             const PlanRequest& request, wxArrayString& moduleNames, RenderPlan& plan,
                             RenderRunner& runner, RenderOutputs& outputs);

/// The same from the project tree as it is now (see the tree's
/// ReadRenderPlan: a snapshot, read up to the selected module, and what a
/// render writes back into the tree and the colour list).
PlanResult RunRenderSequence(ProjectTree& tree, ColourListView& colours, ValueReaders& readers,
                             const PlanRequest& request, wxArrayString& moduleNames, RenderPlan& plan,
                             RenderRunner& runner, RenderOutputs& outputs);

} // namespace texmill

#endif
