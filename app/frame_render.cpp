// The render driver, the preview and the frame's value readers.

#include "app/texmill_frame.h"

template <typename Read> auto TexmillFrame::RunReader(Read read) -> decltype(read())
{
  // The readers' failure mark may be collecting a whole pass; keep it, but
  // find out whether this one read failed.
  const bool failedBefore = m_readers->HasFailed();
  m_readers->ClearFailure();
  auto value = read();
  if (m_readers->HasFailed()) {
    m_renderFlag = false;
  } else if (failedBefore) {
    m_readers->MarkFailed();
  }
  return value;
}

double TexmillFrame::ParseDouble(const wxString& label)
{
  return RunReader([&] { return m_readers->ParseDouble(label); });
}

int TexmillFrame::ParseBoundedInt(const wxString& label, int lower, int upper)
{
  return RunReader([&] { return m_readers->ParseBoundedInt(label, lower, upper); });
}

int TexmillFrame::ParseQuality(const wxString& label)
{
  return RunReader([&] { return m_readers->ParseQuality(label); });
}

bool TexmillFrame::ParseBool(const wxString& label)
{
  return RunReader([&] { return m_readers->ParseBool(label); });
}

int TexmillFrame::ParseSourceModule(const wxString& label)
{
  return ParseSourceModule(label, static_cast<int>(m_moduleNames.GetCount()) - 1);
}

int TexmillFrame::ParseSourceModule(const wxString& label, int builtCount)
{
  return RunReader([&] { return m_readers->ParseSourceModule(label, m_moduleNames, builtCount); });
}

std::vector<double> TexmillFrame::ParseControlPoints(const wxString& label, int minCount)
{
  return RunReader([&] { return m_readers->ParseControlPoints(label, minCount); });
}

bool TexmillFrame::ParseProjectLabel(const wxString& label)
{
  texmill::ProjectLabel parsed;
  if (!RunReader([&] { return m_readers->ParseProjectLabel(label, parsed); })) {
    return false;
  }
  m_imageWidth = parsed.width;
  m_imageHeight = parsed.height;
  m_projectName = parsed.name;
  SetTitle(wxString("Texmill - ") + m_projectName);
  return true;
}

void TexmillFrame::RenderSelectedNode(const wxString& mode)
{
}

void TexmillFrame::RefreshPreview()
{
}

void TexmillFrame::OnRenderButton(wxCommandEvent& event)
{
  RenderSelectedNode("Default");
}

void TexmillFrame::OnRenderMenu(wxCommandEvent& event)
{
  RenderSelectedNode("Default");
}

void TexmillFrame::OnRenderGrayscale(wxCommandEvent& event)
{
  RenderSelectedNode("Grayscale");
}

void TexmillFrame::OnRenderNormals(wxCommandEvent& event)
{
  RenderSelectedNode("Normals");
}

void TexmillFrame::OnContextRender(wxCommandEvent& event)
{
  RenderSelectedNode("Default");
}

void TexmillFrame::OnZoomQuarter(wxCommandEvent& event)
{
}

void TexmillFrame::OnZoomHalf(wxCommandEvent& event)
{
}

void TexmillFrame::OnZoomOne(wxCommandEvent& event)
{
}

void TexmillFrame::OnZoomDouble(wxCommandEvent& event)
{
}
