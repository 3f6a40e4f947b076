// The render driver and the frame's value readers.

#include "app/texmill_frame.h"

#include "app/parameter_values.h"
#include "project/pinned_tree.h"
#include "render/render_job.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/intl.h>

#include <cstdint>
#include <utility>

namespace
{

texmill::PictureView PictureOf(const wxImage& image)
{
  if (!image.IsOk()) {
    return texmill::PictureView();
  }
  return texmill::PictureView(image.GetWidth(), image.GetHeight(), image.GetData(), image.GetAlpha());
}

// The render job's view of the window: the panels' controls.
class FrameRenderView : public texmill::RenderView
{
public:
  explicit FrameRenderView(TexmillFrame& frame)
    : m_frame(frame), m_preview(frame.GetPreviewPanel()), m_pinned(frame.GetProject(), frame.GetPinnedModule())
  {
  }

  // While pinned, the render's target is the pinned module.
  texmill::ProjectTree& GetProjectTree() override
  {
    if (m_frame.GetPinnedModule().IsOk()) {
      return m_pinned;
    }
    return m_frame.GetProject();
  }
  texmill::StatusSink& GetStatusSink() override { return m_frame.GetStatus(); }
  texmill::ColourListView& GetColourList() override { return m_frame.GetColourList(); }
  noise::utils::Progress& GetProgress() override { return m_preview.GetGaugeProgress(); }
  texmill::RenderRunner& GetRunner() override { return m_frame.GetRunner(); }

  texmill::RenderSurface GetSurface() const override { return m_frame.GetColourPanel().GetSurface(); }
  bool IsSeamless() const override { return m_frame.GetColourPanel().IsSeamless(); }

  void UncheckAutoRender() override { m_frame.GetMenuBar()->Check(ID_MENUAUTORENDER, false); }
  bool IsAutoRenderOn() const override { return m_frame.GetMenuBar()->IsChecked(ID_MENUAUTORENDER); }
  void ShowRenderRunning(bool running) override { m_frame.ShowRenderRunning(running); }
  void SetTitle(const wxString& title) override { m_frame.ShowTitle(title); }

  bool WantsTerrain() const override { return m_frame.GetTerrainView() != nullptr; }
  texmill::PictureView GetCurrentPicture() const override { return PictureOf(m_preview.GetImage()); }
  void TakePicture(texmill::PictureBuffer&& picture) override { m_preview.TakePicture(std::move(picture)); }
  texmill::PreviewPixels PreparePreview(int width, int height, std::uint64_t spareBytes) override
  {
    return m_preview.PreparePreview(width, height, spareBytes);
  }
  void RefreshPreview(const texmill::PreviewPixels* prepared) override { m_preview.ShowRenderedPreview(prepared); }

private:
  TexmillFrame& m_frame;
  texmill::PreviewPanel& m_preview;
  texmill::PinnedTree m_pinned;
};

} // namespace

texmill::Reading<double> TexmillFrame::ParseDouble(const wxString& label)
{
  return m_readers->ParseDouble(label);
}

texmill::Reading<int> TexmillFrame::ParseBoundedInt(const wxString& label, int lower, int upper)
{
  return m_readers->ParseBoundedInt(label, lower, upper);
}

texmill::Reading<int> TexmillFrame::ParseQuality(const wxString& label)
{
  return m_readers->ParseQuality(label);
}

texmill::Reading<bool> TexmillFrame::ParseBool(const wxString& label)
{
  return m_readers->ParseBool(label);
}

texmill::Reading<int> TexmillFrame::ParseSourceModule(const wxString& label)
{
  return ParseSourceModule(label, static_cast<int>(m_state.moduleNames.GetCount()) - 1);
}

texmill::Reading<int> TexmillFrame::ParseSourceModule(const wxString& label, int builtCount)
{
  return m_readers->ParseSourceModule(label, m_state.moduleNames, builtCount);
}

texmill::Reading<std::vector<double>> TexmillFrame::ParseControlPoints(const wxString& label, int minCount)
{
  return m_readers->ParseControlPoints(label, minCount);
}

