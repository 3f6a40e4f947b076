#include "app/view3d/terrain_view_window.h"

#include "app/view3d/terrain_renderer.h"

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/glcanvas.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>

namespace texmill
{

namespace
{

// Where the camera starts, by surface: a plane seen from well above, the
// round shapes from just above their equator.
double HomePitch(RenderSurface surface)
{
  return surface == RenderSurface::Plane ? 45.0 : 20.0;
}

// The toolkit asserts where an X server has no GLX at all, when all it has
// to say is that there is no OpenGL: its checks are quieted while the
// canvas is made, and each failure is read from what the calls return.
class QuietToolkitChecks
{
public:
  QuietToolkitChecks() : m_previous(wxSetAssertHandler(nullptr)) {}
  ~QuietToolkitChecks() { wxSetAssertHandler(m_previous); }
  QuietToolkitChecks(const QuietToolkitChecks&) = delete;
  QuietToolkitChecks& operator=(const QuietToolkitChecks&) = delete;

private:
  wxAssertHandler_t m_previous;
};

wxString Unavailable(const wxString& reason)
{
  return _("3D view unavailable: ") + reason;
}

} // namespace

/// The OpenGL canvas: owns the context and the renderer, turns mouse and
/// keys into camera moves.
class TerrainCanvas : public wxGLCanvas
{
public:
  TerrainCanvas(TerrainViewWindow* owner, wxWindow* parent, const wxGLAttributes& attributes)
    : wxGLCanvas(parent, attributes, wxID_ANY, wxDefaultPosition, wxSize(640, 480), wxWANTS_CHARS),
      m_owner(owner)
  {
    // Every pixel is drawn by OpenGL: no background erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxGLContextAttrs context;
    context.PlatformDefaults().CoreProfile().OGLVersion(3, 3).EndList();
    m_context = std::make_unique<wxGLContext>(this, nullptr, &context);
    Bind(wxEVT_PAINT, &TerrainCanvas::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
      Refresh(false);
      event.Skip();
    });
    Bind(wxEVT_LEFT_DOWN, &TerrainCanvas::OnButtonDown, this);
    Bind(wxEVT_RIGHT_DOWN, &TerrainCanvas::OnButtonDown, this);
    Bind(wxEVT_MIDDLE_DOWN, &TerrainCanvas::OnButtonDown, this);
    Bind(wxEVT_LEFT_UP, &TerrainCanvas::OnButtonUp, this);
    Bind(wxEVT_RIGHT_UP, &TerrainCanvas::OnButtonUp, this);
    Bind(wxEVT_MIDDLE_UP, &TerrainCanvas::OnButtonUp, this);
    Bind(wxEVT_MOTION, &TerrainCanvas::OnMotion, this);
    Bind(wxEVT_MOUSEWHEEL, &TerrainCanvas::OnWheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragging = Drag::None; });
    Bind(wxEVT_KEY_DOWN, &TerrainCanvas::OnKeyDown, this);
  }

  ~TerrainCanvas() override
  {
    // The buffers go with the context; freed first where it can be made
    // current, so a driver that shares them does not keep them.
    if (m_renderer.IsReady() && IsShownOnScreen() && m_context->SetCurrent(*this)) {
      m_renderer.Release();
    }
  }

  bool IsContextOk() const { return m_context->IsOK(); }

  /// Makes the context current and the renderer ready; false (with the
  /// reason) when OpenGL cannot draw here.
  bool Prepare(std::string& error)
  {
    if (!m_failure.empty()) {
      error = m_failure;
      return false;
    }
    if (!IsShownOnScreen() || !m_context->SetCurrent(*this)) {
      error.clear();
      return false;
    }
    if (!m_renderer.IsReady() && !m_renderer.Initialise(m_failure)) {
      error = m_failure;
      return false;
    }
    return true;
  }

  TerrainRenderer& GetRenderer() { return m_renderer; }

  wxSize PixelSize() const { return GetClientSize() * GetContentScaleFactor(); }

