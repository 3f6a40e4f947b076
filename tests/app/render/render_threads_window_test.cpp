// The window's renders on worker threads: same pictures and files on one
// thread or all, Escape cancelling wherever the focus is, closing and
// deleting during a render.

#include "tests/app/render/render_test_util.h"

#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/module_types.h"
#include "project/settings_file.h"
#include "render/colour_list.h"

#include <wx/choicdlg.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using texmill_test::Click;
using texmill_test::WaitFor;

namespace
{

std::string TempPath(const char* name)
{
  return ::testing::TempDir() + name + std::to_string(::getpid());
}

std::vector<char> Bytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> Pixels(const wxImage& image)
{
  if (!image.IsOk()) {
    return {};
  }
  const std::size_t n = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight();
  std::vector<unsigned char> bytes(image.GetData(), image.GetData() + n * 3);
  if (image.HasAlpha()) {
    bytes.insert(bytes.end(), image.GetAlpha(), image.GetAlpha() + n);
  }
  return bytes;
}

/// Picks a module type in the add-module dialog.
class ChooseType : public wxExpectModalBase<wxSingleChoiceDialog, ChooseType>
{
public:
  explicit ChooseType(const wxString& name) : m_name(name) {}

protected:
  int OnInvoked(wxSingleChoiceDialog* dialog) const override
  {
    for (std::size_t i = 0; i < texmill::ModuleTypeCount(); ++i) {
      if (texmill::GetModuleType(i).name == m_name) {
        dialog->SetSelection(static_cast<int>(i));
      }
    }
    return wxID_OK;
  }

private:
  wxString m_name;
};

} // namespace

class WindowThreads : public texmill_test::LocaleFrameTest
{
protected:
  void ExpectReady(const char* what)
  {
    EXPECT_FALSE(frame->GetRenderController().IsRendering()) << what;
    EXPECT_TRUE(texmill_test::RenderButton(frame)->IsEnabled()) << what;
  }
};

TEST_F(WindowThreads, OneThreadAndAllThreadsGiveTheSamePicturesAndFiles)
{
  SetRootLabel("Project Threads 120x70");
  const std::string file = TempPath("window-threads");
  frame->GetRenderController().SetOutputFile(texmill::RenderMode::Terrain, file);
  frame->GetRenderController().SetOutputFile(texmill::RenderMode::Raw, file);
  for (int surface : {0, 1, 2}) {
    frame->GetColourPanel().GetSurfaceRadioBox()->SetSelection(surface);
    for (texmill::RenderMode mode : std::initializer_list<texmill::RenderMode>{texmill::RenderMode::Texture, texmill::RenderMode::Normals, texmill::RenderMode::Terrain, texmill::RenderMode::Raw}) {
      std::vector<unsigned char> pictures[2];
      std::vector<char> files[2];
      const int counts[2] = {1, noise::utils::HardwareThreadCount() + 2};
      for (int i = 0; i < 2; ++i) {
        frame->GetRunner().SetThreadCount(counts[i]);
        std::remove(file.c_str());
        frame->RenderSelectedNode(mode);
        // Height fields add what the file holds to "Done.".
        ASSERT_TRUE(Status().StartsWith("Done.")) << mode;
        pictures[i] = Pixels(frame->GetPreviewPanel().GetImage());
        files[i] = Bytes(file);
      }
      EXPECT_TRUE(pictures[0] == pictures[1]) << mode << " on surface " << surface;
      EXPECT_TRUE(files[0] == files[1]) << mode << " on surface " << surface;
    }
  }
  std::remove(file.c_str());
  frame->GetRunner().SetThreadCount(noise::utils::HardwareThreadCount());
}

