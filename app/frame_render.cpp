// The render driver, the preview and the frame's value readers.

#include "app/texmill_frame.h"

#include "render/preview.h"
#include "render/render_job.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{

// The toolkit sizes its image and bitmap buffers with int arithmetic: a
// picture of more bytes than an int holds would be cut short, not refused.
bool FitsPixelBuffer(int width, int height, int bytesPerPixel)
{
  return width > 0 && height > 0 &&
         static_cast<long long>(width) * height * bytesPerPixel <= static_cast<long long>(INT_MAX);
}

// The current image scaled to the zoom factor, at the screen's depth; an
// invalid bitmap when there is nothing to show. The toolkit refuses to
// scale to or from an empty size, and the bitmap needs 4 bytes a pixel.
wxBitmap MakePreviewBitmap(const wxImage& image, float zoom)
{
  if (!image.IsOk()) {
    return wxBitmap();
  }
  const texmill::PreviewSize size = texmill::ScaledPreviewSize(image.GetWidth(), image.GetHeight(), zoom);
  if (!FitsPixelBuffer(size.width, size.height, 4)) {
    return wxBitmap();
  }
  const wxImage scaled = image.Scale(size.width, size.height, wxIMAGE_QUALITY_NORMAL);
  if (!scaled.IsOk()) {
    return wxBitmap();
  }
  // A fully opaque picture is shown without its alpha channel, which the
  // screen lacks anyway: a bitmap with one is blended every time it is
  // drawn, and a large one then keeps the window busy for a long while.
  if (scaled.HasAlpha()) {
    const unsigned char* alpha = scaled.GetAlpha();
    const std::size_t pixels = static_cast<std::size_t>(scaled.GetWidth()) * static_cast<std::size_t>(scaled.GetHeight());
    if (std::all_of(alpha, alpha + pixels, [](unsigned char a) { return a == wxIMAGE_ALPHA_OPAQUE; })) {
      // Shares the pixels; the bitmap takes its own copy.
      const wxImage opaque(scaled.GetWidth(), scaled.GetHeight(), scaled.GetData(), true);
      return wxBitmap(opaque, wxBITMAP_SCREEN_DEPTH);
    }
  }
  return wxBitmap(scaled, wxBITMAP_SCREEN_DEPTH);
}

// Puts the bitmap into the preview, nothing at 0 x 0 when it is invalid,
// at the top left of the scrolled area. A prepared bitmap is one from the
// preview's PrepareSurfaceBitmap.
void ShowPreview(TexmillFrame& frame, const wxBitmap& bitmap, bool prepared = false)
{
  const wxSize shown = bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0);
  texmill::PreviewBitmap* preview = frame.GetPreview();
  frame.GetPreviewBitmap() = bitmap;
  // Same size as shown: the layout stands, only the picture changes. The
  // relayout costs several round trips to the display server.
  const auto setBitmap = [&] {
    if (prepared) {
      preview->ShowSurfaceBitmap(frame.GetPreviewBitmap());
    } else {
      preview->SetBitmap(frame.GetPreviewBitmap());
    }
  };
  if (preview->IsShown() && preview->GetMinSize() == shown && preview->GetMaxSize() == shown) {
    setBitmap();
    return;
  }
  preview->Hide();
  preview->SetMaxSize(shown);
  preview->SetMinSize(shown);
  setBitmap();
  preview->Show();

  // The window keeps its size; the scrolled area shows what fits and
  // scrolls to the rest.
  wxScrolledWindow* area = frame.GetPreviewArea();
  area->FitInside();
  area->Layout();
}

// The render job's view of the window's controls.
class FrameRenderView : public texmill::RenderView
{
public:
  explicit FrameRenderView(TexmillFrame& frame) : m_frame(frame) {}

  texmill::ProjectTree& GetProjectTree() override { return m_frame.GetProject(); }
  texmill::StatusSink& GetStatusSink() override { return m_frame.GetStatus(); }
  texmill::ColourListView& GetColourList() override { return m_frame.GetColourList(); }
  noise::utils::Progress& GetProgress() override { return m_frame.GetProgress(); }
  texmill::RenderRunner& GetRunner() override { return m_frame.GetRunner(); }

  int GetSurface() const override { return m_frame.GetSurfaceRadioBox()->GetSelection(); }
  bool IsSeamless() const override { return m_frame.GetSeamlessCheckBox()->GetValue(); }

  void UncheckAutoRender() override { m_frame.GetAutoRenderItem()->Check(false); }
  void EnableRenderButton(bool enable) override { m_frame.GetRenderButton()->Enable(enable); }
  void SetTitle(const wxString& title) override { m_frame.ShowTitle(title); }

