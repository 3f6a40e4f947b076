// The window's splitters, its first size, and its size, place and splitters
// kept across a restart in a configuration of the test's own.

#include "app/panels/gradient_bar.h"
#include "app/start_window.h"
#include "tests/app/gui_test_util.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/splitter.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

using texmill_test::WaitFor;

class WindowGeometryTest : public texmill_test::TexmillFrameTest
{
};

TEST_F(WindowGeometryTest, OpensFittingTheScreenWithSplittersBetweenThePanels)
{
  const wxRect screen = wxDisplay(0u).GetClientArea();
  // A window manager sizes the window after it shows.
  WaitFor([&] { return frame->GetSize().x >= std::min(1280, screen.width) && frame->GetColourPanel().GetListBox()->GetSize().y > 100; },
          3000);
  const wxSize size = frame->GetSize();
  EXPECT_GE(size.x, std::min(1280, screen.width));
  EXPECT_GE(size.y, std::min(800, screen.height));
  EXPECT_LE(size.x, screen.width);
  EXPECT_LE(size.y, screen.height);

  wxSplitterWindow* preview = frame->GetPreviewSplitter();
  wxSplitterWindow* columns = frame->GetColumnsSplitter();
  wxSplitterWindow* tree = frame->GetTreeSplitter();
  for (wxSplitterWindow* splitter : {preview, columns, tree}) {
    ASSERT_TRUE(splitter->IsSplit());
  }
  EXPECT_EQ(preview->GetSplitMode(), wxSPLIT_VERTICAL);
  EXPECT_EQ(preview->GetWindow1(), columns);
  EXPECT_EQ(preview->GetWindow2(), &frame->GetPreviewPanel());
  EXPECT_EQ(columns->GetWindow1(), tree);
  EXPECT_EQ(columns->GetWindow2(), &frame->GetParameterPanel());
  EXPECT_EQ(tree->GetSplitMode(), wxSPLIT_HORIZONTAL);
  EXPECT_EQ(tree->GetWindow1(), &frame->GetTreePanel());
  EXPECT_EQ(frame->GetColourPanel().GetParent(), tree->GetWindow2());
  EXPECT_EQ(texmill_test::RenderButton(frame)->GetParent(), tree->GetWindow2());

  // Left to right: tree, parameters, preview; the colours below the tree,
  // with room for more than a handful of rows.
  const int treeX = frame->GetTreePanel().GetScreenPosition().x;
  const int parametersX = frame->GetParameterPanel().GetScreenPosition().x;
  const int previewX = frame->GetPreviewPanel().GetScreenPosition().x;
  EXPECT_LT(treeX, parametersX);
  EXPECT_LT(parametersX, previewX);
  EXPECT_GE(frame->GetPreviewPanel().GetSize().x, 512);
  EXPECT_GT(frame->GetColourPanel().GetListBox()->GetSize().y, 100);
}

