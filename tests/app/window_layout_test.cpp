// The main window as it opens: project tree, controls, menus, identifiers.

#include "gui_test_util.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/statbmp.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/statusbr.h>
#include <wx/stockitem.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

using texmill_test::TexmillFrameTest;

namespace
{

// One line of the flattened project tree, in preorder. The same struct serves for the expected
// rows and for the rows read from the control. In the latter, label stays null and the texts go
// into a parallel vector, since a plain pointer here owns nothing and could not keep a temporary
// wxString's text alive.
struct TreeRow
{
  // Counts from 0 at the root, so the settings of a module sit at 3.
  int depth;
  const char* label;
  bool bold;
};

// Appends the item and then its whole subtree, each parent before its children. Every call pushes
// exactly one entry to both vectors, so index i means the same item in each. The item must be
// valid, because its text is read before any check, and the vectors are appended to, not cleared.
void Walk(wxTreeCtrl* tree, const wxTreeItemId& item, int depth, std::vector<TreeRow>& rows,
          std::vector<wxString>& labels)
{
  labels.push_back(tree->GetItemText(item));
  rows.push_back({depth, nullptr, tree->IsBold(item)});
  // The cookie holds the iteration position for this one level. Being local, each recursive call
  // has its own, so walking a child's subtree does not disturb the loop over its siblings.
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie)) {
    Walk(tree, c, depth + 1, rows, labels);
  }
}

// The default project in display order.
std::vector<TreeRow> ExpectedTree(bool comma)
{
  // The flag swaps only the decimal separator of fractional values: "Persistence=0.5" becomes
  // "Persistence=0,5". Whole numbers, words and the rgba() list, whose commas separate components,
  // read the same either way. Rows with children are bold and "name=value" rows are not. There are
  // 32 rows, a number that the tests of the tree's counts repeat.
  return {
    {0, "Project Default 512x512", true},
    {1, "Modules", true},
    {2, "Perlin", true},
    {3, comma ? "Frequency=1,0" : "Frequency=1.0", false},
    {3, comma ? "Lacunarity=2,0" : "Lacunarity=2.0", false},
    {3, "OctaveCount=6", false},
    {3, comma ? "Persistence=0,5" : "Persistence=0.5", false},
    {3, "Quality=QUALITY_BEST", false},
    {3, "Seed=0", false},
    {1, "Renderer", true},
    {2, comma ? "LightAzimuth=45,0" : "LightAzimuth=45.0", false},
    {2, comma ? "LightBrightness=1,0" : "LightBrightness=1.0", false},
    {2, "LightColor=rgba(255,255,255,0)", false},
    {2, comma ? "LightContrast=1,0" : "LightContrast=1.0", false},
    {2, comma ? "LightElev=45,0" : "LightElev=45.0", false},
    {2, comma ? "LightIntensity=1,0" : "LightIntensity=1.0", false},
    {2, "PlanarVedodir", true},
    {3, "EnableSeamless=false", false},
    {3, comma ? "LowerXBound=-1,0" : "LowerXBound=-1.0", false},
    {3, comma ? "UpperXBound=1,0" : "UpperXBound=1.0", false},
    {3, comma ? "LowerZBound=-1,0" : "LowerZBound=-1.0", false},
    {3, comma ? "UpperZBound=1,0" : "UpperZBound=1.0", false},
    {2, "SphericalVedodir", true},
    {3, comma ? "SouthLatBound=-90,0" : "SouthLatBound=-90.0", false},
    {3, comma ? "NorthLatBound=90,0" : "NorthLatBound=90.0", false},
    {3, comma ? "WestLonBound=-180,0" : "WestLonBound=-180.0", false},
    {3, comma ? "EastLonBound=180,0" : "EastLonBound=180.0", false},
    {2, "CylindricalVedodir", true},
    {3, comma ? "LowerAngleBound=-180,0" : "LowerAngleBound=-180.0", false},
    {3, comma ? "UpperAngleBound=180,0" : "UpperAngleBound=180.0", false},
    {3, comma ? "LowerHeightBound=-10,0" : "LowerHeightBound=-10.0", false},
    {3, comma ? "UpperHeightBound=10,0" : "UpperHeightBound=10.0", false},
  };
}

// Flattens the control with Walk and compares it row by row with ExpectedTree. A failed ASSERT in
// here leaves only this helper, so the calling test goes on with its next statement.
void ExpectDefaultTree(wxTreeCtrl* tree, bool comma)
{
  std::vector<TreeRow> rows;
  std::vector<wxString> labels;
  ASSERT_TRUE(tree->GetRootItem().IsOk());
  Walk(tree, tree->GetRootItem(), 0, rows, labels);
  const std::vector<TreeRow> expected = ExpectedTree(comma);
  // Must come before the loop, which indexes labels and rows by the expected size; a shorter tree
  // would otherwise be read past its end.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The label is compared first and reported by index. The other two checks name the expected
    // label, so a shifted row shows up as a run of mismatches from that index on.
    EXPECT_EQ(labels[i], wxString(expected[i].label)) << "item " << i;
    EXPECT_EQ(rows[i].depth, expected[i].depth) << expected[i].label;
    EXPECT_EQ(rows[i].bold, expected[i].bold) << expected[i].label;
  }
}

} // namespace

// ---------------------------------------------------------------------------
// The project tree after start

using TreeAtStart = TexmillFrameTest;