TEST_F(WindowThreads, EscapeWithTheTreeFocusedCancelsALargeRender)
{
  SetRootLabel("Project Small 64x48");
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  ASSERT_EQ(Status(), "Done.");
  const std::vector<unsigned char> before = Pixels(frame->GetPreviewPanel().GetImage());

  SetRootLabel("Project Large 4096x4096");
  frame->GetRenderController().SetSizeWarning(false);
  frame->GetTreePanel().GetTreeCtrl()->SetFocus();
  ASSERT_TRUE(WaitFor([this] { return wxWindow::FindFocus() == frame->GetTreePanel().GetTreeCtrl(); }));
  const std::string file = TempPath("cancelled-window-export");
  std::remove(file.c_str());

  for (texmill::RenderMode mode : std::initializer_list<texmill::RenderMode>{texmill::RenderMode::Texture, texmill::RenderMode::Terrain}) {
    frame->GetRenderController().SetOutputFile(texmill::RenderMode::Terrain, file);
    // Pressed once the render's event loop runs, as a user would.
    bool pressed = false;
    frame->CallAfter([&pressed] { pressed = wxUIActionSimulator().Char(WXK_ESCAPE); });
    if (mode == texmill::RenderMode::Texture) {
      Click(texmill_test::RenderButton(frame));
    } else {
      frame->RenderSelectedNode(mode);
    }
    ASSERT_TRUE(pressed) << mode;
    EXPECT_EQ(Status(), "Render cancelled.") << mode;
    EXPECT_LT(frame->GetPreviewPanel().GetGauge()->GetValue(), 4096 * 4096) << mode << ": the workers stopped early";
    EXPECT_TRUE(Pixels(frame->GetPreviewPanel().GetImage()) == before) << mode << ": the previous picture stays";
    EXPECT_FALSE(std::ifstream(file).good()) << mode << ": no file";
    ExpectReady(texmill::RenderModeName(mode));
  }

  // A render started by its key (F5) is cancelled by Escape as well: the
  // key's command runs from the event loop, not inside the key's handler,
  // where the toolkit would hold Escape back until the render had ended.
  bool pressing = false; // the simulator runs the loop itself
  bool pressed = false;
  const auto pressOnceRendering = [&](wxIdleEvent& event) {
    if (!pressing && frame->GetRenderController().IsRendering()) {
      pressing = true;
      pressed = wxUIActionSimulator().Char(WXK_ESCAPE);
    }
    event.Skip();
  };
  frame->Bind(wxEVT_IDLE, pressOnceRendering);
  ASSERT_TRUE(wxUIActionSimulator().Char(WXK_F5));
  EXPECT_TRUE(WaitFor([&] { return pressed && !frame->GetRenderController().IsRendering() && Status() == "Render cancelled."; }))
    << Status();
  frame->Unbind(wxEVT_IDLE, pressOnceRendering);
  EXPECT_TRUE(Pixels(frame->GetPreviewPanel().GetImage()) == before) << "F5: the previous picture stays";
  ExpectReady("F5");

  // Escape without a render goes on to the focused control as before.
  EXPECT_EQ(frame->GetTreePanel().GetTreeCtrl(), wxWindow::FindFocus());

  SetRootLabel("Project Small 40x30");
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_EQ(Status(), "Done.");
  EXPECT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(40, 30));
}

// Forty Adds, each reading the one before twice: no render of it could
// end. The status line says what a cell costs while it runs, and Escape
// ends it.
TEST_F(WindowThreads, EscapeCancelsARenderOfACostlyProjectThatSaysWhatACellCosts)
{
  SetRootLabel("Project Costly 64x48");
  texmill::ProjectTree& project = frame->GetProject();
  const texmill::TreeItem modules = project.GetFirstChild(project.GetRoot());
  for (int i = 0; i < 40; ++i) {
    const wxString source = i == 0 ? wxString("SourceModule=0 Perlin") : wxString::Format("SourceModule=%d Add", i);
    const texmill::TreeItem add = project.AppendItem(modules, "Add");
    project.SetBold(add);
    project.AppendItem(add, source);
    project.AppendItem(add, source);
  }
  project.SelectItem(project.GetChild(modules, 40));
  ASSERT_TRUE(texmill_test::FocusForKeys(Tree()));

  wxString shown;
  bool pressing = false;
  bool pressed = false;
  const auto pressOnceRendering = [&](wxIdleEvent& event) {
    if (!pressing && frame->GetRenderController().IsRendering() && Status().StartsWith("Building")) {
      pressing = true;
      shown = Status();
      pressed = wxUIActionSimulator().Char(WXK_ESCAPE);
    }
    event.Skip();
  };
  frame->Bind(wxEVT_IDLE, pressOnceRendering);
  ASSERT_TRUE(wxUIActionSimulator().Char(WXK_F5));
  EXPECT_TRUE(WaitFor([&] { return pressed && !frame->GetRenderController().IsRendering(); }, 30000)) << Status();
  frame->Unbind(wxEVT_IDLE, pressOnceRendering);
  EXPECT_EQ(Status(), "Render cancelled.");
  EXPECT_EQ(shown, "Building Planar Map ... Each cell needs about 2.2e12 module evaluations: put a Cache after 20 "
                   "Add.");
  ExpectReady("costly project");
}