private:
  enum class Drag
  {
    None,
    Orbit,
    Pan
  };

  void OnPaint(wxPaintEvent&)
  {
    wxPaintDC dc(this);
    const wxSize size = PixelSize();
    m_owner->Draw(size.x, size.y);
  }

  void OnButtonDown(wxMouseEvent& event)
  {
    SetFocus();
    m_dragging = event.LeftDown() ? Drag::Orbit : Drag::Pan;
    m_last = event.GetPosition();
    if (!HasCapture()) {
      CaptureMouse();
    }
  }

  void OnButtonUp(wxMouseEvent&)
  {
    m_dragging = Drag::None;
    if (HasCapture()) {
      ReleaseMouse();
    }
  }

  void OnMotion(wxMouseEvent& event)
  {
    if (m_dragging == Drag::None || !event.Dragging()) {
      return;
    }
    const wxPoint now = event.GetPosition();
    const wxPoint moved = now - m_last;
    m_last = now;
    if (m_dragging == Drag::Orbit) {
      m_owner->m_camera.Orbit(moved.x, moved.y);
    } else {
      m_owner->m_camera.Pan(moved.x, moved.y, GetClientSize().y);
    }
    m_owner->CameraMoved();
  }

  void OnWheel(wxMouseEvent& event)
  {
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    m_owner->m_camera.Zoom(static_cast<double>(event.GetWheelRotation()) / delta);
    m_owner->CameraMoved();
  }

  void OnKeyDown(wxKeyEvent& event)
  {
    if (event.GetKeyCode() == WXK_HOME || event.GetKeyCode() == WXK_NUMPAD_HOME) {
      m_owner->ResetCamera();
      return;
    }
    event.Skip();
  }

  TerrainViewWindow* m_owner;
  std::unique_ptr<wxGLContext> m_context;
  TerrainRenderer m_renderer;
  std::string m_failure;
  Drag m_dragging = Drag::None;
  wxPoint m_last;
};

TerrainViewWindow::TerrainViewWindow(wxWindow* parent)
  : wxFrame(parent, wxID_ANY, _("3D View"), wxDefaultPosition, wxDefaultSize,
            wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, "ID_TERRAINVIEW")
{
  wxPanel* panel = new wxPanel(this);
  wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);

  wxBoxSizer* controls = new wxBoxSizer(wxHORIZONTAL);
  controls->Add(new wxStaticText(panel, wxID_ANY, _("Height &exaggeration:")), 0, wxALIGN_CENTER_VERTICAL);
  m_exaggeration = new wxSlider(panel, wxID_ANY, kExaggerationTenthsDefault, 0, kExaggerationTenthsMax,
                                wxDefaultPosition, wxSize(200, -1));
  controls->Add(m_exaggeration, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
  m_exaggerationText = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(48, -1));
  controls->Add(m_exaggerationText, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
  m_wireframe = new wxCheckBox(panel, wxID_ANY, _("&Wireframe"));
  controls->Add(m_wireframe, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 16);
  column->Add(controls, 0, wxALL | wxEXPAND, 8);
  m_info = new wxStaticText(panel, wxID_ANY, wxEmptyString);
  column->Add(m_info, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 8);

  QuietToolkitChecks quiet;
  wxGLAttributes attributes;
  attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
  if (!wxGLCanvas::IsDisplaySupported(attributes)) {
    m_unavailable = new wxStaticText(panel, wxID_ANY, Unavailable(_("this display offers no OpenGL.")));
    column->Add(m_unavailable, 1, wxALL | wxEXPAND, 8);
  } else {
    m_canvas = new TerrainCanvas(this, panel, attributes);
    column->Add(m_canvas, 1, wxEXPAND);
    if (!m_canvas->IsContextOk()) {
      m_canvas->Destroy();
      m_canvas = nullptr;
      m_unavailable = new wxStaticText(panel, wxID_ANY, Unavailable(_("no OpenGL 3.3 context could be made.")));
      column->Add(m_unavailable, 1, wxALL | wxEXPAND, 8);
    }
  }
  panel->SetSizer(column);
  wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(panel, 1, wxEXPAND);
  SetSizer(outer);
  outer->SetSizeHints(this);

  m_wireframe->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    if (m_canvas != nullptr) {
      m_canvas->Refresh(false);
    }
  });
  m_exaggeration->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnExaggeration(); });
  m_settle.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CameraSettled(); });
  UpdateExaggerationText();
  ShowTerrain(nullptr);
}

