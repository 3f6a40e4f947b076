#include "app/panels/preview_panel.h"

#include "app/window_ids.h"

#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace texmill
{

namespace
{

// The toolkit sizes its image and bitmap buffers with int arithmetic: a
// picture of more bytes than an int holds would be cut short, not refused.
bool FitsPixelBuffer(int width, int height, int bytesPerPixel)
{
  return width > 0 && height > 0 &&
         static_cast<long long>(width) * height * bytesPerPixel <= static_cast<long long>(INT_MAX);
}

// The image scaled to the zoom factor, at the screen's depth; an invalid
// bitmap when there is nothing to show. The toolkit refuses to scale to or
// from an empty size, and the bitmap needs 4 bytes a pixel.
wxBitmap MakePreviewBitmap(const wxImage& image, float zoom)
{
  if (!image.IsOk()) {
    return wxBitmap();
  }
  const PreviewSize size = ScaledPreviewSize(image.GetWidth(), image.GetHeight(), zoom);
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

// The picture darkened to two fifths of its brightness, the reason in one line
// across its middle on a dark band; too long a reason is cut short with an
// ellipsis.
wxBitmap DimmedWithReason(const wxBitmap& bitmap, const wxString& reason)
{
  if (!bitmap.IsOk()) {
    return bitmap;
  }
  wxImage image = bitmap.ConvertToImage();
  if (!image.IsOk()) {
    return bitmap;
  }
  unsigned char* data = image.GetData();
  const std::size_t bytes = 3u * static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight());
  for (std::size_t i = 0; i < bytes; ++i) {
    data[i] = static_cast<unsigned char>(data[i] * 2 / 5);
  }
  if (image.HasAlpha()) {
    image.ClearAlpha();
  }
  wxBitmap dimmed(image, wxBITMAP_SCREEN_DEPTH);
  wxMemoryDC dc(dimmed);
  if (!dc.IsOk()) {
    return dimmed;
  }
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  const int margin = 6;
  const wxString line = wxControl::Ellipsize(reason, dc, wxELLIPSIZE_END, std::max(1, image.GetWidth() - 2 * margin));
  const wxSize text = dc.GetTextExtent(line);
  const int bandHeight = text.y + 2 * margin;
  const int bandTop = (image.GetHeight() - bandHeight) / 2;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(24, 24, 24)));
  dc.DrawRectangle(0, bandTop, image.GetWidth(), bandHeight);
  dc.SetTextForeground(*wxWHITE);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawText(line, std::max(margin, (image.GetWidth() - text.x) / 2), bandTop + margin);
  dc.SelectObject(wxNullBitmap);
  return dimmed;
}

} // namespace

PreviewPanel::PreviewPanel(wxWindow* parent, int gaugeRowHeight)
  : wxPanel(parent, ID_PREVIEWPANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ID_PREVIEWPANEL")
{
  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
  // One line, kept when empty, so that the picture does not jump when the
  // first caption comes.
  m_caption = new wxStaticText(this, wxID_ANY, " ", wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END, "ID_PREVIEWCAPTION");
  column->Add(m_caption, 0, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 4);
  m_area = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxHSCROLL | wxVSCROLL | wxBORDER_NONE, "ID_PREVIEWAREA");
  m_preview = new PreviewBitmap(m_area, ID_STATICBITMAP, wxDefaultSize, wxNO_BORDER | wxFULL_REPAINT_ON_RESIZE,
                                "ID_STATICBITMAP");
  m_preview->SetMinSize(wxSize(512, 512));
  m_preview->SetMaxSize(wxSize(512, 512));
  wxBoxSizer* previewSizer = new wxBoxSizer(wxVERTICAL);
  previewSizer->Add(m_preview, 0, 0, 0);
  m_area->SetSizer(previewSizer);
  // By the pixel, so that a zoom keeps the point under the pointer and a
  // drag follows the pointer exactly.
  m_area->SetScrollRate(1, 1);
  // The window opens with room for the first picture; the frame lowers
  // this once it has its size.
  m_area->SetMinSize(wxSize(512, 512));
  column->Add(m_area, 1, wxALL | wxEXPAND, 1);

  wxBoxSizer* gaugeRow = new wxBoxSizer(wxHORIZONTAL);
  m_gauge = new wxGauge(this, ID_GAUGE, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL, wxDefaultValidator,
                        "ID_GAUGE");
  gaugeRow->Add(m_gauge, 1, wxALL | wxALIGN_CENTER, 5);
  gaugeRow->Add(0, gaugeRowHeight);
  column->Add(gaugeRow, 0, wxEXPAND, 0);
  SetSizer(column);
  // Nobody handles its erase event: see the frame.
  SetBackgroundStyle(wxBG_STYLE_SYSTEM);

  m_area->Bind(wxEVT_SIZE, &PreviewPanel::OnAreaSize, this);
  // Gone with a drag unfinished: the capture goes first.
  Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == this) {
      EndPan();
    }
    event.Skip();
  });
  for (wxWindow* window : {static_cast<wxWindow*>(m_area), static_cast<wxWindow*>(m_preview)}) {
    window->Bind(wxEVT_MOUSEWHEEL, &PreviewPanel::OnAreaMouse, this);
    window->Bind(wxEVT_LEFT_DOWN, &PreviewPanel::OnAreaMouse, this);
    window->Bind(wxEVT_LEFT_UP, &PreviewPanel::OnAreaMouse, this);
    window->Bind(wxEVT_MOTION, &PreviewPanel::OnAreaMouse, this);
    window->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_panning = false; });
  }

  m_progress.reset(new GaugeProgress(m_gauge));
  m_gaugeLoop.reset(new GaugeLoop(*m_progress));
}