// A Perlin and then Abs after Abs, within a thousand modules of as many as
// a settings file can hold: opened and rendered by F5 like any other
// project.
TEST_F(WindowThreads, AChainAsLongAsAFileHoldsOpensAndRendersOnF5)
{
  texmill::MemoryTree tree;
  texmill::MemoryColourList colours;
  texmill::FillDefaultProject(tree, false);
  texmill::ResetColourList(colours, false);
  tree.SetLabel(tree.GetRoot(), "Project Chain 24x16");
  const texmill::TreeItem modules = tree.GetFirstChild(tree.GetRoot());
  wxString previous = "0 Perlin";
  const int chain = 124000;
  for (int i = 1; i < chain; ++i) {
    tree.AppendItem(tree.AppendItem(modules, "Abs"), "SourceModule=" + previous);
    previous = wxString::Format("%d Abs", i);
  }
  const std::string file = TempPath("window-chain.xml");
  ASSERT_TRUE(texmill::SaveSettingsFile(file, tree, colours, texmill::RenderSurface::Plane));
  ASSERT_TRUE(frame->LoadSettingsFile(file));
  std::remove(file.c_str());
  texmill::ProjectTree& project = frame->GetProject();
  ASSERT_EQ(project.GetChildCount(project.GetFirstChild(project.GetRoot())), static_cast<std::size_t>(chain));

  ASSERT_TRUE(texmill_test::FocusForKeys(Tree()));
  ASSERT_TRUE(wxUIActionSimulator().Char(WXK_F5));
  EXPECT_TRUE(WaitFor([&] { return !frame->GetRenderController().IsRendering() && Status() == "Done."; }, 120000))
    << Status();
  EXPECT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(24, 16));
}

TEST_F(WindowThreads, DeletingTheRenderedModuleDuringARenderLeavesTheRenderWhole)
{
  SetRootLabel("Project Large 1024x1024");
  frame->GetRenderController().SetSizeWarning(false);
  bool deleted = false;
  frame->CallAfter([&] {
    frame->GetProject().SelectItem(FirstModule());
    frame->DeleteModule();
    deleted = true;
  });
  Click(texmill_test::RenderButton(frame));
  ASSERT_TRUE(deleted);
  EXPECT_EQ(Status(), "Done.");
  EXPECT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(1024, 1024));
  EXPECT_FALSE(Project().GetFirstChild(Project().GetChild(Root(), 0)).IsOk()) << "the module is gone";
  ExpectReady("after the render");
}

TEST_F(WindowThreads, AModuleAddedDuringARenderWaitsForTheNextRender)
{
  SetRootLabel("Project Large 1024x1024");
  frame->GetRenderController().SetSizeWarning(false);
  texmill_test::AutoRenderItem(frame)->Check(true);
  // Selected before the render, which then starts with nothing changed.
  frame->GetProject().SelectItem(FirstModule());
  texmill_test::PumpEvents(10);
  bool added = false;
  frame->CallAfter([&] {
    wxTEST_DIALOG(frame->AddModule(), ChooseType("Const"));
    added = true;
  });
  Click(texmill_test::RenderButton(frame));
  ASSERT_TRUE(added);
  EXPECT_EQ(Status(), "Done.");
  EXPECT_EQ(Project().GetLabel(Project().GetChild(Project().GetChild(Root(), 0), 1)), "Const");
  EXPECT_TRUE(frame->GetRenderController().HasChanges()) << "the new module is not lost for the automatic render";
  ExpectReady("after the render");
}