TerrainViewWindow::~TerrainViewWindow() = default;

wxString TerrainViewWindow::GetUnavailableText() const
{
  return m_unavailable != nullptr ? m_unavailable->GetLabel() : wxString();
}

wxString TerrainViewWindow::GetInfoText() const
{
  return m_info->GetLabel();
}

wxWindow* TerrainViewWindow::GetCanvas() const
{
  return m_canvas;
}

void TerrainViewWindow::ShowUnavailable(const wxString& reason)
{
  if (m_canvas == nullptr) {
    return;
  }
  wxWindow* panel = m_canvas->GetParent();
  wxSizer* column = panel->GetSizer();
  m_unavailable = new wxStaticText(panel, wxID_ANY, Unavailable(reason));
  column->Replace(m_canvas, m_unavailable);
  column->GetItem(m_unavailable)->SetFlag(wxALL | wxEXPAND);
  column->GetItem(m_unavailable)->SetBorder(8);
  // Not from inside its own paint handler.
  wxWindow* canvas = m_canvas;
  m_canvas = nullptr;
  canvas->Hide();
  CallAfter([canvas] { canvas->Destroy(); });
  panel->Layout();
}

void TerrainViewWindow::ShowTerrain(std::shared_ptr<const TerrainMap> terrain)
{
  if (terrain && terrain == m_terrain) {
    return;
  }
  const bool sameSurface = terrain && m_terrain && terrain->surface == m_terrain->surface;
  m_terrain = std::move(terrain);
  if (!m_terrain) {
    m_info->SetLabel(_("Nothing to show yet: render a picture to see it in 3D here."));
  } else {
    m_info->SetLabel(_("Drag to turn, right or middle drag to move, wheel to zoom, Home to reset."));
  }
  FrameTerrain(!sameSurface);
  m_uploadPending = true;
  UploadMesh();
}

void TerrainViewWindow::FrameTerrain(bool moveCamera)
{
  if (!m_terrain) {
    return;
  }
  const wxSize size = m_canvas != nullptr ? m_canvas->GetClientSize() : wxSize(4, 3);
  const double aspect = size.y > 0 ? static_cast<double>(size.x) / size.y : 1.0;
  const TerrainBounds bounds = TerrainBoundsOf(*m_terrain, GetExaggeration());
  if (moveCamera) {
    m_camera.Frame(bounds, HomePitch(m_terrain->surface), aspect);
  } else {
    m_camera.SetHome(bounds, HomePitch(m_terrain->surface), aspect);
  }
}

void TerrainViewWindow::UploadMesh()
{
  if (m_canvas == nullptr || !m_uploadPending) {
    return;
  }
  std::string error;
  if (!m_canvas->Prepare(error)) {
    if (!error.empty()) {
      ShowUnavailable(_("the OpenGL driver failed: ") + wxString::FromUTF8(error));
    }
    // Otherwise the canvas is not on screen yet: its first frame uploads.
    return;
  }
  m_uploadPending = false;
  TerrainRenderer& renderer = m_canvas->GetRenderer();
  if (!m_terrain) {
    renderer.ClearMesh();
  } else {
    renderer.Upload(*m_terrain);
    ++m_uploads;
  }
  m_canvas->Refresh(false);
}

void TerrainViewWindow::Draw(int width, int height)
{
  if (m_canvas == nullptr) {
    return;
  }
  std::string error;
  if (!m_canvas->Prepare(error)) {
    if (!error.empty()) {
      ShowUnavailable(_("the OpenGL driver failed: ") + wxString::FromUTF8(error));
    }
    return;
  }
  UploadMesh();
  m_canvas->GetRenderer().Draw(m_camera, width, height, IsWireframe(), GetExaggeration(), GetLevelStride(height, m_moving));
  ++m_frames;
  m_canvas->SwapBuffers();
}

void TerrainViewWindow::CameraMoved()
{
  m_moving = true;
  m_settle.StartOnce(kSettleMs);
  if (m_canvas != nullptr) {
    m_canvas->Refresh(false);
  }
}