TEST_F(TreeAtStart, HoldsTheDefaultProjectInOrderWithItsBoldness)
{
  // The control's count includes the root: 1 root and 31 descendants.
  EXPECT_EQ(Tree()->GetCount(), 32u);
  ExpectDefaultTree(Tree(), false);
}

TEST_F(TreeAtStart, RootIsBlueAndSelected)
{
  const wxTreeItemId root = Tree()->GetRootItem();
  EXPECT_EQ(Tree()->GetItemTextColour(root), wxColour(0, 0, 255, 255));
  EXPECT_EQ(Tree()->GetSelection(), root);
  // Filling the tree selected the root before any handler was bound.
  EXPECT_TRUE(frame->GetTreePanel().IsFirstSelection());
  // Selecting an item during start-up must not mark the project as changed.
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
}

// Checks the seven items that have children. Three must be open, while Perlin and the three
// Vedodir branches must be closed, so an extra expanded branch fails as well as a missing one.
TEST_F(TreeAtStart, OnlyRootModulesAndRendererAreExpanded)
{
  const std::set<wxString> expanded = {"Project Default 512x512", "Modules", "Renderer"};
  const std::vector<wxString> branches = {"Project Default 512x512", "Modules", "Perlin", "Renderer",
                                          "PlanarVedodir", "SphericalVedodir", "CylindricalVedodir"};
  for (const wxString& label : branches) {
    const wxTreeItemId item = Item(label);
    ASSERT_TRUE(item.IsOk()) << label;
    // A set's count is 0 or 1, so this compares both ways: for "Perlin" it is 0 and IsExpanded()
    // must be false, for "Modules" it is 1 and it must be true.
    EXPECT_EQ(Tree()->IsExpanded(item), expanded.count(label) == 1) << label;
  }
}

// Reads the tree through the ProjectTree interface instead of the control, so that the two views
// are held to the same content and selection.
TEST_F(TreeAtStart, ProjectInterfaceSeesTheSameTree)
{
  texmill::ProjectTree& project = frame->GetProject();
  const texmill::TreeItem root = project.GetRoot();
  // With true the count takes in all levels below the root but not the root itself, hence 31
  // against the control's 32.
  EXPECT_EQ(project.GetChildCount(root, true), 31u);
  // Child indexes start at 0. Child 1 of the root is "Renderer", after "Modules"; its children 0
  // to 5 are the six Light settings, so index 6 is the first branch after them.
  EXPECT_EQ(project.GetLabel(project.GetChild(project.GetChild(root, 1), 6)), "PlanarVedodir");
  EXPECT_EQ(project.GetSelection(), root);
}

// ---------------------------------------------------------------------------
// The window

class WindowAtStart : public TexmillFrameTest
{
protected:
  // Looks the panel up by window name among the frame's descendants. The result is null if there
  // is none, which the table of controls asserts against before using it.
  wxWindow* Source() const { return wxWindow::FindWindowByName("ID_PANELSRC", frame); }
};

// Pins the state of a new window before any user action: default project name and size, nothing
// changed or rendering, and no file paths remembered.
TEST_F(WindowAtStart, TitleNameAndState)
{
  EXPECT_EQ(frame->GetTitle(), "Texmill");
  // The name is this literal text, not the number of the identifier it spells.
  EXPECT_EQ(frame->GetName(), "wxID_ANY");
  EXPECT_EQ(frame->GetRenderController().GetProjectName(), "Default");
  EXPECT_EQ(frame->GetRenderController().GetWidth(), 512u);
  EXPECT_EQ(frame->GetRenderController().GetHeight(), 512u);
  // An exact comparison is fine here, as 1.0 has an exact float representation.
  EXPECT_EQ(frame->GetPreviewPanel().GetZoom(), 1.0f);
  EXPECT_FALSE(frame->GetRenderController().IsRendering());
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
  EXPECT_TRUE(frame->GetRenderController().IsSizeWarningOn());
  EXPECT_TRUE(frame->GetRenderController().GetModuleNames().IsEmpty());
  EXPECT_TRUE(frame->GetRenderController().GetOutputFile(texmill::RenderMode::Terrain).empty());
  EXPECT_TRUE(frame->GetRenderController().GetOutputFile(texmill::RenderMode::Raw).empty());
  EXPECT_TRUE(frame->GetDocument().GetSavedFiles().image.empty());
  EXPECT_TRUE(frame->GetDocument().GetSavedFiles().settings.empty());
  // The image type has a default even though the image path beside it is still empty.
  EXPECT_EQ(frame->GetDocument().GetSavedFiles().imageType, wxBITMAP_TYPE_BMP);
  EXPECT_FALSE(frame->GetPreviewPanel().GetImage().IsOk());
}