void PreviewPanel::TakePicture(PictureBuffer&& picture)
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
  m_image = image;
}

void PreviewPanel::SetCaption(const wxString& caption)
{
  if (GetCaption() != caption) {
    m_caption->SetLabelText(caption.empty() ? wxString(" ") : caption);
  }
}

wxString PreviewPanel::GetCaption() const
{
  const wxString label = m_caption->GetLabelText();
  return label == " " ? wxString() : label;
}

void PreviewPanel::SetZoom(float zoom)
{
  m_fitting = false;
  m_zoom = zoom;
  RefreshPreview();
}

float PreviewPanel::FitZoom(int width, int height) const
{
  // The whole area, scroll bars included: a fitted picture needs none, and
  // their going would not resize the area again.
  const wxSize area = m_area->GetSize();
  if (width <= 0 || height <= 0 || area.x <= 0 || area.y <= 0) {
    return m_zoom;
  }
  const float zoom = std::min(static_cast<float>(area.x) / static_cast<float>(width),
                              static_cast<float>(area.y) / static_cast<float>(height));
  // At least a pixel each way.
  return std::max(zoom, 1.0f / static_cast<float>(std::min(width, height)));
}

void PreviewPanel::SetZoomToFit()
{
  m_fitting = true;
  if (m_image.IsOk()) {
    m_zoom = FitZoom(m_image.GetWidth(), m_image.GetHeight());
  }
  RefreshPreview();
}

void PreviewPanel::OnAreaSize(wxSizeEvent& event)
{
  event.Skip();
  if (!m_fitting || m_fitPending) {
    return;
  }
  m_fitPending = true;
  CallAfter([this] {
    m_fitPending = false;
    if (m_fitting && m_image.IsOk()) {
      const float zoom = FitZoom(m_image.GetWidth(), m_image.GetHeight());
      if (zoom != m_zoom) {
        m_zoom = zoom;
        RefreshPreview();
      }
    }
  });
}

void PreviewPanel::OnAreaMouse(wxMouseEvent& event)
{
  wxWindow* window = static_cast<wxWindow*>(event.GetEventObject());
  const wxPoint inArea = m_area->ScreenToClient(window->ClientToScreen(event.GetPosition()));
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_MOUSEWHEEL) {
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
      event.Skip();
      return;
    }
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    int notches = event.GetWheelRotation() / delta;
    if (notches == 0 && event.GetWheelRotation() != 0) {
      notches = event.GetWheelRotation() > 0 ? 1 : -1;
    }
    ZoomAbout(inArea, notches);
    return;
  }
  if (type == wxEVT_LEFT_DOWN) {
    m_panning = true;
    // On the screen: the picture moves under the pointer as it pans, so
    // the events' own positions are of a window that has moved since.
    m_panFrom = wxGetMousePosition();
    m_panView = m_area->GetViewStart();
    if (!window->HasCapture()) {
      window->CaptureMouse();
    }
    return;
  }
  if (type == wxEVT_MOTION && m_panning && event.LeftIsDown()) {
    const wxPoint moved = wxGetMousePosition() - m_panFrom;
    const wxPoint view = m_panView - moved;
    m_area->Scroll(std::max(0, view.x), std::max(0, view.y));
    return;
  }
  if (type == wxEVT_LEFT_UP) {
    EndPan();
    return;
  }
  event.Skip();
}

void PreviewPanel::EndPan()
{
  m_panning = false;
  for (wxWindow* window : {static_cast<wxWindow*>(m_area), static_cast<wxWindow*>(m_preview)}) {
    if (window->HasCapture()) {
      window->ReleaseMouse();
    }
  }
}

