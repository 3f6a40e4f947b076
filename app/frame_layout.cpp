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
  // The colours, the gradient bar, the entry row, the surface choice and
  // the render button never shrink below what they need: the tree's
  // splitter stops there.
  wxWindow* colourPane = m_splitTree->GetWindow2();
  colourPane->SetMinSize(wxSize(-1, colourPane->GetBestSize().y));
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

  // The colours with room for several more rows than they need, measured
  // from the bottom.
  m_sashPlan = {treeWidth + sash + parameterWidth, treeWidth, -(colourPane->GetBestSize().y + kColourRowsExtra)};
  RestoreWindowPlace();

  // Under a window manager the window gets its size later, in steps (the
  // manager's frame, the screen's work area), and the splitters meet sizes
  // in between that would squeeze a pane to nothing. The sashes are placed
  // again after every size the window gets until the user drags one.
  m_sashPlanPending = true;
  ApplySashPlan();
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    if (m_sashPlanPending) {
      // Once the sizer has given the panels their share.
      CallAfter([this] {
        if (m_sashPlanPending) {
          ApplySashPlan();
        }
      });
    }
  });
  for (wxSplitterWindow* splitter : {m_splitPreview, m_splitColumns, m_splitTree}) {
    // Only the user's drag sends this one.
    splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [this](wxSplitterEvent& event) {
      m_sashPlanPending = false;
      m_sashDragged = true;
      event.Skip();
    });
    // Kept as soon as a drag ends, so that a window that never closes
    // normally (killed, a crash) still comes back as the user left it.
    splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, [this](wxSplitterEvent& event) {
      event.Skip();
      if (m_sashDragged) {
        m_sashDragged = false;
        CallAfter([this] { SaveWindowPlace(); });
      }
    });
  }
}

void TexmillFrame::ApplySashPlan()
{
  wxSplitterWindow* splitters[] = {m_splitPreview, m_splitColumns, m_splitTree};
  for (int i = 0; i < 3; ++i) {
    wxSplitterWindow* splitter = splitters[i];
    const bool vertical = splitter->GetSplitMode() == wxSPLIT_VERTICAL;
    const int length = vertical ? splitter->GetClientSize().x : splitter->GetClientSize().y;
    if (length <= 0) {
      continue;
    }
    // Moved by someone else while its size stayed: the plan is over.
    if (length == m_sashPlanLength[i] && splitter->GetSashPosition() != m_sashPlanSet[i]) {
      m_sashPlanPending = false;
      return;
    }
    int position = m_sashPlan[i] < 0 ? length + m_sashPlan[i] : m_sashPlan[i];
    // The second pane keeps its least size, then the first its own.
    const wxSize secondMin = splitter->GetWindow2()->GetMinSize();
    const wxSize firstMin = splitter->GetWindow1()->GetMinSize();
    const int second = std::max(vertical ? secondMin.x : secondMin.y, splitter->GetMinimumPaneSize());
    const int first = std::max(vertical ? firstMin.x : firstMin.y, splitter->GetMinimumPaneSize());
    position = std::min(position, length - second - splitter->GetSashSize());
    position = std::max(position, first);
    if (splitter->GetSashPosition() != position) {
      splitter->SetSashPosition(position);
    }
    m_sashPlanLength[i] = length;
    m_sashPlanSet[i] = splitter->GetSashPosition();
  }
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
  for (int i = 0; i < 3; ++i) {
    if (sashes[i] > 0 && sashes[i] < 100000) {
      m_sashPlan[i] = static_cast<int>(sashes[i]);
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