// Compares each icon in the frame's bundle pixel by pixel with the PNG file of the same size in
// the source tree, so the files must be reachable through TEXMILL_SOURCE_DIR when the test runs.
TEST_F(WindowAtStart, WindowShowsTheApplicationIconAtEverySize)
{
  EXPECT_EQ(frame->GetTitle(), "Texmill");
  const wxIconBundle& icons = frame->GetIcons();
  // Six icons, together with the six exact sizes looked up below, means that each size is there
  // once and nothing else is.
  ASSERT_EQ(icons.GetIconCount(), 6u);
  for (int side : {16, 32, 48, 64, 128, 256}) {
    // FALLBACK_NONE demands an exact match. With a fallback, a missing size could be answered by
    // another icon and the gap would only show up later, as a size mismatch.
    const wxIcon icon = icons.GetIcon(wxSize(side, side), wxIconBundle::FALLBACK_NONE);
    ASSERT_TRUE(icon.IsOk()) << side;
    EXPECT_EQ(icon.GetSize(), wxSize(side, side));
    // The pixels of the PNG made from the icon's SVG source.
    const wxString png = wxString::Format("%s/data/icons/texmill-%d.png", TEXMILL_SOURCE_DIR, side);
    const wxImage expected(png, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(expected.IsOk()) << png;
    // An icon gives no direct access to its pixels, so it goes through a bitmap to a wxImage.
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icon);
    const wxImage shown = bitmap.ConvertToImage();
    // The loops below index both images by side, so the sizes must agree first. The alpha check
    // that follows is needed for the same reason, as GetAlpha() needs an alpha channel.
    ASSERT_EQ(shown.GetSize(), expected.GetSize());
    ASSERT_TRUE(shown.HasAlpha()) << side;
    int differences = 0;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // Alpha must match everywhere, colour only where the expected pixel is opaque. Bitmaps may
        // store colour multiplied by alpha, so translucent pixels can come back rounded: at alpha
        // 128, red 199 for 200 is not counted, but alpha 127 for 128 is.
        if (shown.GetAlpha(x, y) != expected.GetAlpha(x, y) ||
            (expected.GetAlpha(x, y) == 255 &&
             (shown.GetRed(x, y) != expected.GetRed(x, y) || shown.GetGreen(x, y) != expected.GetGreen(x, y) ||
              shown.GetBlue(x, y) != expected.GetBlue(x, y)))) {
          ++differences;
        }
      }
    }
    // Counting first gives one message per size; checking inside the loops could give up to 65536
    // for the 256 pixel icon.
    EXPECT_EQ(differences, 0) << side;
  }
}

// Ties four things together for each control: the accessor's pointer, the window name, the
// identifier and the wx class. The parent checks after the table then fix where the controls sit.
TEST_F(WindowAtStart, ControlsCarryTheirWindowNamesAndIdentifiers)
{
  // One control and what it must answer to.
  struct Row
  {
    const char* name;
    wxWindow* control;
    long id;
    // Tested with IsKindOf(), which also accepts derived classes, so a panel class derived from
    // wxPanel passes.
    wxClassInfo* kind;
  };
  const Row rows[] = {
    {"ID_PANELSRC", Source(), ID_PANELSRC, wxCLASSINFO(wxPanel)},
    {"ID_TREEPANEL", &frame->GetTreePanel(), ID_TREEPANEL, wxCLASSINFO(wxPanel)},
    {"ID_TREECTRL", frame->GetTreePanel().GetTreeCtrl(), ID_TREECTRL, wxCLASSINFO(wxTreeCtrl)},
    {"ID_STATICLINEDIV", frame->GetTreePanel().GetDividerLine(), ID_STATICLINEDIV, wxCLASSINFO(wxStaticLine)},
    {"ID_PANEL2", &frame->GetColourPanel(), ID_PANEL2, wxCLASSINFO(wxPanel)},
    {"ID_LISTBOXCOLORS", frame->GetColourPanel().GetListBox(), ID_LISTBOXCOLORS, wxCLASSINFO(wxListBox)},
    {"ID_TEXTCTRLCOLOR", frame->GetColourPanel().GetEntryText(), ID_TEXTCTRLCOLOR, wxCLASSINFO(wxTextCtrl)},
    {"ID_BUTTONCOLORADD", frame->GetColourPanel().GetAddPointButton(), ID_BUTTONCOLORADD, wxCLASSINFO(wxButton)},
    {"ID_BUTTONCOLORREMOVE", frame->GetColourPanel().GetRemoveButton(), ID_BUTTONCOLORREMOVE, wxCLASSINFO(wxButton)},
    {"ID_RADIOBOXSURFACE", frame->GetColourPanel().GetSurfaceRadioBox(), ID_RADIOBOXSURFACE, wxCLASSINFO(wxRadioBox)},
    {"ID_CHECKBOXSEAM", frame->GetColourPanel().GetSeamlessCheckBox(), ID_CHECKBOXSEAM, wxCLASSINFO(wxCheckBox)},
    {"ID_PREVIEWPANEL", &frame->GetPreviewPanel(), ID_PREVIEWPANEL, wxCLASSINFO(wxPanel)},
    {"ID_STATICBITMAP", frame->GetPreviewPanel().GetPreview(), ID_STATICBITMAP, wxCLASSINFO(wxStaticBitmap)},
    {"ID_BUTTONRENDER", texmill_test::RenderButton(frame), ID_BUTTONRENDER, wxCLASSINFO(wxButton)},
    {"ID_GAUGE", frame->GetPreviewPanel().GetGauge(), ID_GAUGE, wxCLASSINFO(wxGauge)},
    {"ID_STATUSBAR", frame->GetStatusBar(), ID_STATUSBAR, wxCLASSINFO(wxStatusBar)},
    {"ID_SPLITPREVIEW", frame->GetPreviewSplitter(), ID_SPLITPREVIEW, wxCLASSINFO(wxSplitterWindow)},
    {"ID_SPLITCOLUMNS", frame->GetColumnsSplitter(), ID_SPLITCOLUMNS, wxCLASSINFO(wxSplitterWindow)},
    {"ID_SPLITTREE", frame->GetTreeSplitter(), ID_SPLITTREE, wxCLASSINFO(wxSplitterWindow)},
    {"ID_COLOURPANE", frame->GetColourPanel().GetParent(), ID_COLOURPANE, wxCLASSINFO(wxPanel)},
  };
  for (const Row& row : rows) {
    // An ASSERT, because the checks after it call methods on the pointer.
    ASSERT_NE(row.control, nullptr) << row.name;
    // The lookup returns the first window of that name below the frame, so this also fails if
    // another window with the same name is found earlier.
    EXPECT_EQ(wxWindow::FindWindowByName(row.name, frame), row.control) << row.name;
    EXPECT_EQ(row.control->GetId(), row.id) << row.name;
    EXPECT_TRUE(row.control->IsKindOf(row.kind)) << row.name;
  }
  // The panels live in the splitters on the source panel, the colours and
  // the render button in one pane; each panel holds its own controls.
  EXPECT_EQ(frame->GetPreviewSplitter()->GetParent(), Source());
  EXPECT_EQ(frame->GetPreviewPanel().GetParent(), frame->GetPreviewSplitter());
  EXPECT_EQ(frame->GetParameterPanel().GetParent(), frame->GetColumnsSplitter());
  EXPECT_EQ(frame->GetTreePanel().GetParent(), frame->GetTreeSplitter());
  EXPECT_EQ(texmill_test::RenderButton(frame)->GetParent(), frame->GetColourPanel().GetParent());
  EXPECT_EQ(frame->GetTreePanel().GetTreeCtrl()->GetParent(), &frame->GetTreePanel());
  EXPECT_EQ(frame->GetColourPanel().GetListBox()->GetParent(), &frame->GetColourPanel());
  EXPECT_EQ(frame->GetPreviewPanel().GetGauge()->GetParent(), &frame->GetPreviewPanel());
  EXPECT_EQ(frame->GetStatusBar()->GetParent(), frame.get());
}

