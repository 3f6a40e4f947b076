/*
 * Drives a render from reading its plan to finishing its last part. The two entry points differ
 * only in what the plan is read from; a plan that is Ready goes on to one shared loop. That loop
 * alternates between the caller's hooks and the long steps, which get the runner, and passes the
 * same plan and map from one to the next.
 */
#include "render/render_sequence.h"

#include <memory>
#include <utility>

namespace texmill
{

namespace
{

// The steps after the read, the same for a snapshot and for the tree.
PlanResult RunPlan(RenderPlan& plan, RenderRunner& runner, RenderOutputs& outputs)
{
  // A plan that this hook refuses by throwing has cost no worker graphs yet.
  outputs.PlanReady(plan);
  // Read once for every part.
  AddWorkerGraphs(plan, runner.GetThreadCount());
  std::shared_ptr<RenderMap> kept = std::make_shared<RenderMap>();
  while (outputs.NextPart(plan)) {
    // Building into a map that is still shared would change it under its other holder; a count of
    // 1 lets the next part reuse the object.
    if (kept.use_count() > 1) {
      // The caller kept the last part's map.
      kept = std::make_shared<RenderMap>();
    }
    RenderMap& map = *kept;
    StatusSink& status = outputs.StepStatus();
    wxString written;
    try {
      BuildNoiseMap(plan, map, runner, status);
      outputs.MapBuilt(plan, map);
      if (!outputs.HasOutput()) {
        // Nothing more to make.
      } else if (IsPictureMode(plan.mode)) {
        PictureBuffer picture = RenderPictureOutput(plan, map, runner, status, outputs.PreparePreview(map));
        outputs.TakePicture(plan, kept, std::move(picture));
      } else {
        written = WriteHeightFieldOutput(plan, map, outputs.OutputFile(), runner, status);
      }
    } catch (...) {
      // Moving kept away is allowed only because the rethrow leaves the loop. What NextPart or
      // PartDone throws does not pass through here.
      outputs.PartStopped(std::move(kept));
      throw;
    }
    outputs.PartDone(plan, written);
  }
  return PlanResult::Ready;
}

} // namespace

PlanResult RunRenderSequence(std::shared_ptr<const Project> project, ValueReaders& readers,
                             const PlanRequest& request, wxArrayString& moduleNames, RenderPlan& plan,
                             RenderRunner& runner, RenderOutputs& outputs)
{
  const PlanResult read = ReadRenderPlan(std::move(project), readers, request, moduleNames, plan);
  return read == PlanResult::Ready ? RunPlan(plan, runner, outputs) : read;
}

PlanResult RunRenderSequence(ProjectTree& tree, ColourListView& colours, ValueReaders& readers,
                             const PlanRequest& request, wxArrayString& moduleNames, RenderPlan& plan,
                             RenderRunner& runner, RenderOutputs& outputs)
{
  const PlanResult read = ReadRenderPlan(tree, colours, readers, request, moduleNames, plan);
  return read == PlanResult::Ready ? RunPlan(plan, runner, outputs) : read;
}

} // namespace texmill
