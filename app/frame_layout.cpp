// The window's size, place and splitters: fitted to the screen at first,
// then as the user left them, kept in the user's configuration.

#include "app/texmill_frame.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/splitter.h>

#include <algorithm>

namespace
{

const char* const kWindowGroup = "/Window";

/// The screen area the window may use: the display it is on, or the first.
wxRect ScreenArea(const wxWindow* window, const wxPoint& at = wxDefaultPosition)
{
  int index = at == wxDefaultPosition ? wxDisplay::GetFromWindow(window) : wxDisplay::GetFromPoint(at);
  if (index == wxNOT_FOUND) {
    index = 0;
  }
  return wxDisplay(static_cast<unsigned>(index)).GetClientArea();
}

} // namespace

void TexmillFrame::PlaceWindow()
{
  // The preview's area may get small; the panes' least sizes are the
  // splitters' business.
  m_previewPanel->GetPreviewArea()->SetMinSize(wxSize(texmill::kPreviewAreaMinSide, texmill::kPreviewAreaMinSide));
  const int treeWidth = std::max(m_splitTree->GetBestSize().x, kTreeColumnWidth);
  const int parameterWidth = std::max(m_parameterPanel->GetBestSize().x, kParameterColumnWidth);
  const int sash = m_splitPreview->GetSashSize();
  SetMinClientSize(wxSize(kWindowMinWidth, kWindowMinHeight));

  // At least kWindowWidth x kWindowHeight where the screen allows, and no
  // larger than the screen.
  const wxRect screen = ScreenArea(this);
  wxSize size(std::max(kWindowWidth, treeWidth + parameterWidth + 2 * sash + 560),
              std::max(kWindowHeight, 0));
  size.DecTo(screen.GetSize());
  SetSize(size);
  Centre();

  m_splitColumns->SetSashPosition(treeWidth);
  m_splitPreview->SetSashPosition(treeWidth + sash + parameterWidth);
  // The colours with room for several more rows than they need.
  m_splitTree->SetSashPosition(-(m_splitTree->GetWindow2()->GetBestSize().y + kColourRowsExtra));

  RestoreWindowPlace();
}

void TexmillFrame::RestoreWindowPlace()
{
  wxConfigBase* config = wxConfigBase::Get(false);
  if (config == nullptr || !config->HasGroup(kWindowGroup)) {
    return;
  }
  wxLogNull quiet;
  config->SetPath(kWindowGroup);
  wxRect rect(config->ReadLong("X", 0), config->ReadLong("Y", 0), config->ReadLong("Width", 0),
              config->ReadLong("Height", 0));
  const bool maximized = config->ReadBool("Maximized", false);
  const long sashes[] = {config->ReadLong("PreviewSash", 0), config->ReadLong("ColumnsSash", 0),
                         config->ReadLong("TreeSash", 0)};
  config->SetPath("/");

  // Only a place on a screen there is now, and no larger than that screen.
  if (rect.width > 0 && rect.height > 0 && wxDisplay::GetFromPoint(rect.GetTopLeft() + wxPoint(16, 16)) != wxNOT_FOUND) {
    const wxRect screen = ScreenArea(this, rect.GetTopLeft() + wxPoint(16, 16));
    wxSize size = rect.GetSize();
    size.DecTo(screen.GetSize());
    size.IncTo(GetMinSize());
    rect.SetSize(size);
    SetSize(rect);
  }
  wxSplitterWindow* splitters[] = {m_splitPreview, m_splitColumns, m_splitTree};
  for (int i = 0; i < 3; ++i) {
    if (sashes[i] > 0) {
      splitters[i]->SetSashPosition(static_cast<int>(sashes[i]));
    }
  }
  if (maximized) {
    Maximize();
  }
}

void TexmillFrame::SaveWindowPlace()
{
  wxConfigBase* config = wxConfigBase::Get(false);
  if (config == nullptr) {
    return;
  }
  // A configuration that cannot be written keeps nothing.
  wxLogNull quiet;
  config->SetPath(kWindowGroup);
  // A maximized window keeps the place it comes back to.
  if (!IsMaximized()) {
    const wxRect rect = GetRect();
    config->Write("X", static_cast<long>(rect.x));
    config->Write("Y", static_cast<long>(rect.y));
    config->Write("Width", static_cast<long>(rect.width));
    config->Write("Height", static_cast<long>(rect.height));
  }
  config->Write("Maximized", IsMaximized());
  config->Write("PreviewSash", static_cast<long>(m_splitPreview->GetSashPosition()));
  config->Write("ColumnsSash", static_cast<long>(m_splitColumns->GetSashPosition()));
  config->Write("TreeSash", static_cast<long>(m_splitTree->GetSashPosition()));
  config->SetPath("/");
  config->Flush();
}