// Holds the identifiers to three rules: no two are equal, none lies in the toolkit's reserved
// range, and all are positive.
TEST_F(WindowAtStart, IdentifiersAreDistinctAndClearOfReservedOnes)
{
  // The commands that the toolkit has stock identifiers for use them.
  EXPECT_NE(frame->GetMenuBar()->FindItem(wxID_OPEN), nullptr);
  EXPECT_NE(frame->GetMenuBar()->FindItem(wxID_SAVE), nullptr);
  EXPECT_NE(frame->GetMenuBar()->FindItem(wxID_SAVEAS), nullptr);
  EXPECT_NE(frame->GetMenuBar()->FindItem(wxID_EXIT), nullptr);
  EXPECT_NE(frame->GetMenuBar()->FindItem(wxID_ABOUT), nullptr);
  // Every other one is the window's own.
  const long ids[] = {
    ID_TREEPANEL, ID_PREVIEWPANEL, ID_TREECTRL, ID_STATICLINEDIV, ID_LISTBOXCOLORS, ID_TEXTCTRLCOLOR, ID_BUTTONCOLORADD, ID_BUTTONCOLORREMOVE,
    ID_RADIOBOXSURFACE, ID_CHECKBOXSEAM, ID_PANEL2, ID_STATICBITMAP, ID_BUTTONRENDER, ID_GAUGE, ID_PANELSRC,
    ID_MENUSAVEIMAGE, ID_MENUSAVEIMAGEAS,
    ID_MENURENDER, ID_MENURENDERGRAYSCALE, ID_MENURENDERNORMALS, ID_MENUEXPORTTERRAIN, ID_MENUEXPORTRAW,
    ID_MENUADDMODULE, ID_MENUDELETEMODULE, ID_MENUAUTORENDER, ID_MENUZOOMQUARTER, ID_MENUZOOMHALF,
    ID_MENUZOOMONE, ID_MENUZOOMDOUBLE, ID_STATUSBAR, ID_CONTEXTADDMODULE, ID_CONTEXTDELETEMODULE,
    ID_CONTEXTEDITITEM, ID_CONTEXTOPENSETTINGS, ID_CONTEXTSAVESETTINGS, ID_CONTEXTRENDER, ID_CONTEXTSAVEIMAGEAS,
    ID_MENUMAPSTATISTICS, ID_MENUEXPORTPNG16, ID_MENUEXPORTR16, ID_MENUEXPORTTIFF, ID_MENUEXPORTEXR,
    ID_MENUTERRAINVIEW, ID_SPLITPREVIEW, ID_SPLITCOLUMNS, ID_SPLITTREE, ID_COLOURPANE,
    ID_MENUPINPREVIEW, ID_MENUUNPINPREVIEW, ID_CONTEXTPINPREVIEW, ID_CONTEXTUNPINPREVIEW, ID_MENUZOOMFIT,
  };
  // A set drops duplicates, so its size equals the length of the list only if no value repeats;
  // one clash among the 52 would give 51. A new identifier in the list needs this number raised
  // too.
  const std::set<long> distinct(std::begin(ids), std::end(ids));
  EXPECT_EQ(distinct.size(), 52u);
  for (long id : ids) {
    // The timer's identifier is kept out of the list and compared with each entry instead.
    EXPECT_NE(id, ID_AUTORENDERTIMER);
    EXPECT_FALSE(id >= wxID_LOWEST && id <= wxID_HIGHEST) << id;
    // wxID_ANY is -1 and the toolkit generates negative identifiers for windows without one, so
    // positive values stay clear of both.
    EXPECT_GT(id, 0);
  }
}