TEST_F(WindowThreads, ClosingTheWindowDuringARenderStopsItFirst)
{
  SetRootLabel("Project Large 4096x4096");
  frame->GetRenderController().SetSizeWarning(false);
  bool closeAsked = false;
  bool stillRendering = false;
  frame->CallAfter([&] {
    closeAsked = true;
    frame->Close();
    stillRendering = frame->GetRenderController().IsRendering();
  });
  Click(texmill_test::RenderButton(frame));
  ASSERT_TRUE(closeAsked);
  EXPECT_TRUE(stillRendering) << "the window waits for the render";
  EXPECT_EQ(Status(), "Render cancelled.");
  EXPECT_TRUE(frame->IsBeingDeleted() || wxPendingDelete.Member(frame)) << "the window closes afterwards";
  // The toolkit deletes it when the loop next goes idle.
  frame = nullptr;
  texmill_test::PumpEvents(100);
}

TEST_F(WindowThreads, AnEditDuringAnAutomaticRenderCancelsAndRestartsIt)
{
  SetRootLabel("Project Large 1024x1024");
  frame->GetRenderController().SetSizeWarning(false);
  texmill_test::AutoRenderItem(frame)->Check(true);
  // Running, so that changes start automatic renders; its own tick is too
  // far off to matter here.
  frame->GetRenderController().GetAutoRenderTimer().Start(600000);
  const texmill::TreeItem seed = Project().GetChild(FirstModule(), 5);
  ASSERT_EQ(Project().GetLabel(seed), texmill_test::InLocale("Seed=0"));

  // Handled during the automatic render's event-loop passes: the user edits.
  bool edited = false;
  wxTimer editor;
  editor.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (!edited && frame->GetRenderController().IsRendering()) {
      Project().SetLabel(seed, "Seed=7");
      frame->ProjectChanged();
      edited = true;
    }
  });
  editor.Start(10);
  std::vector<wxString> lines;
  frame->ProjectChanged();
  ASSERT_TRUE(WaitFor(
    [&] {
      if (lines.empty() || lines.back() != Status()) {
        lines.push_back(Status());
      }
      return edited && !frame->GetRenderController().IsRendering() && Status() == "Done.";
    },
    60000));
  editor.Stop();
  frame->GetRenderController().GetAutoRenderTimer().Stop();
  EXPECT_NE(std::find(lines.begin(), lines.end(), wxString("Render cancelled.")), lines.end());
  EXPECT_FALSE(frame->GetRenderController().HasChanges());

  // The picture shows the edit: the same as a render of the edited project.
  const std::vector<unsigned char> automatic = Pixels(frame->GetPreviewPanel().GetImage());
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  EXPECT_TRUE(Pixels(frame->GetPreviewPanel().GetImage()) == automatic);
}

TEST_F(WindowThreads, AnEditDoesNotCancelARenderTheUserAskedFor)
{
  SetRootLabel("Project Large 1024x1024");
  frame->GetRenderController().SetSizeWarning(false);
  texmill_test::AutoRenderItem(frame)->Check(true);
  frame->GetRenderController().GetAutoRenderTimer().Start(600000);
  bool edited = false;
  frame->CallAfter([&] {
    frame->ProjectChanged();
    edited = true;
  });
  Click(texmill_test::RenderButton(frame));
  frame->GetRenderController().GetAutoRenderTimer().Stop();
  frame->GetRenderController().GetChangeTimer().Stop();
  ASSERT_TRUE(edited);
  EXPECT_EQ(Status(), "Done.");
  EXPECT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(1024, 1024));
}

namespace
{

/// Runs xdotool with these arguments: real key presses and clicks through
/// the display server, delivered where a user's would go.
bool Xdotool(const std::string& arguments)
{
  return std::system(("xdotool " + arguments).c_str()) == 0;
}

/// Moves the pointer to the middle of the window and clicks it for real.
bool RealClick(wxWindow* window)
{
  const wxRect rect = window->GetScreenRect();
  return Xdotool("mousemove --sync " + std::to_string(rect.x + rect.width / 2) + " " +
                 std::to_string(rect.y + rect.height / 2) + " click 1");
}

} // namespace

