#include "render/render_job.h"

#include "project/default_project.h"
#include "render/colour_list.h"
#include "render/module_graph.h"
#include "render/render_sequence.h"
#include "render/value_readers.h"

#include <wx/intl.h>

#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace texmill
{

namespace
{

std::shared_ptr<const MapReport> MakeMapReport(const RenderMap& map, const RenderPlan& plan)
{
  auto report = std::make_shared<MapReport>();
  report->statistics = map.statistics;
  report->gradient = plan.gradient;
  return report;
}

// Whatever way a render ends, the render button comes back and the guard
// goes.
class RenderSession
{
public:
  RenderSession(RenderState& state, RenderView& view) : m_state(state), m_view(view)
  {
    m_view.ShowRenderRunning(true);
    m_state.rendering = true;
  }
  ~RenderSession()
  {
    m_view.ShowRenderRunning(false);
    m_state.rendering = false;
  }
  RenderSession(const RenderSession&) = delete;
  RenderSession& operator=(const RenderSession&) = delete;

private:
  RenderState& m_state;
  RenderView& m_view;
};

// Bytes of the available memory that the picture step, about to make its
// colour image and picture (the map is made), leaves for a preview made
// beside them; everything when the memory available is unknown (0).
std::uint64_t SpareForPreview(const RenderMap& map, std::uint64_t available)
{
  if (available == 0) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  const std::uint64_t needed = RenderMemoryNeeded(true, static_cast<unsigned>(map.map.GetWidth()),
                                                  static_cast<unsigned>(map.map.GetHeight())) -
                               RenderMemoryNeeded(false, static_cast<unsigned>(map.map.GetWidth()),
                                                  static_cast<unsigned>(map.map.GetHeight()));
  return available > needed ? available - needed : 0;
}

// The window's part of the render sequence: one part, the picture into
// the view, the height field into the file chosen.
class WindowOutputs : public RenderOutputs
{
public:
  WindowOutputs(RenderState& state, RenderView& view) : m_state(state), m_view(view) {}

  void PlanReady(RenderPlan& plan) override
  {
    // A sphere's doubled width stays until the label is read again.
    m_state.width = plan.width;
    // What the view keeps of the last render goes before this one takes
    // its memory.
    m_view.RenderPlanned(plan);
    // Everything the rest needs is taken now: handlers that run while the
    // steps work may change the state, but only for the next render.
    CheckPlanSize(plan);
    CheckPlanMemory(plan, m_view.GetAvailableMemory());
    m_fileName = m_state.OutputFileName(plan.mode);
  }
  bool NextPart(RenderPlan& /*plan*/) override { return !m_made; }
  StatusSink& StepStatus() override { return m_view.GetStatusSink(); }
  void MapBuilt(const RenderPlan& plan, const RenderMap& map) override { m_state.lastMap = MakeMapReport(map, plan); }
  PreviewPixels* PreparePreview(const RenderMap& map) override
  {
    preview = m_view.PreparePreview(map.width, map.height, SpareForPreview(map, m_view.GetAvailableMemory()));
    return &preview;
  }
  void TakePicture(const RenderPlan& plan, const std::shared_ptr<const RenderMap>& map,
                   PictureBuffer&& picture) override
  {
    m_view.PictureMade(plan, map, std::move(picture));
  }
  wxString OutputFile() const override { return m_fileName; }
  void PartDone(const RenderPlan& /*plan*/, const wxString& fileHolds) override
  {
    written = fileHolds;
    m_made = true;
  }
  void PartStopped(std::shared_ptr<RenderMap> map) override
  {
    // Gigabytes at the largest sizes: given back off the window's thread,
    // which answers at once after a cancel. Without a thread it goes here.
    try {
      std::thread([stopped = std::move(map)]() mutable { stopped.reset(); }).detach();
    } catch (const std::system_error&) {
    }
  }

  PreviewPixels preview;
  /// What a height-field file holds, for the status line.
  wxString written;

private:
  RenderState& m_state;
  RenderView& m_view;
  wxString m_fileName;
  bool m_made = false;
};

// True when the render got to its end ("Done.").
bool RunRender(RenderMode mode, RenderState& state, RenderView& view, RenderGate* gate)
{
  ProjectTree& tree = view.GetProjectTree();
  StatusSink& status = view.GetStatusSink();
  RenderPlan plan;
  NotingStatus noting(status, plan.notes);
  ValueReaders readers(noting);
  // This render shows the project as it is now; an edit made while it runs
  // sets the flag again and is shown by the next one.
  const bool changedBefore = state.changed;
  state.changed = false;
  ClearFaultMarks(tree);

  const TreeItem root = tree.GetRoot();
  if (!ApplyProjectLabel(tree.GetLabel(root), readers, state)) {
    // The size stays as it was; the next render reads the reset label.
    tree.SetLabel(root, kDefaultProjectLabel);
  } else if (gate != nullptr) {
    gate->ProjectRead(state);
  }
  if (gate != nullptr && !gate->MayRender(state)) {
    return false;
  }
  state.timeEstimate.Start();

  PlanRequest request;
  request.mode = mode;
  request.surface = view.GetSurface();
  request.seamless = view.IsSeamless();
  request.width = state.width;
  request.height = state.height;
  request.decimalComma = state.decimalComma;
  WindowOutputs outputs(state, view);
  switch (RunRenderSequence(tree, view.GetColourList(), readers, request, state.moduleNames, plan, view.GetRunner(),
                            outputs)) {
  case PlanResult::Empty:
    state.changed = changedBefore;
    status.SetStatusText(_("Nothing to render: the project has no modules."));
    return false;
  case PlanResult::NotGenerator:
  case PlanResult::ModuleFailed:
    ShowFault(tree, plan.graph.GetFault());
    return false;
  case PlanResult::Ready:
    break;
  }
  view.RefreshPreview(&outputs.preview);
  state.timeEstimate.Finish(std::uint64_t{plan.width} * plan.height);
  status.SetStatusText(_("Done.") + plan.notes + outputs.written);
  return true;
}

} // namespace

bool ApplyProjectLabel(const wxString& label, ValueReaders& readers, RenderState& state)
{
  const std::optional<ProjectLabel> read = readers.ParseProjectLabel(label);
  if (!read) {
    return false;
  }
  state.width = read->width;
  state.height = read->height;
  state.projectName = read->name;
  return true;
}

std::uint64_t MapCells(unsigned width, unsigned height, RenderSurface surface)
{
  const std::uint64_t mapWidth = surface == RenderSurface::Sphere ? 2 * std::uint64_t{width} : width;
  return mapWidth * height;
}

void RenderSelectedNode(RenderMode mode, RenderState& state, RenderView& view, RenderGate* gate)
{
  if (state.rendering) {
    return;
  }
  RenderSession session(state, view);
  // A cancel request belongs to the render it was made for.
  view.GetRunner().GetWorkControl().Reset();
  bool done = false;
  try {
    done = RunRender(mode, state, view, gate);
  } catch (...) {
    view.GetStatusSink().SetStatusText(DescribeRenderError(std::current_exception(), state.width, state.height));
  }
  if (IsPictureMode(mode)) {
    state.stopReason = done ? wxString() : view.GetStatusSink().GetStatusText();
  }
}

} // namespace texmill