bool TexmillFrame::ParseProjectLabel(const wxString& label)
{
  FrameRenderView view(*this);
  return texmill::ApplyProjectLabel(label, *m_readers, m_state, view);
}

void TexmillFrame::RenderSelectedNode(texmill::RenderMode mode)
{
  // A window already on its way out starts nothing: an automatic render due
  // between the close and the deletion would yield, and the deletion would
  // run inside that yield, under the render.
  if (wxTheApp != nullptr && wxTheApp->IsScheduledForDestruction(this)) {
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
  if (!m_state.rendering) {
    m_renderTarget = PreviewTarget();
  }
  // A render starts from the event loop, which has just run: the first
  // pass of the render's own is due one interval later, not at once.
  texmill::GaugeProgress& progress = m_previewPanel->GetGaugeProgress();
  if (!m_state.rendering) {
    progress.RestartInterval();
  }
  // The job works on the window's own state, so the handlers that run
  // during its yields see the render guard set, and it sees what they change.
  FrameRenderView view(*this);
  const bool turnedAway = m_state.rendering;
  texmill::RenderSelectedNode(mode, m_state, view);
  progress.Flush();
  if (!turnedAway && texmill::IsPictureMode(mode)) {
    // A picture that did not come: the one shown is no longer current.
    m_previewPanel->SetStopReason(m_state.stopReason);
    if (m_state.stopReason.empty()) {
      ShowPreviewOf(m_renderTarget, pinned);
    }
  }
  if (m_statisticsWindow) {
    m_statisticsWindow->ShowReport(m_state.lastMap.get());
  }
  if (m_terrainView) {
    m_terrainView->ShowTerrain(m_state.lastTerrain);
  }
  if (m_closeAfterRender && !m_state.rendering) {
    // Closing was asked for, and agreed to, during the render.
    m_closeAfterRender = false;
    Destroy();
  }
}

void TexmillFrame::PinPreview()
{
  const texmill::TreeItem module = texmill::ModuleOf(GetProject(), GetProject().GetSelection());
  if (!module.IsOk()) {
    m_status->SetStatusText(_("Select a module to pin the preview to."));
    return;
  }
  if (module == m_pinned) {
    return;
  }
  UnpinPreview();
  m_pinned = module;
  m_treePanel->GetTreeCtrl()->SetItemBackgroundColour(texmill::TreeCtrlProject::ToId(m_pinned), PinnedItemColour());
  // The preview now shows another module: Auto Render follows.
  ProjectChanged();
}

void TexmillFrame::UnpinPreview()
{
  if (!m_pinned.IsOk()) {
    return;
  }
  m_treePanel->GetTreeCtrl()->SetItemBackgroundColour(texmill::TreeCtrlProject::ToId(m_pinned),
                                                      m_pinned == m_shownModule ? ShownItemColour() : wxNullColour);
  m_pinned = texmill::TreeItem();
  ProjectChanged();
}

wxColour TexmillFrame::PinnedItemColour()
{
  return wxColour(255, 224, 128);
}

void TexmillFrame::CancelRender()
{
  if (m_state.rendering) {
    m_runner->GetWorkControl().Cancel();
  }
}

void TexmillFrame::ShowMapStatistics()
{
  if (!m_statisticsWindow) {
    m_statisticsWindow = new texmill::MapStatisticsWindow(this);
    m_statisticsWindow->ShowReport(m_state.lastMap.get());
  }
  m_statisticsWindow->Show();
  m_statisticsWindow->Raise();
}

void TexmillFrame::ShowTerrainView()
{
  if (!m_terrainView) {
    m_terrainView = new texmill::TerrainViewWindow(this);
    // The last render may have kept its map for a view opened later.
    m_terrainView->ShowTerrain(texmill::TerrainOfLastPicture(m_state, PictureOf(m_previewPanel->GetImage())));
  }
  m_terrainView->Show();
  m_terrainView->Raise();
}