TEST_F(WindowAtStart, PreviewStaysFixedAndTreeColumnLeftWhateverTheWindowSize)
{
  // Equal minimum and maximum sizes are what keep the sizers from stretching or shrinking the
  // preview.
  EXPECT_EQ(frame->GetPreviewPanel().GetPreview()->GetMinSize(), wxSize(512, 512));
  EXPECT_EQ(frame->GetPreviewPanel().GetPreview()->GetMaxSize(), wxSize(512, 512));
  // The tree column opens wide enough for the render button's text.
  EXPECT_GE(frame->GetTreePanel().GetTreeCtrl()->GetSize().x, 350);
  // The size it opened with, a larger one, and one smaller than the 512 pixel preview itself,
  // where the layout cannot fit everything.
  const wxSize sizes[] = {frame->GetSize(), wxSize(1500, 1100), wxSize(200, 150)};
  for (const wxSize& size : sizes) {
    frame->SetSize(size);
    frame->Layout();
    // Size changes can reach child windows through queued events, so these are handled before
    // anything is measured.
    texmill_test::PumpEvents(50);
    EXPECT_EQ(frame->GetPreviewPanel().GetPreview()->GetSize(), wxSize(512, 512)) << size.x << "x" << size.y;
    // The tree column is to the left of the preview.
    EXPECT_LT(frame->GetTreePanel().GetTreeCtrl()->GetScreenPosition().x, frame->GetPreviewPanel().GetPreview()->GetScreenPosition().x);
  }
}

// Covers the colour list, the surface choice, the render button, the gauge and the status bar as
// they open. Labels and texts are compared exactly, so a changed wording has to be changed here as
// well.
TEST_F(WindowAtStart, ColourBoxSurfaceAndBottomRow)
{
  wxListBox* list = frame->GetColourPanel().GetListBox();
  ASSERT_EQ(list->GetCount(), 2u);
  // The points stand in ascending order of position, white at -1.0 and black at 1.0.
  EXPECT_EQ(list->GetString(0), "-1.0=rgba(255,255,255,255)");
  EXPECT_EQ(list->GetString(1), "1.0=rgba(0,0,0,255)");
  EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
  // Asserted before use, since a window without a tooltip returns null here.
  ASSERT_NE(list->GetToolTip(), nullptr);
  EXPECT_EQ(list->GetToolTip()->GetTip(), "Doubleclick an item to pick RGB values.");
  EXPECT_EQ(frame->GetColourPanel().GetEntryText()->GetValue(), "0.0=rgba(128,128,128,255)");
  EXPECT_EQ(frame->GetColourPanel().GetAddPointButton()->GetLabel(), "Add Point");
  EXPECT_EQ(frame->GetColourPanel().GetRemoveButton()->GetLabel(), "Remove");

  wxRadioBox* surface = frame->GetColourPanel().GetSurfaceRadioBox();
  EXPECT_EQ(surface->GetLabel(), "Select Render Surface");
  ASSERT_EQ(surface->GetCount(), 3u);
  EXPECT_EQ(surface->GetString(0), "Plane");
  EXPECT_EQ(surface->GetString(1), "Cylinder");
  EXPECT_EQ(surface->GetString(2), "Sphere");
  EXPECT_EQ(surface->GetSelection(), 0);

  wxCheckBox* seamless = frame->GetColourPanel().GetSeamlessCheckBox();
  EXPECT_EQ(seamless->GetLabel(), "Seamless");
  EXPECT_TRUE(seamless->IsShown());
  EXPECT_FALSE(seamless->GetValue());
  ASSERT_NE(seamless->GetToolTip(), nullptr);
  EXPECT_EQ(seamless->GetToolTip()->GetTip(), "Output a tileable planar texture.");

  wxButton* render = texmill_test::RenderButton(frame);
  EXPECT_EQ(render->GetLabel(), "Render Selected Node");
  EXPECT_TRUE(render->IsEnabled());
  EXPECT_EQ(render->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(render->GetFont().GetPointSize(), 10);

  EXPECT_EQ(frame->GetPreviewPanel().GetGauge()->GetRange(), 100);
  EXPECT_EQ(frame->GetPreviewPanel().GetGauge()->GetValue(), 0);
  EXPECT_TRUE(frame->GetPreviewPanel().GetGauge()->IsVertical() == false);

  EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 1);
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "");
}

// Uses no fixture, because it has to destroy the frame itself. The weak reference becomes null
// once the window is deleted, which is how the end of the frame is seen.
TEST(WindowTimer, RunsEveryTwoSecondsFromConstructionUntilDestruction)
{
  wxWeakRef<TexmillFrame> frame = new TexmillFrame(nullptr);
  // A reference to the controller's own timer, not a copy, so it is read only before Destroy().
  wxTimer& timer = frame->GetRenderController().GetAutoRenderTimer();
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_EQ(timer.GetInterval(), 2000);
  EXPECT_FALSE(timer.IsOneShot());
  EXPECT_EQ(timer.GetId(), ID_AUTORENDERTIMER);
  // The owner is the window that receives the timer events, here the frame itself.
  EXPECT_EQ(timer.GetOwner(), frame.get());
  frame->Destroy();
  // Destroy() on a top-level window only queues the deletion, which happens later in the event
  // loop, so the test has to wait for it rather than check at once.
  EXPECT_TRUE(texmill_test::WaitFor([&] { return !frame; }));
}

// ---------------------------------------------------------------------------
// Menus