void TerrainViewWindow::CameraSettled()
{
  m_settle.Stop();
  m_moving = false;
  if (m_canvas != nullptr) {
    m_canvas->Refresh(false);
  }
}

int TerrainViewWindow::GetLevelStride(int viewportHeight, bool moving) const
{
  if (!m_terrain) {
    return 1;
  }
  // Quads smaller than a pixel or two add nothing to see but their cost,
  // which on a software renderer is per triangle; while the camera moves
  // larger ones keep the frames coming.
  const double exaggeration = GetExaggeration();
  const double quad = TerrainGridSpacing(*m_terrain, exaggeration) *
                      m_camera.PixelsPerUnitNearest(TerrainBoundsOf(*m_terrain, exaggeration), viewportHeight);
  const double most = moving ? kMovingQuadPixels : kRestingQuadPixels;
  int stride = 1;
  while (stride < 1024 && quad * stride * 2 <= most) {
    stride *= 2;
  }
  return stride;
}

int TerrainViewWindow::GetDrawnTriangles() const
{
  return m_canvas != nullptr ? m_canvas->GetRenderer().GetDrawnTriangles() : 0;
}

wxImage TerrainViewWindow::CaptureFrame(bool moving)
{
  if (m_canvas == nullptr) {
    return wxImage();
  }
  std::string error;
  if (!m_canvas->Prepare(error)) {
    return wxImage();
  }
  UploadMesh();
  const wxSize size = m_canvas->PixelSize();
  TerrainRenderer& renderer = m_canvas->GetRenderer();
  renderer.Draw(m_camera, size.x, size.y, IsWireframe(), GetExaggeration(), GetLevelStride(size.y, moving));
  ++m_frames;
  std::vector<std::uint8_t> pixels = renderer.ReadPixels(size.x, size.y);
  if (pixels.empty()) {
    return wxImage();
  }
  wxImage image(size.x, size.y, false);
  std::copy(pixels.begin(), pixels.end(), image.GetData());
  m_canvas->SwapBuffers();
  return image;
}

std::vector<TerrainVertex> TerrainViewWindow::CaptureVertices()
{
  std::string error;
  if (m_canvas == nullptr || !m_canvas->Prepare(error)) {
    return {};
  }
  UploadMesh();
  return m_canvas->GetRenderer().CaptureVertices(GetExaggeration());
}

bool TerrainViewWindow::DrawFrameNow()
{
  if (m_canvas == nullptr) {
    return false;
  }
  const wxSize size = m_canvas->PixelSize();
  Draw(size.x, size.y);
  if (m_canvas == nullptr) {
    return false;
  }
  m_canvas->GetRenderer().Finish();
  return true;
}

bool TerrainViewWindow::FinishOpenGL()
{
  std::string error;
  if (m_canvas == nullptr || !m_canvas->Prepare(error)) {
    return false;
  }
  m_canvas->GetRenderer().Finish();
  return true;
}

void TerrainViewWindow::ResetCamera()
{
  FrameTerrain(true);
  if (m_canvas != nullptr) {
    m_canvas->Refresh(false);
  }
}

bool TerrainViewWindow::IsWireframe() const
{
  return m_wireframe->GetValue();
}

void TerrainViewWindow::SetWireframe(bool wireframe)
{
  m_wireframe->SetValue(wireframe);
  if (m_canvas != nullptr) {
    m_canvas->Refresh(false);
  }
}

double TerrainViewWindow::GetExaggeration() const
{
  return m_exaggeration->GetValue() / 10.0;
}

void TerrainViewWindow::SetExaggeration(double exaggeration)
{
  m_exaggeration->SetValue(static_cast<int>(exaggeration * 10.0 + 0.5));
  OnExaggeration();
}

void TerrainViewWindow::OnExaggeration()
{
  UpdateExaggerationText();
  if (!m_terrain) {
    return;
  }
  // The relief is raised in the vertex shader: nothing to upload again.
  FrameTerrain(false);
  // While the slider moves, frames come as quickly as while the camera does.
  CameraMoved();
}

void TerrainViewWindow::UpdateExaggerationText()
{
  m_exaggerationText->SetLabel(wxString::Format("%.1f", GetExaggeration()));
}

} // namespace texmill