/// Whether every panel has at least its least size: the tree, the colour
/// list with the gradient bar, the entry row and the surface choice, the
/// render button, the parameters and the preview. Says which does not.
::testing::AssertionResult EveryPanelHasItsRoom(TexmillFrame* frame)
{
  texmill::ColourPanel& colours = frame->GetColourPanel();
  struct Part
  {
    const char* name;
    wxWindow* window;
    wxSize least;
  };
  const Part parts[] = {
    {"tree", frame->GetTreePanel().GetTreeCtrl(), wxSize(100, 100)},
    // A few rows at least.
    {"colour list", colours.GetListBox(), wxSize(100, 3 * colours.GetListBox()->GetCharHeight())},
    {"gradient bar", colours.GetGradientBar(), colours.GetGradientBar()->GetBestSize()},
    {"colour entry", colours.GetEntryText(), wxSize(50, colours.GetEntryText()->GetBestSize().y)},
    {"surface choice", colours.GetSurfaceRadioBox(), colours.GetSurfaceRadioBox()->GetBestSize()},
    {"render button", texmill_test::RenderButton(frame), texmill_test::RenderButton(frame)->GetBestSize()},
    {"parameters", &frame->GetParameterPanel(), wxSize(150, 150)},
    {"preview", &frame->GetPreviewPanel(), wxSize(128, 128)},
  };
  const wxRect inside = frame->GetClientRect();
  for (const Part& part : parts) {
    const wxSize size = part.window->GetSize();
    if (!part.window->IsShownOnScreen() || size.x < part.least.x || size.y < part.least.y) {
      return ::testing::AssertionFailure() << part.name << " is " << size.x << "x" << size.y << ", at least "
                                           << part.least.x << "x" << part.least.y;
    }
    // Not cut off by the window's edge either.
    const wxRect rect(frame->ScreenToClient(part.window->GetScreenPosition()), size);
    if (rect.GetBottom() > inside.GetBottom() || rect.GetRight() > inside.GetRight()) {
      return ::testing::AssertionFailure() << part.name << " reaches beyond the window: " << rect.GetBottom() << " > "
                                           << inside.GetBottom();
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(WindowGeometryTest, EveryPanelShowsAtLeastItsLeastSizeAtFirstStart)
{
  // However the window manager sizes the window on its way to the screen.
  EXPECT_TRUE(WaitFor([&] { return EveryPanelHasItsRoom(frame); }, 5000)) << EveryPanelHasItsRoom(frame).message();
  // And stays so once the window has settled.
  texmill_test::PumpEvents(500);
  EXPECT_TRUE(EveryPanelHasItsRoom(frame));
  EXPECT_GE(frame->GetColourPanel().GetListBox()->GetSize().y, 100);
}

TEST_F(WindowGeometryTest, TheUserDragsASash)
{
  wxSplitterWindow* preview = frame->GetPreviewSplitter();
  const int before = preview->GetSashPosition();
  const wxPoint grab = preview->ClientToScreen(wxPoint(before + preview->GetSashSize() / 2, preview->GetClientSize().y / 2));
  wxUIActionSimulator mouse;
  mouse.MouseMove(grab);
  ASSERT_TRUE(WaitFor([&] { return wxGetMousePosition() == grab; }));
  mouse.MouseDown();
  texmill_test::PumpEvents(50);
  for (int step = 1; step <= 5; ++step) {
    mouse.MouseMove(grab + wxPoint(-20 * step, 0));
    texmill_test::PumpEvents(30);
  }
  mouse.MouseUp();
  EXPECT_TRUE(WaitFor([&] { return preview->GetSashPosition() == before - 100; }))
    << before << " -> " << preview->GetSashPosition();
  // The room went to the preview.
  EXPECT_TRUE(WaitFor([&] { return frame->GetPreviewPanel().GetPosition().x < before; }));
}

/// A window with the user's configuration read from a folder of the test's
/// own, as the program sets it up.
class RememberedGeometryTest : public texmill_test::TexmillFrameTest
{
protected:
  void SetUp() override
  {
    char folder[] = "/tmp/texmill_geometry_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    configHome = folder;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfigHome = old != nullptr;
    oldConfigHome = old != nullptr ? old : "";
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    wxConfigBase::Set(texmill::OpenUserConfiguration());
    TexmillFrameTest::SetUp();
  }

  void TearDown() override
  {
    TexmillFrameTest::TearDown();
    delete wxConfigBase::Set(nullptr);
    if (hadConfigHome) {
      setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(configHome);
  }

  /// Closes the window as Quit does, and starts the program's window again
  /// with a configuration read afresh.
  void Restart()
  {
    ASSERT_TRUE(frame->Close());
    ASSERT_TRUE(WaitFor([this] { return !frame; }));
    delete wxConfigBase::Set(nullptr);
    wxConfigBase::Set(texmill::OpenUserConfiguration());
    frame = new TexmillFrame(nullptr, wxID_ANY, false);
    frame->GetRenderController().GetAutoRenderTimer().Stop();
    frame->Show();
    ASSERT_TRUE(WaitFor([this] { return frame->IsShownOnScreen(); }));
  }

  std::string configHome;
  bool hadConfigHome = false;
  std::string oldConfigHome;
};

TEST_F(RememberedGeometryTest, SizePlaceAndSplittersComeBackAfterARestart)
{
  const wxRect rect(40, 30, 1100, 700);
  frame->SetSize(rect);
  ASSERT_TRUE(WaitFor([&] { return frame->GetRect() == rect; })) << frame->GetRect().x << "," << frame->GetRect().y;
  // The window places its sashes once it has its size; then they are set
  // as a user would leave them.
  texmill_test::PumpEvents(300);
  frame->GetPreviewSplitter()->SetSashPosition(620);
  frame->GetColumnsSplitter()->SetSashPosition(300);
  frame->GetTreeSplitter()->SetSashPosition(250);
  texmill_test::PumpEvents(100);
  const int sashes[] = {frame->GetPreviewSplitter()->GetSashPosition(), frame->GetColumnsSplitter()->GetSashPosition(),
                        frame->GetTreeSplitter()->GetSashPosition()};
  EXPECT_EQ(sashes[0], 620);
  EXPECT_EQ(sashes[1], 300);
  EXPECT_EQ(sashes[2], 250);

  Restart();
  EXPECT_TRUE(std::filesystem::exists(configHome + "/texmill/texmill.conf"));
  EXPECT_TRUE(WaitFor([&] { return frame->GetRect() == rect; }))
    << frame->GetRect().x << "," << frame->GetRect().y << " " << frame->GetRect().width << "x" << frame->GetRect().height;
  EXPECT_TRUE(WaitFor([&] {
    return frame->GetPreviewSplitter()->GetSashPosition() == sashes[0] &&
           frame->GetColumnsSplitter()->GetSashPosition() == sashes[1] &&
           frame->GetTreeSplitter()->GetSashPosition() == sashes[2];
  })) << frame->GetPreviewSplitter()->GetSashPosition() << " " << frame->GetColumnsSplitter()->GetSashPosition() << " "
      << frame->GetTreeSplitter()->GetSashPosition();

  // A place off every screen is not taken; the size still fits the screen.
  wxConfigBase* config = wxConfigBase::Get(false);
  config->Write("/Window/X", 100000L);
  config->Write("/Window/Width", 100000L);
  config->Flush();
  ASSERT_TRUE(frame->Close());
  ASSERT_TRUE(WaitFor([this] { return !frame; }));
  frame = new TexmillFrame(nullptr, wxID_ANY, false);
  frame->GetRenderController().GetAutoRenderTimer().Stop();
  frame->Show();
  ASSERT_TRUE(WaitFor([this] { return frame->IsShownOnScreen(); }));
  const wxRect screen = wxDisplay(0u).GetClientArea();
  EXPECT_TRUE(screen.Contains(frame->GetRect())) << frame->GetRect().x << " " << frame->GetRect().width;
}

} // namespace