namespace
{

// The expected form of one menu entry, used for the menu bar and the context menu alike.
struct MenuRow
{
  long id; // wxID_SEPARATOR for a separator
  // The full label, with '&' and the accelerator after the tab; null for a separator.
  const char* text;
  int accelFlags;
  int accelKey; // 0: no accelerator
};

const long kSeparator = wxID_SEPARATOR;

// Compares a menu with its expected rows in order, one level deep: the entries of a submenu are
// not looked at. The label and the parsed accelerator are checked separately, so a text such as
// "Alt-F4" must also have been understood as Alt and F4.
void ExpectMenu(const wxMenu& menu, const std::vector<MenuRow>& rows)
{
  const wxMenuItemList& items = menu.GetMenuItems();
  // Guards rows[i] in the loop, where i advances in step with the list iterator.
  ASSERT_EQ(items.GetCount(), rows.size());
  std::size_t i = 0;
  for (wxMenuItemList::const_iterator it = items.begin(); it != items.end(); ++it, ++i) {
    const wxMenuItem* item = *it;
    const MenuRow& row = rows[i];
    // Only the kind matters for a separator. The jump also keeps its null text away from the
    // comparisons below, and the loop header still advances both the iterator and i.
    if (row.id == kSeparator) {
      EXPECT_TRUE(item->IsSeparator()) << "entry " << i;
      continue;
    }
    EXPECT_EQ(item->GetId(), row.id) << row.text;
    EXPECT_EQ(item->GetItemLabel(), wxString(row.text));
    // The toolkit gives its stock commands a help text, which the window
    // never shows (below).
    EXPECT_TRUE(item->GetHelp().empty() || wxIsStockID(row.id)) << row.text;
    // GetAccel() returns a new object that the caller must delete, or null if the label names no
    // accelerator.
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    if (row.accelKey == 0) {
      EXPECT_EQ(accel, nullptr) << row.text;
    } else {
      ASSERT_NE(accel, nullptr) << row.text;
      EXPECT_EQ(accel->GetFlags(), row.accelFlags) << row.text;
      EXPECT_EQ(accel->GetKeyCode(), row.accelKey) << row.text;
    }
  }
}

} // namespace

using Menus = TexmillFrameTest;

TEST_F(Menus, MenuBarTitlesEntriesAndAccelerators)
{
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  // An ASSERT, because the menus are fetched by index 0 to 3 below.
  ASSERT_EQ(bar->GetMenuCount(), 4u);
  EXPECT_EQ(bar->GetMenuLabel(0), "&File");
  EXPECT_EQ(bar->GetMenuLabel(1), "&Edit");
  EXPECT_EQ(bar->GetMenuLabel(2), "&View");
  EXPECT_EQ(bar->GetMenuLabel(3), "&Help");

  ExpectMenu(*bar->GetMenu(0), {
    {wxID_NEW, "&New Project\tCtrl+N", wxACCEL_CTRL, 'N'},
    {ID_MENUEXAMPLES, "New from &Example", 0, 0},
    {wxID_OPEN, "&Open Settings\tCtrl+O", wxACCEL_CTRL, 'O'},
    {wxID_SAVE, "&Save Settings\tCtrl+S", wxACCEL_CTRL, 'S'},
    {wxID_SAVEAS, "S&ave Settings As...\tCtrl+A", wxACCEL_CTRL, 'A'},
    {kSeparator, nullptr, 0, 0},
    {ID_MENUSAVEIMAGE, "Save Rendered &Image\tAlt+S", wxACCEL_ALT, 'S'},
    {ID_MENUSAVEIMAGEAS, "Save Rendered I&mage As...\tAlt+A", wxACCEL_ALT, 'A'},
    {kSeparator, nullptr, 0, 0},
    {ID_MENURENDER, "&Render Selected Node\tF5", wxACCEL_NORMAL, WXK_F5},
    {ID_MENURENDERGRAYSCALE, "Render &Grayscale Map", 0, 0},
    {ID_MENURENDERNORMALS, "Render Norma&l Map", 0, 0},
    {ID_MENUEXPORTTERRAIN, "Export &TerraGen Terrain File...", 0, 0},
    {ID_MENUEXPORTRAW, "Export Raw &Heightfield File...", 0, 0},
    {ID_MENUEXPORTPNG16, "Export 16-bit &PNG Heightmap...", 0, 0},
    {ID_MENUEXPORTR16, "E&xport R16 Heightmap...", 0, 0},
    {ID_MENUEXPORTTIFF, "Export 32-bit &Float TIFF Heightmap...", 0, 0},
    {ID_MENUEXPORTEXR, "Export 32-&bit Float EXR Heightmap...", 0, 0},
    {kSeparator, nullptr, 0, 0},
    {wxID_EXIT, "&Quit\tAlt-F4", wxACCEL_ALT, WXK_F4},
  });
  ExpectMenu(*bar->GetMenu(1), {
    {wxID_UNDO, "&Undo\tCtrl+Z", wxACCEL_CTRL, 'Z'},
    {wxID_REDO, "&Redo\tCtrl+Y", wxACCEL_CTRL, 'Y'},
    {kSeparator, nullptr, 0, 0},
    {ID_MENUADDMODULE, "Add Noise &Module\tCtrl+M", wxACCEL_CTRL, 'M'},
    {ID_MENUDELETEMODULE, "&Delete Noise Module\tCtrl+R", wxACCEL_CTRL, 'R'},
    {ID_MENUMOVEMODULEUP, "Move Module U&p\tAlt+Up", wxACCEL_ALT, WXK_UP},
    {ID_MENUMOVEMODULEDOWN, "Move Module Do&wn\tAlt+Down", wxACCEL_ALT, WXK_DOWN},
  });
  // Alt+4 to Alt+1 select 1:4, 1:2, 1:1 and 2:1; Alt+0 fits.
  ExpectMenu(*bar->GetMenu(2), {
    {ID_MENUAUTORENDER, "Auto Render\tF6", wxACCEL_NORMAL, WXK_F6},
    {kSeparator, nullptr, 0, 0},
    {ID_MENUZOOMQUARTER, "Zoom 1:&4\tAlt+4", wxACCEL_ALT, '4'},
    {ID_MENUZOOMHALF, "Zoom 1:&2\tAlt+3", wxACCEL_ALT, '3'},
    {ID_MENUZOOMONE, "Zoom 1:&1\tAlt+2", wxACCEL_ALT, '2'},
    {ID_MENUZOOMDOUBLE, "&Zoom 2:1\tAlt+1", wxACCEL_ALT, '1'},
    {ID_MENUZOOMFIT, "Zoom to &Fit\tAlt+0", wxACCEL_ALT, '0'},
    {kSeparator, nullptr, 0, 0},
    {ID_MENUPINPREVIEW, "&Pin Preview to This Module", 0, 0},
    {ID_MENUUNPINPREVIEW, "&Unpin Preview", 0, 0},
    {kSeparator, nullptr, 0, 0},
    {ID_MENUMAPSTATISTICS, "Map &Statistics...", 0, 0},
    {ID_MENUTERRAINVIEW, "3D &View\tF7", wxACCEL_NORMAL, WXK_F7},
  });
  ExpectMenu(*bar->GetMenu(3), {
    {ID_MENUMODULEREFERENCE, "&Module Reference\tF1", wxACCEL_NORMAL, WXK_F1},
    {wxID_ABOUT, "&About Texmill", 0, 0},
  });
}