void PreviewPanel::ZoomAbout(const wxPoint& point, int notches)
{
  if (notches == 0 || !m_image.IsOk()) {
    return;
  }
  // On the half powers of two exactly (1:2, 1:1, 2:1 as the menu's), from
  // wherever it starts.
  double steps = 2.0 * std::log2(static_cast<double>(m_zoom)) + notches;
  if (std::fabs(steps - std::round(steps)) < 1e-3) {
    steps = std::round(steps);
  }
  const float zoom = std::clamp(static_cast<float>(std::exp2(steps / 2.0)), kWheelZoomMin, kWheelZoomMax);
  if (zoom == m_zoom && !m_fitting) {
    return;
  }
  // The picture's point under the pointer, in the picture's own pixels.
  const wxPoint view = m_area->GetViewStart();
  const double x = (view.x + point.x) / static_cast<double>(m_zoom);
  const double y = (view.y + point.y) / static_cast<double>(m_zoom);
  SetZoom(zoom);
  m_area->Scroll(std::max(0, static_cast<int>(std::lround(x * zoom)) - point.x),
                 std::max(0, static_cast<int>(std::lround(y * zoom)) - point.y));
}

void PreviewPanel::RefreshPreview()
{
  const wxBitmap bitmap = MakePreviewBitmap(m_image, m_zoom);
  ShowBitmap(m_stopReason.empty() ? bitmap : DimmedWithReason(bitmap, m_stopReason));
}

void PreviewPanel::SetStopReason(const wxString& reason)
{
  if (reason == m_stopReason) {
    return;
  }
  m_stopReason = reason;
  RefreshPreview();
}

void PreviewPanel::ShowBitmap(const wxBitmap& bitmap, bool prepared)
{
  const wxSize shown = bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0);
  m_shown = bitmap;
  // Same size as shown: the layout stands, only the picture changes. The
  // relayout costs several round trips to the display server.
  const auto setBitmap = [&] {
    if (prepared) {
      m_preview->ShowSurfaceBitmap(m_shown);
    } else {
      m_preview->SetBitmap(m_shown);
    }
  };
  if (m_preview->IsShown() && m_preview->GetMinSize() == shown && m_preview->GetMaxSize() == shown) {
    setBitmap();
    return;
  }
  m_preview->Hide();
  m_preview->SetMaxSize(shown);
  m_preview->SetMinSize(shown);
  setBitmap();
  m_preview->Show();

  // The window keeps its size; the scrolled area shows what fits and
  // scrolls to the rest.
  m_area->FitInside();
  m_area->Layout();
}

PreviewPixels PreviewPanel::PreparePreview(int width, int height, std::uint64_t spareBytes)
{
  PreviewPixels pixels;
  m_prepared = wxBitmap();
  if (m_fitting) {
    m_zoom = FitZoom(width, height);
  }
  const PreviewSize size = ScaledPreviewSize(width, height, m_zoom);
  // Made beside the picture step's images, the preview must fit beside
  // them too; otherwise it is made afterwards from the picture, as ever.
  if (!FitsPixelBuffer(size.width, size.height, 4) ||
      4u * static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height) > spareBytes) {
    return pixels;
  }
  if (m_preview->PrepareSurfaceBitmap(size.width, size.height, m_prepared, pixels.data, pixels.stride)) {
    pixels.width = size.width;
    pixels.height = size.height;
    m_preparedZoom = m_zoom;
  }
  return pixels;
}

void PreviewPanel::ShowRenderedPreview(const PreviewPixels* prepared)
{
  // The picture is current again.
  m_stopReason.clear();
  const float zoom = m_zoom;
  // A zoom command handled while the render ran has shown the old picture
  // at another zoom: the prepared pixels are of the old one.
  if (prepared != nullptr && prepared->filled && m_prepared.IsOk() && m_preparedZoom == zoom) {
    const wxBitmap bitmap = m_prepared;
    m_prepared = wxBitmap();
    ShowBitmap(bitmap, true);
    return;
  }
  m_prepared = wxBitmap();
  // Scaling, converting and showing a large picture take long enough to
  // make waiting events noticeably late: they get a turn before and
  // between the steps.
  m_progress->RunLoopIfDue();
  const wxBitmap bitmap = MakePreviewBitmap(m_image, zoom);
  m_progress->RunLoopIfDue();
  // A zoom command handled meanwhile has shown the picture itself.
  if (m_zoom == zoom) {
    ShowBitmap(bitmap);
  }
}

} // namespace texmill
