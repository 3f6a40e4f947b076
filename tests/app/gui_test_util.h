// gui_test_util.h: helpers for tests that drive the main window under Xvfb.
//
// - WaitFor runs the event loop until a condition holds or a time limit
//   passes; use it after every posted event instead of a lone wxYield.
// - TexmillFrameTest creates a fresh main window per test, shows it and
//   destroys it at the end. The auto-render timer is stopped so that no
//   render starts in the middle of a test: send OnTimer's event yourself,
//   or restart the timer.
// - ExpectMessageBox answers a wxMessageBox inside wxTEST_DIALOG and keeps
//   what it showed.

#ifndef TEXMILL_TESTS_APP_GUI_TEST_UTIL_H
#define TEXMILL_TESTS_APP_GUI_TEST_UTIL_H

#include "app/texmill_frame.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <memory>

namespace texmill_test
{

/// Runs the event loop, with short sleeps, until done() is true or timeoutMs
/// have passed. Returns done()'s last value.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return done();
    }
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
}

/// Runs the event loop for a while, for checks that something does NOT
/// happen.
inline void PumpEvents(int ms)
{
  WaitFor([] { return false; }, ms);
}

/// Gives the window the keyboard focus for keys pressed through the display
/// server: with no window manager, as under Xvfb, they go to the window
/// under the pointer, so the pointer is put over it first.
inline bool FocusForKeys(wxWindow* window)
{
  const wxRect rect = window->GetScreenRect();
  const wxPoint centre(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
  wxUIActionSimulator sim;
  sim.MouseMove(centre);
  window->SetFocus();
  return WaitFor([window, centre] { return wxWindow::FindFocus() == window && wxGetMousePosition() == centre; });
}

/// Sends a menu command to the frame as the menu bar or the context menu
/// would. Returns whether a handler took it.
inline bool SendMenuCommand(wxWindow* frame, long id)
{
  wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, static_cast<int>(id));
  event.SetEventObject(frame);
  return frame->ProcessWindowEvent(event);
}

/// The window's render button, found by its window name.
inline wxButton* RenderButton(wxWindow* frame)
{
  return wxDynamicCast(wxWindow::FindWindowByName("ID_BUTTONRENDER", frame), wxButton);
}

/// The View menu's Auto Render item.
inline wxMenuItem* AutoRenderItem(wxFrame* frame)
{
  return frame->GetMenuBar()->FindItem(ID_MENUAUTORENDER);
}

/// Makes the user's first selection, which asks for the first automatic
/// render, and forgets the change it made, so that a test sees only its own.
inline void TakeFirstSelection(TexmillFrame* frame)
{
  wxTreeCtrl* tree = frame->GetTreePanel().GetTreeCtrl();
  if (frame->GetTreePanel().IsFirstSelection()) {
    wxTreeItemIdValue cookie;
    tree->SelectItem(tree->GetFirstChild(tree->GetRootItem(), cookie));
  }
  frame->GetRenderController().SetChanged(false);
}

/// The first item, in display order, whose label is exactly label.
inline wxTreeItemId FindTreeItem(wxTreeCtrl* tree, const wxString& label, wxTreeItemId from = wxTreeItemId())
{
  if (!from.IsOk()) {
    from = tree->GetRootItem();
  }
  if (!from.IsOk()) {
    return wxTreeItemId();
  }
  if (tree->GetItemText(from) == label) {
    return from;
  }
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree->GetFirstChild(from, cookie); child.IsOk(); child = tree->GetNextChild(from, cookie)) {
    const wxTreeItemId found = FindTreeItem(tree, label, child);
    if (found.IsOk()) {
      return found;
    }
  }
  return wxTreeItemId();
}

/// What a message box showed.
struct MessageBoxSeen
{
  bool shown = false;
  wxString message;
  wxString caption;
  long style = 0;
};

/// Expects a wxMessageBox (a wxMessageDialog), answers it with answer and
/// records what it showed in *seen.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox>
{
public:
  explicit ExpectMessageBox(std::shared_ptr<MessageBoxSeen> seen, int answer = wxID_OK)
    : m_seen(std::move(seen)), m_answer(answer)
  {
  }

protected:
  int OnInvoked(wxMessageDialog* dialog) const override
  {
    m_seen->shown = true;
    m_seen->message = dialog->GetMessage();
    m_seen->caption = dialog->GetCaption();
    m_seen->style = dialog->GetMessageDialogStyle();
    return m_answer;
  }

private:
  std::shared_ptr<MessageBoxSeen> m_seen;
  int m_answer;
};

/// A fresh main window per test.
class TexmillFrameTest : public ::testing::Test
{
protected:
  /// Override to build the window with decimal-comma defaults.
  virtual bool DecimalComma() const { return false; }

  void SetUp() override
  {
    frame = new TexmillFrame(nullptr, wxID_ANY, DecimalComma());
    frame->GetRenderController().GetAutoRenderTimer().Stop();
    // Renders are not timed: whether one is asked about depends on its
    // size alone, however busy the machine running the tests.
    frame->GetRenderController().SetTimeEstimate(texmill::RenderTimeEstimate());
    frame->Show();
    ASSERT_TRUE(WaitFor([this] { return frame->IsShownOnScreen(); }));
  }

  void TearDown() override
  {
    if (frame) {
      frame->Destroy();
    }
    EXPECT_TRUE(WaitFor([this] { return !frame; })) << "the window was not destroyed";
  }

  wxTreeCtrl* Tree() const { return frame->GetTreePanel().GetTreeCtrl(); }
  wxTreeItemId Item(const wxString& label) const { return FindTreeItem(frame->GetTreePanel().GetTreeCtrl(), label); }

  /// Null once the window is destroyed.
  wxWeakRef<TexmillFrame> frame;
};

} // namespace texmill_test

#endif
