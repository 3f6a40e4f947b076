// The window's side of the renders: the controller's view of the panels,
// the render button that is the cancel button while a render runs, the
// statistics and 3D views, and the frame's value readers.

#include "app/texmill_frame.h"

#include "app/parameter_values.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <cmath>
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

// "about 8 minutes", "about 90 seconds".
wxString Duration(double seconds)
{
  if (seconds < 120.0) {
    return wxString::Format(_("about %ld seconds"), std::lround(seconds));
  }
  if (seconds < 2.0 * 3600.0) {
    return wxString::Format(_("about %ld minutes"), std::lround(seconds / 60.0));
  }
  return wxString::Format(_("about %ld hours"), std::lround(seconds / 3600.0));
}

} // namespace

// The render controller's view of the window: the panels' controls.
class TexmillFrame::RenderWindow : public texmill::RenderControllerView
{
public:
  explicit RenderWindow(TexmillFrame& frame) : m_frame(frame) {}

  texmill::ProjectTree& GetProjectTree() override { return m_frame.GetProject(); }
  texmill::StatusSink& GetStatusSink() override { return m_frame.GetStatus(); }
  texmill::ColourListView& GetColourList() override { return m_frame.GetColourList(); }
  noise::utils::Progress& GetProgress() override { return Preview().GetGaugeProgress(); }
  texmill::RenderRunner& GetRunner() override { return m_frame.GetRunner(); }

  texmill::RenderSurface GetSurface() const override { return m_frame.m_colourPanel->GetSurface(); }
  bool IsSeamless() const override { return m_frame.m_colourPanel->IsSeamless(); }
  void ShowRenderRunning(bool running) override { m_frame.ShowRenderRunning(running); }

  bool WantsTerrain() const override { return m_frame.GetTerrainView() != nullptr; }
  texmill::PictureView GetCurrentPicture() const override { return PictureOf(m_frame.m_previewPanel->GetImage()); }
  void TakePicture(texmill::PictureBuffer&& picture) override { Preview().TakePicture(std::move(picture)); }
  texmill::PreviewPixels PreparePreview(int width, int height, std::uint64_t spareBytes) override
  {
    return Preview().PreparePreview(width, height, spareBytes);
  }
  void RefreshPreview(const texmill::PreviewPixels* prepared) override { Preview().ShowRenderedPreview(prepared); }

