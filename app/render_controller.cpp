#include "app/render_controller.h"

#include "app/parameter_values.h"
#include "app/window_ids.h"
#include "project/memory_tree.h"
#include "project/pinned_tree.h"
#include "project/renderer_section.h"

#include <wx/intl.h>

#include <cmath>
#include <new>
#include <optional>
#include <utility>

namespace texmill
{

namespace
{

// The project's label read without a line in the status bar: it may be
// half-typed.
std::optional<ProjectLabel> QuietProjectLabel(ProjectTree& tree)
{
  MemoryStatus quiet;
  return ValueReaders(quiet).ParseProjectLabel(tree.GetLabel(tree.GetRoot()));
}

// "5 Select", "5 Select, pinned": the module's place and label.
wxString PreviewCaption(const ProjectTree& tree, TreeItem module, bool pinned)
{
  std::size_t index = 0;
  for (TreeItem m = tree.GetFirstChild(tree.GetParent(module)); m.IsOk() && m != module; m = tree.GetNextSibling(m)) {
    ++index;
  }
  const wxString caption = wxString::Format("%zu ", index) + tree.GetLabel(module);
  return pinned ? wxString::Format(_("%s, pinned"), caption) : caption;
}

} // namespace

// The window's view as a render sees it: while the preview is pinned, the
// pinned module stands in for the selection; the 3D view's map of each
// picture is the controller's.
class RenderController::ControlledView : public RenderView
{
public:
  ControlledView(RenderController& controller, TreeItem pinned)
    : m_controller(controller), m_view(controller.m_view), m_pinned(m_view.GetProjectTree(), pinned),
      m_isPinned(pinned.IsOk())
  {
  }

  ProjectTree& GetProjectTree() override { return m_isPinned ? m_pinned : m_view.GetProjectTree(); }
  StatusSink& GetStatusSink() override { return m_view.GetStatusSink(); }
  ColourListView& GetColourList() override { return m_view.GetColourList(); }
  noise::utils::Progress& GetProgress() override { return m_view.GetProgress(); }
  RenderRunner& GetRunner() override { return m_view.GetRunner(); }
  RenderSurface GetSurface() const override { return m_view.GetSurface(); }
  bool IsSeamless() const override { return m_view.IsSeamless(); }
  void ShowRenderRunning(bool running) override { m_view.ShowRenderRunning(running); }
  void TakePicture(PictureBuffer&& picture) override { m_view.TakePicture(std::move(picture)); }
  PreviewPixels PreparePreview(int width, int height, std::uint64_t spareBytes) override
  {
    return m_view.PreparePreview(width, height, spareBytes);
  }
  void RefreshPreview(const PreviewPixels* prepared) override { m_view.RefreshPreview(prepared); }
  std::uint64_t GetAvailableMemory() const override { return m_view.GetAvailableMemory(); }

