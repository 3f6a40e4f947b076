#include "render/render_sequence.h"

namespace texmill
{

PlanResult RunRenderSequence(ProjectTree& tree, ColourListView& colours, ValueReaders& readers,
                             const PlanRequest& request, wxArrayString& moduleNames, RenderPlan& plan,
                             RenderRunner& runner, RenderOutputs& outputs)
{
  const PlanResult read = ReadRenderPlan(tree, colours, readers, request, moduleNames, plan);
  if (read != PlanResult::Ready) {
    return read;
  }
  outputs.PlanReady(plan);
  // Read once for every part.
  AddWorkerGraphs(tree, plan, runner.GetThreadCount());
  RenderMap map;
  while (outputs.NextPart(plan)) {
    StatusSink& status = outputs.StepStatus();
    BuildNoiseMap(plan, map, runner, status);
    outputs.MapBuilt(plan, map);
    wxString written;
    if (!outputs.HasOutput()) {
      // Nothing more to make.
    } else if (IsPictureMode(plan.mode)) {
      PictureBuffer picture = RenderPictureOutput(plan, map, runner, status, outputs.PreparePreview(map));
      outputs.TakePicture(plan, map, std::move(picture));
    } else {
      written = WriteHeightFieldOutput(plan, map, outputs.OutputFile(), runner, status);
    }
    outputs.PartDone(plan, written);
  }
  return PlanResult::Ready;
}

} // namespace texmill