  void TakePicture(texmill::PictureBuffer&& picture) override
  {
    if (!FitsPixelBuffer(picture.width, picture.height, 3)) {
      throw std::bad_alloc();
    }
    const int width = picture.width;
    const int height = picture.height;
    unsigned char* rgb = nullptr;
    unsigned char* alpha = nullptr;
    picture.Release(rgb, alpha);
    // The image takes both buffers over: nothing is copied here, where the
    // window waits for it.
    wxImage image;
    if (!image.Create(width, height, rgb, false)) {
      std::free(rgb);
      std::free(alpha);
      throw std::bad_alloc();
    }
    image.SetAlpha(alpha, false);
    m_frame.GetCurrentImage() = image;
  }

  texmill::PreviewPixels PreparePreview(int width, int height, std::uint64_t spareBytes) override
  {
    texmill::PreviewPixels pixels;
    m_prepared = wxBitmap();
    const float zoom = m_frame.GetZoom();
    const texmill::PreviewSize size = texmill::ScaledPreviewSize(width, height, zoom);
    // Made beside the picture step's images, the preview must fit beside
    // them too; otherwise it is made afterwards from the picture, as ever.
    if (!FitsPixelBuffer(size.width, size.height, 4) ||
        4u * static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height) > spareBytes) {
      return pixels;
    }
    if (m_frame.GetPreview()->PrepareSurfaceBitmap(size.width, size.height, m_prepared, pixels.data, pixels.stride)) {
      pixels.width = size.width;
      pixels.height = size.height;
      m_preparedZoom = zoom;
    }
    return pixels;
  }

  void RefreshPreview(const texmill::PreviewPixels* prepared) override
  {
    const float zoom = m_frame.GetZoom();
    // A zoom command handled while the render ran has shown the old picture
    // at another zoom: the prepared pixels are of the old one.
    if (prepared != nullptr && prepared->filled && m_prepared.IsOk() && m_preparedZoom == zoom) {
      const wxBitmap bitmap = m_prepared;
      m_prepared = wxBitmap();
      ShowPreview(m_frame, bitmap, true);
      return;
    }
    m_prepared = wxBitmap();
    // Scaling, converting and showing a large picture take long enough to
    // make waiting events noticeably late: they get a turn before and
    // between the steps.
    texmill::GaugeProgress& progress = m_frame.GetGaugeProgress();
    progress.RunLoopIfDue();
    const wxBitmap bitmap = MakePreviewBitmap(m_frame.GetCurrentImage(), zoom);
    progress.RunLoopIfDue();
    // A zoom command handled meanwhile has shown the picture itself.
    if (m_frame.GetZoom() == zoom) {
      ShowPreview(m_frame, bitmap);
    }
  }

private:
  TexmillFrame& m_frame;
  // The bitmap whose pixels the render fills, with the zoom they are of.
  wxBitmap m_prepared;
  float m_preparedZoom = 0.0f;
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

void TexmillFrame::RenderSelectedNode(const wxString& mode)
{
  // A render starts from the event loop, which has just run: the first
  // pass of the render's own is due one interval later, not at once.
  if (!m_state.rendering) {
    GetGaugeProgress().RestartInterval();
  }
  // The job works on the window's own state, so the handlers that run
  // during its yields see the render guard set, and it sees what they change.
  FrameRenderView view(*this);
  texmill::RenderSelectedNode(mode, m_state, view);
  GetGaugeProgress().Flush();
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
    m_terrainView->ShowTerrain(m_state.lastTerrain);
  }
  m_terrainView->Show();
  m_terrainView->Raise();
}

void TexmillFrame::OnMapStatistics(wxCommandEvent&)
{
  ShowMapStatistics();
}

void TexmillFrame::RefreshPreview()
{
  ShowPreview(*this, MakePreviewBitmap(m_image, m_zoom));
}

void TexmillFrame::OnRenderButton(wxCommandEvent&)
{
  RenderSelectedNode(texmill::kModeDefault);
}

void TexmillFrame::OnRenderMenu(wxCommandEvent&)
{
  RenderSelectedNode(texmill::kModeDefault);
}

void TexmillFrame::OnRenderGrayscale(wxCommandEvent&)
{
  RenderSelectedNode(texmill::kModeGrayscale);
}

void TexmillFrame::OnRenderNormals(wxCommandEvent&)
{
  RenderSelectedNode(texmill::kModeNormals);
}

void TexmillFrame::OnContextRender(wxCommandEvent&)
{
  RenderSelectedNode(texmill::kModeDefault);
}

void TexmillFrame::OnZoomQuarter(wxCommandEvent&)
{
  m_zoom = 0.25f;
  RefreshPreview();
}

void TexmillFrame::OnZoomHalf(wxCommandEvent&)
{
  m_zoom = 0.5f;
  RefreshPreview();
}

void TexmillFrame::OnZoomOne(wxCommandEvent&)
{
  m_zoom = 1.0f;
  RefreshPreview();
}

void TexmillFrame::OnZoomDouble(wxCommandEvent&)
{
  m_zoom = 2.0f;
  RefreshPreview();
}