  void RenderPlanned(const RenderPlan& plan) override
  {
    // The map kept for a 3D view belongs to the picture this render is
    // to replace; an export leaves that picture, so its map is made now.
    if (m_controller.m_terrainSource) {
      if (IsPictureMode(plan.mode)) {
        m_controller.m_terrainSource = nullptr;
      } else {
        m_controller.TerrainOfLastPicture();
      }
    }
  }
  void PictureMade(const RenderPlan& plan, const std::shared_ptr<const RenderMap>& map,
                   PictureBuffer&& picture) override
  {
    if (!m_view.WantsTerrain()) {
      // No 3D view to show it: the map is kept (it is made already) and
      // sampled only if one opens.
      m_view.TakePicture(std::move(picture));
      m_controller.m_lastTerrain = nullptr;
      m_controller.m_terrainSource = map;
      m_controller.m_terrainSourcePlace = TerrainPlaceOf(plan);
      return;
    }
    // Sampled before the view takes the picture over; kept only once it
    // has. Without the memory for it the 3D view shows nothing rather than
    // an older map, and the picture still comes.
    std::shared_ptr<const TerrainMap> terrain;
    try {
      terrain = MakeTerrainMap(plan, *map, picture);
    } catch (const std::bad_alloc&) {
      terrain = nullptr;
    }
    m_view.TakePicture(std::move(picture));
    m_controller.m_lastTerrain = std::move(terrain);
    m_controller.m_terrainSource = nullptr;
  }

private:
  RenderController& m_controller;
  RenderControllerView& m_view;
  PinnedTree m_pinned;
  bool m_isPinned;
};

RenderController::RenderController(RenderControllerView& view, bool decimalComma) : m_view(view)
{
  m_state.projectName = "Default";
  m_state.decimalComma = decimalComma;
  // Renders are timed on this machine's clock: how long the next takes.
  m_state.timeEstimate = RenderTimeEstimate(kFirstCellsPerSecond, RenderTimeEstimate::SteadySeconds);
}

RenderController::~RenderController()
{
  StopTimers();
}

// --- Renders ---------------------------------------------------------------------------

void RenderController::RenderSelectedNode(RenderMode mode)
{
  // A window already on its way out starts nothing: an automatic render due
  // between the close and the deletion would yield, and the deletion would
  // run inside that yield, under the render.
  if (m_view.IsClosing()) {
    return;
  }
  // A long render asked for by hand asks first; one that would be turned
  // away asks nothing.
  if (!m_state.rendering && !m_autoRendering && !ConfirmSlowRender()) {
    return;
  }
  // What the picture will show, before the render's fault marks move the
  // selection; forgotten when the module is deleted while it renders.
  const bool pinned = m_pinned.IsOk();
  const bool turnedAway = m_state.rendering;
  if (!turnedAway) {
    m_renderTarget = PreviewTarget();
  }
  m_view.RenderStarting();
  // The job works on the controller's own state, so the handlers that run
  // during its yields see the render guard set, and it sees what they
  // change.
  ControlledView view(*this, m_pinned);
  texmill::RenderSelectedNode(mode, m_state, view, this);
  if (!turnedAway && IsPictureMode(mode)) {
    // A picture that did not come: the one shown is no longer current.
    m_view.ShowStopReason(m_state.stopReason);
    if (m_state.stopReason.empty()) {
      ShowPreviewOf(m_renderTarget, pinned);
    }
  }
  m_view.RenderReturned();
}

void RenderController::RenderAsAutoRender()
{
  if (!m_view.IsAutoRenderOn()) {
    return;
  }
  m_autoRendering = true;
  RenderSelectedNode(RenderMode::Texture);
  m_autoRendering = false;
}

void RenderController::CancelRender()
{
  if (m_state.rendering) {
    m_view.GetRunner().GetWorkControl().Cancel();
  }
}

bool RenderController::ApplyProjectLabel(const wxString& label, ValueReaders& readers)
{
  if (!texmill::ApplyProjectLabel(label, readers, m_state)) {
    return false;
  }
  ProjectRead(m_state);
  return true;
}

std::shared_ptr<const TerrainMap> RenderController::TerrainOfLastPicture()
{
  if (m_terrainSource) {
    try {
      m_lastTerrain = MakeTerrainMap(m_terrainSourcePlace, *m_terrainSource, m_view.GetCurrentPicture());
    } catch (const std::bad_alloc&) {
      m_lastTerrain = nullptr;
    }
    m_terrainSource = nullptr;
  }
  return m_lastTerrain;
}

void RenderController::ProjectRead(const RenderState& state)
{
  m_view.SetTitle("Texmill - " + state.projectName);
}

bool RenderController::MayRender(const RenderState& state)
{
  // Asked only about a render expected to be slow, from the speed of the
  // renders so far; again for each new slow size: a user who accepted one
  // size has not accepted a larger one. Renders of the accepted size go
  // ahead, so that an automatic render the user turns back on keeps working.
  const std::uint64_t cells = MapCells(state.width, state.height, m_view.GetSurface());
  const bool slow = state.timeEstimate.IsSlow(cells);
  if (slow && !m_sizeWarning && m_warnedWidth != 0 &&
      (state.width != m_warnedWidth || state.height != m_warnedHeight)) {
    m_sizeWarning = true;
  }
  if (!slow || !m_sizeWarning) {
    return true;
  }
  if (m_view.IsAutoRenderOn()) {
    m_autoRenderOffByWarning = true;
  }
  m_view.CheckAutoRender(false);
  m_sizeWarning = false;
  m_warnedWidth = state.width;
  m_warnedHeight = state.height;
  const long seconds = std::lround(state.timeEstimate.ExpectedSeconds(cells));
  m_view.GetStatusSink().SetStatusText(
    wxString::Format(_("Warning: An image of this size will take about %ld s to render. Auto-update disabled."), seconds));
  return false;
}

bool RenderController::ConfirmSlowRender()
{
  const std::optional<ProjectLabel> label = QuietProjectLabel(m_view.GetProjectTree());
  if (!label) {
    // The render says what is wrong with the label.
    return true;
  }
  const double seconds = m_state.timeEstimate.ExpectedSeconds(MapCells(label->width, label->height, m_view.GetSurface()));
  if (!(seconds > kAskBeforeRenderSeconds)) {
    return true;
  }
  if (!m_view.ConfirmSlowRender(label->width, label->height, seconds)) {
    return false;
  }
  // Accepted: the size warning has been answered for this size, and Auto
  // Render stops as it would (it comes back once the size is quick again).
  m_sizeWarning = false;
  m_warnedWidth = label->width;
  m_warnedHeight = label->height;
  if (m_view.IsAutoRenderOn()) {
    m_autoRenderOffByWarning = true;
    m_view.CheckAutoRender(false);
  }
  return true;
}

// --- Changes and Auto Render -------------------------------------------------------------

void RenderController::ForgetChanges()
{
  m_state.changed = false;
  if (m_changeTimer) {
    m_changeTimer->Stop();
  }
}

void RenderController::ProjectChanged()
{
  m_state.changed = true;
  RestoreAutoRenderIfQuick();
  // The change timer serves the auto-render timer: stopped, neither runs.
  if (!m_view.IsAutoRenderOn() || !m_timer || !m_timer->IsRunning()) {
    return;
  }
  // An automatic render of the project as it was is no longer wanted; a
  // render the user asked for runs on.
  if (m_state.rendering && m_autoRendering) {
    CancelRender();
  }
  m_changeTimer->StartOnce(kChangeDelayMs);
}

void RenderController::AutoRenderToggled()
{
  // Choosing the item means the user knows about large renders; the
  // toolkit has already toggled the mark, which the timer reads.
  SetSizeWarning(false);
  // The user has the last word on Auto Render.
  m_autoRenderOffByWarning = false;
}

void RenderController::RestoreAutoRenderIfQuick()
{
  if (!m_autoRenderOffByWarning || m_view.IsAutoRenderOn() || m_state.rendering) {
    return;
  }
  const std::optional<ProjectLabel> label = QuietProjectLabel(m_view.GetProjectTree());
  if (!label || m_state.timeEstimate.IsSlow(MapCells(label->width, label->height, m_view.GetSurface()))) {
    return;
  }
  // Back to a size that renders quickly: Auto Render as it was, and the
  // next slow size warns again.
  m_autoRenderOffByWarning = false;
  SetSizeWarning(true);
  m_view.CheckAutoRender(true);
}

void RenderController::StartTimers(wxEvtHandler& owner)
{
  StopTimers();
  m_timerOwner = &owner;
  m_timer.reset(new wxTimer(&owner, ID_AUTORENDERTIMER));
  m_changeTimer.reset(new wxTimer(&owner, ID_CHANGETIMER));
  owner.Bind(wxEVT_TIMER, &RenderController::OnTimer, this, ID_AUTORENDERTIMER);
  owner.Bind(wxEVT_TIMER, &RenderController::OnChangeTimer, this, ID_CHANGETIMER);
  m_timer->Start(kAutoRenderTickMs, wxTIMER_CONTINUOUS);
}

void RenderController::StopTimers()
{
  if (m_timerOwner == nullptr) {
    return;
  }
  m_timer->Stop();
  m_changeTimer->Stop();
  m_timerOwner->Unbind(wxEVT_TIMER, &RenderController::OnTimer, this, ID_AUTORENDERTIMER);
  m_timerOwner->Unbind(wxEVT_TIMER, &RenderController::OnChangeTimer, this, ID_CHANGETIMER);
  m_timerOwner = nullptr;
}

void RenderController::OnTimer(wxTimerEvent&)
{
  AutoRender();
}

void RenderController::AutoRender()
{
  if (!m_view.IsAutoRenderOn() || !m_state.changed) {
    return;
  }
  m_state.changed = false;
  if (m_autoRenderHook) {
    m_autoRenderHook(RenderMode::Texture);
  } else {
    m_autoRendering = true;
    RenderSelectedNode(RenderMode::Texture);
    m_autoRendering = false;
  }
}

void RenderController::OnChangeTimer(wxTimerEvent&)
{
  if (m_state.rendering) {
    // The render being cancelled, or one the user asked for, ends first.
    m_changeTimer->StartOnce(kChangeDelayMs);
    return;
  }
  AutoRender();
}

// --- The size warning ----------------------------------------------------------------

void RenderController::SetSizeWarning(bool on)
{
  m_sizeWarning = on;
  m_warnedWidth = 0;
  m_warnedHeight = 0;
}

// --- The pinned and shown modules ---------------------------------------------------------

void RenderController::PinPreview()
{
  ProjectTree& tree = m_view.GetProjectTree();
  const TreeItem module = ModuleOf(tree, tree.GetSelection());
  if (!module.IsOk()) {
    m_view.GetStatusSink().SetStatusText(_("Select a module to pin the preview to."));
    return;
  }
  if (module == m_pinned) {
    return;
  }
  UnpinPreview();
  m_pinned = module;
  m_view.MarkModule(m_pinned, RenderControllerView::ModuleMark::Pinned);
  // The preview now shows another module: Auto Render follows.
  ProjectChanged();
}

void RenderController::UnpinPreview()
{
  if (!m_pinned.IsOk()) {
    return;
  }
  m_view.MarkModule(m_pinned, m_pinned == m_shownModule ? RenderControllerView::ModuleMark::Shown
                                                         : RenderControllerView::ModuleMark::None);
  m_pinned = TreeItem();
  ProjectChanged();
}

void RenderController::ModuleDeleted(TreeItem module)
{
  if (m_pinned.IsOk() && module == m_pinned) {
    m_pinned = TreeItem();
  }
  // The caption goes on naming the picture's module as it was rendered.
  if (m_shownModule.IsOk() && module == m_shownModule) {
    m_shownModule = TreeItem();
  }
  if (m_renderTarget.IsOk() && module == m_renderTarget) {
    m_renderTarget = TreeItem();
  }
}

RenderController::ModuleMarks RenderController::MarksOf(TreeItem module) const
{
  ModuleMarks marks;
  marks.pinned = m_pinned.IsOk() && m_pinned == module;
  marks.shown = m_shownModule.IsOk() && m_shownModule == module;
  return marks;
}

void RenderController::GiveMarks(TreeItem module, ModuleMarks marks)
{
  if (marks.pinned) {
    m_pinned = module;
    m_view.MarkModule(m_pinned, RenderControllerView::ModuleMark::Pinned);
  }
  if (marks.shown) {
    m_shownModule = module;
    if (m_shownModule != m_pinned) {
      m_view.MarkModule(m_shownModule, RenderControllerView::ModuleMark::Shown);
    }
  }
}

TreeItem RenderController::PreviewTarget()
{
  if (m_pinned.IsOk()) {
    return m_pinned;
  }
  ProjectTree& tree = m_view.GetProjectTree();
  const TreeItem selected = ModuleOf(tree, tree.GetSelection());
  if (selected.IsOk()) {
    return selected;
  }
  // Anything else selected renders every module: the last one shows.
  TreeItem last;
  const TreeItem modules = tree.GetChild(tree.GetRoot(), kModulesPosition);
  for (TreeItem m = tree.GetFirstChild(modules); m.IsOk(); m = tree.GetNextSibling(m)) {
    last = m;
  }
  return last;
}

void RenderController::ShowPreviewOf(TreeItem module, bool pinned)
{
  // The pin's mark stays on a pinned item.
  if (m_shownModule.IsOk() && m_shownModule != m_pinned) {
    m_view.MarkModule(m_shownModule, RenderControllerView::ModuleMark::None);
  }
  m_shownModule = module;
  if (!module.IsOk()) {
    m_view.ShowCaption(wxString());
    return;
  }
  if (module != m_pinned) {
    m_view.MarkModule(module, RenderControllerView::ModuleMark::Shown);
  }
  m_view.ShowCaption(PreviewCaption(m_view.GetProjectTree(), module, pinned));
}

} // namespace texmill