TEST_F(WindowThreads, EscapeCancelsARenderWhateverHasTheFocus)
{
  SetRootLabel("Project Large 4096x4096");
  frame->GetRenderController().SetSizeWarning(false);
  wxButton* button = texmill_test::RenderButton(frame);
  const wxString idleLabel = button->GetLabel();
  ASSERT_EQ(idleLabel, "Render Selected Node");

  struct Case
  {
    const char* what;
    wxWindow* clicked;
    // The render is started with F5 once the click gave the focus; a click
    // on the button starts it itself.
    bool byClick;
  };
  const Case cases[] = {
    {"button", button, true},
    {"colour list", frame->GetColourPanel().GetListBox(), false},
    {"text field", frame->GetColourPanel().GetEntryText(), false},
    {"tree", frame->GetTreePanel().GetTreeCtrl(), false},
    {"preview", frame->GetPreviewPanel().GetPreviewArea(), false},
  };
  for (const Case& c : cases) {
    frame->GetStatus().SetStatusText("");
    bool pressed = false;
    wxString labelWhileRendering;
    wxWindow* focusWhileRendering = nullptr;
    const auto pressOnceRendering = [&](wxIdleEvent& event) {
      if (!pressed && frame->GetRenderController().IsRendering()) {
        pressed = true;
        labelWhileRendering = button->GetLabel();
        focusWhileRendering = wxWindow::FindFocus();
        EXPECT_TRUE(Xdotool("key Escape")) << c.what;
      }
      event.Skip();
    };
    frame->Bind(wxEVT_IDLE, pressOnceRendering);
    ASSERT_TRUE(RealClick(c.clicked)) << c.what;
    if (!c.byClick) {
      // What the click focused, or the control that took the focus from it.
      ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() != nullptr; })) << c.what;
      ASSERT_TRUE(Xdotool("key F5")) << c.what;
    }
    EXPECT_TRUE(WaitFor([&] { return pressed && !frame->GetRenderController().IsRendering() && !Status().empty(); }, 120000)) << c.what;
    frame->Unbind(wxEVT_IDLE, pressOnceRendering);
    EXPECT_EQ(Status(), "Render cancelled.") << c.what << " focused";
    EXPECT_EQ(labelWhileRendering, "&Cancel Render") << c.what;
    if (c.byClick) {
      EXPECT_EQ(focusWhileRendering, button) << "the button keeps the focus its click gave it";
    }
    EXPECT_LT(frame->GetPreviewPanel().GetGauge()->GetValue(), 4096 * 4096) << c.what << ": the workers stopped early";
    EXPECT_EQ(button->GetLabel(), idleLabel) << c.what;
    ExpectReady(c.what);
  }
}

TEST_F(WindowThreads, TheButtonCancelsTheRenderItStarted)
{
  SetRootLabel("Project Small 48x32");
  frame->RenderSelectedNode(texmill::RenderMode::Texture);
  const std::vector<unsigned char> before = Pixels(frame->GetPreviewPanel().GetImage());

  SetRootLabel("Project Large 4096x4096");
  frame->GetRenderController().SetSizeWarning(false);
  wxButton* button = texmill_test::RenderButton(frame);
  bool clicked = false;
  wxString labelWhileRendering;
  const auto clickOnceRendering = [&](wxIdleEvent& event) {
    if (!clicked && frame->GetRenderController().IsRendering()) {
      clicked = true;
      labelWhileRendering = button->GetLabel();
      EXPECT_TRUE(RealClick(button));
    }
    event.Skip();
  };
  frame->Bind(wxEVT_IDLE, clickOnceRendering);
  // The button has just turned back from the cancel button: a click is
  // taken only after it has settled.
  texmill_test::PumpEvents(kRenderButtonSettleMs + 100);
  ASSERT_TRUE(RealClick(button));
  EXPECT_TRUE(WaitFor([&] { return clicked && !frame->GetRenderController().IsRendering() && Status() == "Render cancelled."; }, 120000))
    << Status();
  frame->Unbind(wxEVT_IDLE, clickOnceRendering);
  EXPECT_EQ(labelWhileRendering, "&Cancel Render");
  EXPECT_EQ(button->GetLabel(), "Render Selected Node");
  EXPECT_TRUE(Pixels(frame->GetPreviewPanel().GetImage()) == before) << "the previous picture stays";
  ExpectReady("after the cancel");

  // The same button renders again, once it has settled.
  SetRootLabel("Project Small 40x30");
  texmill_test::PumpEvents(kRenderButtonSettleMs + 100);
  ASSERT_TRUE(RealClick(button));
  EXPECT_TRUE(WaitFor([&] { return Status() == "Done."; }, 30000)) << Status();
  EXPECT_EQ(frame->GetPreviewPanel().GetImage().GetSize(), wxSize(40, 30));
}