// Sends the highlight event by hand instead of opening a menu. The stock commands matter most
// here, as they carry help text from the toolkit that would otherwise appear in the status bar.
TEST_F(Menus, BrowsingAMenuShowsNoHelpText)
{
  // The element type is spelled out so that identifiers of different enum types can stand in one
  // list; a bare braced list would need a single type.
  for (int id : std::initializer_list<int>{wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_EXIT, wxID_ABOUT, ID_MENURENDER}) {
    // Puts a text there first, so that the empty status bar checked below must come from the
    // highlight and not from the start-up state.
    frame->SetStatusText("Done.");
    wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, id);
    highlight.SetEventObject(frame);
    // The event is handled before this call returns, so the status text can be read straight away.
    frame->ProcessWindowEvent(highlight);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "") << id;
  }
}

TEST_F(Menus, AutoRenderIsTheOnlyCheckItemAndStartsChecked)
{
  wxMenuItem* autoRender = texmill_test::AutoRenderItem(frame);
  ASSERT_NE(autoRender, nullptr);
  // The test helper and the lookup by identifier must give the very same item, since the loop
  // below excludes it by pointer.
  EXPECT_EQ(frame->GetMenuBar()->FindItem(ID_MENUAUTORENDER), autoRender);
  EXPECT_TRUE(autoRender->IsCheckable());
  EXPECT_TRUE(autoRender->IsChecked());
  wxMenuBar* bar = frame->GetMenuBar();
  for (std::size_t m = 0; m < bar->GetMenuCount(); ++m) {
    for (const wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
      if (item != autoRender) {
        EXPECT_FALSE(item->IsCheckable()) << item->GetItemLabel();
      }
    }
  }
}

// Besides the entries themselves, this checks that no context menu identifier is also used in the
// menu bar, even where both offer the same command.
TEST_F(Menus, ContextMenuHasItsOwnEntriesAndIdentifiers)
{
  wxMenu& context = frame->GetContextMenu();
  ExpectMenu(context, {
    {ID_CONTEXTADDMODULE, "&Add Noise Module", 0, 0},
    {ID_CONTEXTDELETEMODULE, "&Delete Module", 0, 0},
    {ID_CONTEXTEDITITEM, "&Edit Item", 0, 0},
    {kSeparator, nullptr, 0, 0},
    {ID_CONTEXTOPENSETTINGS, "&Open Settings", 0, 0},
    {ID_CONTEXTSAVESETTINGS, "&Save Settings", 0, 0},
    {kSeparator, nullptr, 0, 0},
    {ID_CONTEXTRENDER, "&Render to Node", 0, 0},
    {ID_CONTEXTSAVEIMAGEAS, "Save Rendered I&mage As...", 0, 0},
    {kSeparator, nullptr, 0, 0},
    {ID_CONTEXTPINPREVIEW, "&Pin Preview to This Module", 0, 0},
    {ID_CONTEXTUNPINPREVIEW, "&Unpin Preview", 0, 0},
  });
  for (const wxMenuItem* item : context.GetMenuItems()) {
    if (!item->IsSeparator()) {
      EXPECT_EQ(frame->GetMenuBar()->FindItem(item->GetId()), nullptr) << item->GetItemLabel();
    }
  }
}

namespace
{

/// The letter after a single '&' in a menu text (lower case), or 0.
wxChar Mnemonic(const wxString& label)
{
  // Stops one short of the end, since a mnemonic needs a character after the '&'. A trailing '&'
  // and an empty label therefore give 0.
  for (std::size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] == '&') {
      // A doubled '&' is a literal ampersand, and both characters are skipped. In "a&&b", i goes
      // from 1 to 2 here and to 3 in the loop header, which ends the loop with 0.
      if (label[i + 1] == '&') {
        ++i;
        continue;
      }
      // Lower case makes "&S" and "&s" count as the same letter.
      return static_cast<wxChar>(wxTolower(label[i + 1]));
    }
  }
  return 0;
}