  bool IsAutoRenderOn() const override { return m_frame.GetMenuBar()->IsChecked(ID_MENUAUTORENDER); }
  void CheckAutoRender(bool on) override { m_frame.GetMenuBar()->Check(ID_MENUAUTORENDER, on); }
  void SetTitle(const wxString& title) override { m_frame.ShowTitle(title); }
  bool ConfirmSlowRender(unsigned width, unsigned height, double seconds) override
  {
    wxMessageDialog dialog(&m_frame,
                           wxString::Format(_("An image of %ux%u pixels will take %s to render. Render it anyway?"),
                                            width, height, Duration(seconds)),
                           _("Render"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    dialog.SetYesNoLabels(_("&Render Anyway"), _("&Cancel"));
    return dialog.ShowModal() == wxID_YES;
  }
  bool IsClosing() const override { return wxTheApp != nullptr && wxTheApp->IsScheduledForDestruction(&m_frame); }
  void RenderStarting() override
  {
    // A render starts from the event loop, which has just run: the first
    // pass of the render's own is due one interval later, not at once.
    if (!m_frame.m_render->IsRendering()) {
      Preview().GetGaugeProgress().RestartInterval();
    }
  }
  void RenderReturned() override
  {
    Preview().GetGaugeProgress().Flush();
    texmill::RenderController& render = *m_frame.m_render;
    if (m_frame.m_statisticsWindow) {
      m_frame.m_statisticsWindow->ShowReport(render.GetLastMap());
    }
    if (m_frame.m_terrainView) {
      m_frame.m_terrainView->ShowTerrain(render.GetLastTerrain());
    }
    if (m_frame.m_closeAfterRender && !render.IsRendering()) {
      // Closing was asked for, and agreed to, during the render.
      m_frame.m_closeAfterRender = false;
      m_frame.Destroy();
    }
  }
  void MarkModule(texmill::TreeItem module, ModuleMark mark) override
  {
    m_frame.m_treePanel->GetTreeCtrl()->SetItemBackgroundColour(
      texmill::TreeCtrlProject::ToId(module), mark == ModuleMark::Pinned ? PinnedItemColour()
                                              : mark == ModuleMark::Shown ? ShownItemColour()
                                                                          : wxNullColour);
  }
  void ShowCaption(const wxString& caption) override { Preview().SetCaption(caption); }
  void ShowStopReason(const wxString& reason) override { Preview().SetStopReason(reason); }

private:
  texmill::PreviewPanel& Preview() { return *m_frame.m_previewPanel; }

  TexmillFrame& m_frame;
};

std::unique_ptr<texmill::RenderControllerView> TexmillFrame::MakeRenderWindow()
{
  return std::unique_ptr<texmill::RenderControllerView>(new RenderWindow(*this));
}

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
  return ParseSourceModule(label, static_cast<int>(m_render->GetModuleNames().GetCount()) - 1);
}

texmill::Reading<int> TexmillFrame::ParseSourceModule(const wxString& label, int builtCount)
{
  return m_readers->ParseSourceModule(label, m_render->GetModuleNames(), builtCount);
}

texmill::Reading<std::vector<double>> TexmillFrame::ParseControlPoints(const wxString& label, int minCount)
{
  return m_readers->ParseControlPoints(label, minCount);
}

bool TexmillFrame::ParseProjectLabel(const wxString& label)
{
  return m_render->ApplyProjectLabel(label, *m_readers);
}

void TexmillFrame::RenderSelectedNode(texmill::RenderMode mode)
{
  m_render->RenderSelectedNode(mode);
}

void TexmillFrame::ProjectChanged()
{
  m_render->ProjectChanged();
  if (m_parameterPanel != nullptr) {
    m_parameterPanel->ShowSelection();
  }
}

wxColour TexmillFrame::PinnedItemColour()
{
  return wxColour(255, 224, 128);
}

wxColour TexmillFrame::ShownItemColour()
{
  return wxColour(208, 228, 255);
}

void TexmillFrame::ShowMapStatistics()
{
  if (!m_statisticsWindow) {
    m_statisticsWindow = new texmill::MapStatisticsWindow(this);
    m_statisticsWindow->ShowReport(m_render->GetLastMap());
  }
  m_statisticsWindow->Show();
  m_statisticsWindow->Raise();
}

void TexmillFrame::ShowTerrainView()
{
  if (!m_terrainView) {
    m_terrainView = new texmill::TerrainViewWindow(this);
    // The last render may have kept its map for a view opened later.
    m_terrainView->ShowTerrain(m_render->TerrainOfLastPicture());
  }
  m_terrainView->Show();
  m_terrainView->Raise();
}

void TexmillFrame::ShowRenderRunning(bool running)
{
  if (m_buttonCancels && !running) {
    m_buttonBack = std::chrono::steady_clock::now();
  }
  m_buttonCancels = running;
  // The button stays enabled, and with it the keyboard focus it may have:
  // a disabled button would lose it, and Escape with it.
  m_buttonRender->SetLabel(running ? _("&Cancel Render") : _("Render Selected Node"));
}

void TexmillFrame::WatchRenderButtonPresses()
{
  // A click is judged by its press: one made on the cancel button, or just
  // after it turned back, was meant to cancel. Keys and commands that
  // press the button are not clicks.
  m_buttonRender->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
    m_clickForCancel = m_buttonCancels || std::chrono::steady_clock::now() - m_buttonBack <
                                            std::chrono::milliseconds(kRenderButtonSettleMs);
    event.Skip();
  });
  m_buttonRender->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    // The button's click comes with the release; a press released beside
    // the button makes none, and is forgotten too.
    CallAfter([this] { m_clickForCancel = false; });
    event.Skip();
  });
}

bool TexmillFrame::IsClickForCancel() const
{
  return m_clickForCancel;
}
