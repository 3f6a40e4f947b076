// Auto Render: the menu item, the timers that follow edits, and the
// size warning's hold on it.

#include "app/texmill_frame.h"

#include "project/memory_tree.h"

#include <wx/msgdlg.h>

#include <cmath>

namespace
{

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

void TexmillFrame::ToggleAutoRender()
{
  // Choosing the item means the user knows about large renders; the
  // toolkit has already toggled the mark, which the timer reads.
  m_state.sizeWarning = false;
  m_state.warnedWidth = 0;
  m_state.warnedHeight = 0;
  // The user has the last word on Auto Render.
  m_state.autoRenderOffByWarning = false;
}

void TexmillFrame::RestoreAutoRenderIfQuick()
{
  if (!m_state.autoRenderOffByWarning || IsAutoRenderOn() || m_state.rendering) {
    return;
  }
  texmill::MemoryStatus quiet;
  const std::optional<texmill::ProjectLabel> label =
    texmill::ValueReaders(quiet).ParseProjectLabel(GetProject().GetLabel(GetProject().GetRoot()));
  if (!label || m_state.timeEstimate.IsSlow(texmill::MapCells(label->width, label->height, m_colourPanel->GetSurface()))) {
    return;
  }
  // Back to a size that renders quickly: Auto Render as it was, and the
  // next slow size warns again.
  m_state.autoRenderOffByWarning = false;
  m_state.sizeWarning = true;
  m_state.warnedWidth = 0;
  m_state.warnedHeight = 0;
  GetMenuBar()->Check(ID_MENUAUTORENDER, true);
}

bool TexmillFrame::ConfirmSlowRender()
{
  texmill::MemoryStatus quiet;
  const std::optional<texmill::ProjectLabel> label =
    texmill::ValueReaders(quiet).ParseProjectLabel(GetProject().GetLabel(GetProject().GetRoot()));
  if (!label) {
    // The render says what is wrong with the label.
    return true;
  }
  const double seconds =
    m_state.timeEstimate.ExpectedSeconds(texmill::MapCells(label->width, label->height, m_colourPanel->GetSurface()));
  if (!(seconds > kAskBeforeRenderSeconds)) {
    return true;
  }
  wxMessageDialog dialog(this,
                         wxString::Format(_("An image of %ux%u pixels will take %s to render. Render it anyway?"),
                                          label->width, label->height, Duration(seconds)),
                         _("Render"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
  dialog.SetYesNoLabels(_("&Render Anyway"), _("&Cancel"));
  if (dialog.ShowModal() != wxID_YES) {
    return false;
  }
  // Accepted: the size warning has been answered for this size, and Auto
  // Render stops as it would (it comes back once the size is quick again).
  m_state.sizeWarning = false;
  m_state.warnedWidth = label->width;
  m_state.warnedHeight = label->height;
  if (IsAutoRenderOn()) {
    m_state.autoRenderOffByWarning = true;
    GetMenuBar()->Check(ID_MENUAUTORENDER, false);
  }
  return true;
}

bool TexmillFrame::IsAutoRenderOn() const
{
  return GetMenuBar()->IsChecked(ID_MENUAUTORENDER);
}


void TexmillFrame::OnTimer(wxTimerEvent&)
{
  AutoRender();
}

void TexmillFrame::AutoRender()
{
  if (!IsAutoRenderOn() || !m_state.changed) {
    return;
  }
  m_state.changed = false;
  if (m_autoRenderHook) {
    m_autoRenderHook(texmill::RenderMode::Texture);
  } else {
    m_autoRendering = true;
    RenderSelectedNode(texmill::RenderMode::Texture);
    m_autoRendering = false;
  }
}

void TexmillFrame::ProjectChanged()
{
  m_state.changed = true;
  if (m_parameterPanel != nullptr) {
    m_parameterPanel->ShowSelection();
  }
  RestoreAutoRenderIfQuick();
  // The change timer serves the auto-render timer: stopped, neither runs.
  if (!IsAutoRenderOn() || !m_timer.IsRunning()) {
    return;
  }
  // An automatic render of the project as it was is no longer wanted; a
  // render the user asked for runs on.
  if (m_state.rendering && m_autoRendering) {
    CancelRender();
  }
  m_changeTimer.StartOnce(kChangeDelayMs);
}

void TexmillFrame::OnChangeTimer(wxTimerEvent&)
{
  if (m_state.rendering) {
    // The render being cancelled, or one the user asked for, ends first.
    m_changeTimer.StartOnce(kChangeDelayMs);
    return;
  }
  AutoRender();
}