/// Fails for every two entries of the menu (and of each submenu) that
/// share a letter: Alt and that letter would only highlight the first.
void ExpectDistinctMnemonics(const wxMenu& menu, const wxString& name)
{
  // Maps each letter to the first label that used it, so that a failure can name both entries.
  std::map<wxChar, wxString> seen;
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) {
      continue;
    }
    // The call starts with an empty map, so a submenu's letters compete only with each other. The
    // entry that opens the submenu carries on below and counts in this menu.
    if (item->IsSubMenu()) {
      ExpectDistinctMnemonics(*item->GetSubMenu(), item->GetItemLabelText());
    }
    // Cuts off the accelerator, so only the visible text is searched for the letter.
    const wxChar letter = Mnemonic(item->GetItemLabel().BeforeFirst('\t'));
    // Entries without a letter, such as "Auto Render", cannot clash.
    if (letter == 0) {
      continue;
    }
    // emplace() leaves an existing entry alone: second is then false and first points to the label
    // that took the letter earlier.
    const auto taken = seen.emplace(letter, item->GetItemLabel());
    EXPECT_TRUE(taken.second) << name << ": \"" << item->GetItemLabel() << "\" and \"" << taken.first->second
                              << "\" share the letter " << wxString(letter, 1);
  }
}

} // namespace

TEST_F(Menus, NoMenuHasTwoEntriesWithTheSameLetter)
{
  // Checks the helper itself first: a letter inside a word, a digit ahead of an escaped '&', and
  // an escaped '&' alone.
  EXPECT_EQ(Mnemonic("S&ave Settings As...\tCtrl+A"), 'a');
  EXPECT_EQ(Mnemonic("&1 /tmp/a&&b.xml"), '1');
  EXPECT_EQ(Mnemonic("a&&b"), 0);
  // With every recent file listed: their numbers are letters of the menu too.
  for (int i = 0; i < texmill::ProjectDocument::kRecentFilesMax; ++i) {
    frame->GetDocument().AddRecentFile(wxString::Format("/tmp/texmill_recent_%d.xml", i));
  }
  wxMenuBar* bar = frame->GetMenuBar();
  ExpectDistinctMnemonics(*bar->GetMenu(0), "File");
  // The last possible recent file entry must exist. Otherwise the list would not be full, and the
  // check could pass without having seen all the numbers.
  ASSERT_NE(bar->FindItem(wxID_FILE1 + texmill::ProjectDocument::kRecentFilesMax - 1), nullptr);
  std::map<wxChar, wxString> titles;
  for (std::size_t m = 0; m < bar->GetMenuCount(); ++m) {
    ExpectDistinctMnemonics(*bar->GetMenu(m), bar->GetMenuLabelText(m));
    // The menu titles share one map, as they compete on the bar itself. GetMenuLabel() keeps the
    // '&' that Mnemonic looks for, while GetMenuLabelText() strips it and so serves only as the
    // name.
    EXPECT_TRUE(titles.emplace(Mnemonic(bar->GetMenuLabel(m)), bar->GetMenuLabel(m)).second) << bar->GetMenuLabel(m);
  }
  ExpectDistinctMnemonics(frame->GetContextMenu(), "context menu");
  // The long-standing letters stay.
  const std::pair<long, const char*> kept[] = {
    {wxID_NEW, "&New Project"},         {ID_MENUEXAMPLES, "New from &Example"},
    {wxID_UNDO, "&Undo"},               {ID_MENUDELETEMODULE, "&Delete Noise Module"},
    {wxID_SAVEAS, "S&ave Settings As..."}, {ID_MENUEXPORTTERRAIN, "Export &TerraGen Terrain File..."},
  };
  for (const auto& [id, label] : kept) {
    ASSERT_NE(bar->FindItem(id), nullptr) << label;
    // Only the start is compared, because the item's label may go on with a tab and an
    // accelerator: "&New Project" matches "&New Project\tCtrl+N".
    EXPECT_TRUE(bar->FindItem(id)->GetItemLabel().StartsWith(label)) << bar->FindItem(id)->GetItemLabel();
  }
}

// ---------------------------------------------------------------------------
// The decimal-comma build's defaults

class CommaWindow : public TexmillFrameTest
{
protected:
  // Overrides the fixture's setting, so the tests of this class expect a frame whose
  // IsDecimalComma() is true.
  bool DecimalComma() const override { return true; }
};

// Checks the same defaults as the tests above, with a comma as the decimal separator in the tree,
// the colour list and the entry field.
TEST_F(CommaWindow, DefaultNumbersUseADecimalComma)
{
  ExpectDefaultTree(Tree(), true);
  EXPECT_TRUE(frame->IsDecimalComma());
  wxListBox* list = frame->GetColourPanel().GetListBox();
  ASSERT_EQ(list->GetCount(), 2u);
  // Only the comma before '=' is a decimal one; those inside rgba() separate the components and
  // are the same in both forms.
  EXPECT_EQ(list->GetString(0), "-1,0=rgba(255,255,255,255)");
  EXPECT_EQ(list->GetString(1), "1,0=rgba(0,0,0,255)");
  EXPECT_EQ(frame->GetColourPanel().GetEntryText()->GetValue(), "0,0=rgba(128,128,128,255)");
  EXPECT_EQ(frame->GetTitle(), "Texmill");
}
