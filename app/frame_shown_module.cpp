// What the preview shows: the caption over it, the mark in the tree, and
// the render button that names what a click does.

#include "app/texmill_frame.h"

#include "app/parameter_values.h"
#include "project/renderer_section.h"

#include <wx/button.h>
#include <wx/intl.h>

namespace
{

// "5 Select", "5 Select, pinned": the module's place and label.
wxString PreviewCaption(const texmill::ProjectTree& tree, texmill::TreeItem module, bool pinned)
{
  std::size_t index = 0;
  for (texmill::TreeItem m = tree.GetFirstChild(tree.GetParent(module)); m.IsOk() && m != module;
       m = tree.GetNextSibling(m)) {
    ++index;
  }
  const wxString caption = wxString::Format("%zu ", index) + tree.GetLabel(module);
  return pinned ? wxString::Format(_("%s, pinned"), caption) : caption;
}

} // namespace

wxColour TexmillFrame::ShownItemColour()
{
  return wxColour(208, 228, 255);
}

texmill::TreeItem TexmillFrame::PreviewTarget()
{
  if (m_pinned.IsOk()) {
    return m_pinned;
  }
  texmill::ProjectTree& tree = GetProject();
  const texmill::TreeItem selected = texmill::ModuleOf(tree, tree.GetSelection());
  if (selected.IsOk()) {
    return selected;
  }
  // Anything else selected renders every module: the last one shows.
  texmill::TreeItem last;
  const texmill::TreeItem modules = tree.GetChild(tree.GetRoot(), texmill::kModulesPosition);
  for (texmill::TreeItem m = tree.GetFirstChild(modules); m.IsOk(); m = tree.GetNextSibling(m)) {
    last = m;
  }
  return last;
}

void TexmillFrame::ShowPreviewOf(texmill::TreeItem module, bool pinned)
{
  wxTreeCtrl* tree = m_treePanel->GetTreeCtrl();
  // The pin's colour stays on a pinned item.
  if (m_shownModule.IsOk() && m_shownModule != m_pinned) {
    tree->SetItemBackgroundColour(texmill::TreeCtrlProject::ToId(m_shownModule), wxNullColour);
  }
  m_shownModule = module;
  if (!module.IsOk()) {
    m_previewPanel->SetCaption(wxString());
    return;
  }
  if (module != m_pinned) {
    tree->SetItemBackgroundColour(texmill::TreeCtrlProject::ToId(module), ShownItemColour());
  }
  m_previewPanel->SetCaption(PreviewCaption(GetProject(), module, pinned));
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
