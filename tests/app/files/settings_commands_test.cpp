// Saving and loading the project through the window: the frame operations,
// the menu and context commands, their dialogs and messages.

#include "files_test_util.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/radiobox.h>
#include <wx/xml/xml.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace texmill_test;

namespace
{

bool Exists(const std::string& path)
{
  return std::filesystem::exists(path);
}

// A small project: Modules with one Perlin, Renderer with one planar
// section holding the given EnableSeamless line (none when empty), and two
// colour entries.
std::string SmallProject(const std::string& rootLabel, const std::string& seamlessLine)
{
  // "Seed=7" differs from the default project's "Seed=0", which lets tests prove a load by looking
  // for it. Both arguments go into the XML unescaped. The root has no Surface attribute, which the
  // surface tests below rely on.
  std::string planar = "  <Item Data=\"PlanarVedodir\">\n";
  if (!seamlessLine.empty()) {
    planar += "   <Item Data=\"" + seamlessLine + "\"/>\n";
  }
  planar += "   <Item Data=\"LowerXBound=-1.0\"/>\n  </Item>\n";
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<TexmillSettings Data=\"" +
         rootLabel +
         "\">\n"
         " <Item Data=\"Modules\">\n  <Item Data=\"Perlin\">\n   <Item Data=\"Seed=7\"/>\n  </Item>\n </Item>\n"
         " <Item Data=\"Renderer\">\n" +
         planar +
         " </Item>\n"
         " <ColorItem Color=\"-1.0=rgba(1,2,3,255)\"/>\n"
         " <ColorItem Color=\"1.0=rgba(4,5,6,255)\"/>\n"
         "</TexmillSettings>\n";
}

// The helpers are used in a fixed order: edit, take a snapshot, save, spoil, load, then compare
// with ExpectedAfterLoad of the snapshot. Without the spoiling, a load that did nothing could
// pass.
class SettingsFile : public FilesTest
{
protected:
  /// Changes the default project in ways a save and load must keep:
  /// another label, markup and non-ASCII text, a third colour, a bold
  /// module item expanded (a load collapses it again).
  void EditProject()
  {
    // The size differs from the default 512x512, so a label that is not read again after the load
    // shows up in the width and height.
    Tree()->SetItemText(Tree()->GetRootItem(), "Project Mine 64x32");
    // The markup characters must be escaped in an XML attribute and turned back on loading.
    // FromUTF8 makes the text independent of the locale the test runs in.
    Tree()->SetItemText(Item("Seed=0"), wxString::FromUTF8("Seed=0 <&>\"' \xc3\xa4\xe2\x82\xac"));
    frame->GetColourPanel().GetListBox()->Append("0.5=rgba(10,20,30,40)");
    Tree()->Expand(Item("Perlin"));
    Tree()->Expand(Item("SphericalVedodir"));
  }

  /// Leaves the project unlike what was saved.
  void SpoilProject()
  {
    Tree()->Delete(Item("Renderer"));
    Tree()->SetItemText(Tree()->GetRootItem(), "Project Other 16x16");
    frame->GetColourPanel().GetListBox()->Clear();
    // The flag is cleared so that a true HasChanges after the load must come from the load itself.
    frame->GetRenderController().SetChanged(false);
  }

  /// What a load must give back: the tree as saved, but collapsed with
  /// only the root and its first two children expanded.
  std::vector<TreeRowSeen> ExpectedAfterLoad(std::vector<TreeRowSeen> rows)
  {
    for (TreeRowSeen& row : rows) {
      // Only the expansion is replaced; labels, depths and boldness stay as they were saved.
      // "Perlin" at depth 2 was expanded by EditProject and becomes collapsed, while "Modules" at
      // depth 1 becomes expanded whatever it was before.
      row.expanded = row.depth == 0 || (row.depth == 1 && (row.label == "Modules" || row.label == "Renderer"));
    }
    return rows;
  }
};

// ---------------------------------------------------------------------------
// Save and load give the project back

TEST_F(SettingsFile, FrameOperationsRestoreTreeBoldnessColoursAndExpansion)
{
  EditProject();
  const std::vector<TreeRowSeen> saved = SnapshotTree(Tree());
  const std::vector<wxString> colours = ColourEntries(frame->GetColourPanel().GetListBox());
  const std::string path = PathOf("project.xml");

  frame->SaveSettingsFile(path);
  EXPECT_EQ(StatusText(), "Settings saved to " + wxString(path));
  SpoilProject();
  frame->LoadSettingsFile(path);

  EXPECT_EQ(SnapshotTree(Tree()), ExpectedAfterLoad(saved));
  EXPECT_EQ(ColourEntries(frame->GetColourPanel().GetListBox()), colours);
  EXPECT_EQ(Tree()->GetItemTextColour(Tree()->GetRootItem()), wxColour(0, 0, 255));
  // The label was read: size, name and title follow it.
  EXPECT_EQ(frame->GetRenderController().GetWidth(), 64u);
  EXPECT_EQ(frame->GetRenderController().GetHeight(), 32u);
  // The file loaded is the project's: named in the title.
  EXPECT_EQ(frame->GetTitle(), "Texmill - Mine (project.xml)");
  EXPECT_TRUE(frame->GetRenderController().HasChanges());
}

TEST_F(SettingsFile, CommandsSaveAsThenOpenRestoreTheProject)
{
  EditProject();
  const std::vector<TreeRowSeen> saved = SnapshotTree(Tree());
  const std::vector<wxString> colours = ColourEntries(frame->GetColourPanel().GetListBox());
  const std::string path = PathOf("via commands.xml");

  auto seenSave = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVEAS), ExpectFileDialog(seenSave, path));
  // Fatal, because the open that follows would have nothing to load.
  ASSERT_TRUE(Exists(path));
  SpoilProject();
  auto seenOpen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectFileDialog(seenOpen, path));

  EXPECT_EQ(SnapshotTree(Tree()), ExpectedAfterLoad(saved));
  EXPECT_EQ(ColourEntries(frame->GetColourPanel().GetListBox()), colours);
  EXPECT_TRUE(frame->GetRenderController().HasChanges());
}

// The default project as the command writes it, element by element.
TEST_F(SettingsFile, SaveAsWritesTheDefaultProjectElementByElement)
{
  const std::string path = PathOf("default.xml");
  auto seen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVEAS), ExpectFileDialog(seen, path));
  EXPECT_EQ(StatusText(), "Settings saved to " + wxString(path));

  wxXmlDocument doc;
  // Read back with the wxWidgets parser and not through the program's own loader, so that an error
  // made alike in saving and loading cannot hide.
  ASSERT_TRUE(doc.Load(path, "UTF-8"));
  EXPECT_EQ(doc.GetVersion(), "1.0");
  EXPECT_EQ(doc.GetFileEncoding().Lower(), "utf-8");
  const wxXmlNode* root = doc.GetRoot();
  ASSERT_NE(root, nullptr);

  // Depth below the root element, element name and its one attribute.
  struct Element
  {
    int depth;
    std::string name;
    std::string attribute;
    std::string value;
  };
  std::vector<Element> seenElements;
  // Held in a std::function so that the lambda can call itself through the captured reference.
  // Depth 0 is for the root's direct children.
  std::function<void(const wxXmlNode*, int)> walk = [&](const wxXmlNode* node, int depth) {
    for (const wxXmlNode* c = node->GetChildren(); c != nullptr; c = c->GetNext()) {
      if (c->GetType() != wxXML_ELEMENT_NODE) {
        // Text nodes come from the line breaks and indentation between elements and must be blank.
        // Other kinds of node, such as comments, fail here too.
        EXPECT_TRUE(c->GetType() == wxXML_TEXT_NODE && c->IsWhitespaceOnly()) << "stray content";
        continue;
      }
      const wxXmlAttribute* attribute = c->GetAttributes();
      // A fatal check inside the lambda leaves only this call of walk and not the test. The
      // elements skipped that way are then noticed by the count further down.
      ASSERT_NE(attribute, nullptr);
      EXPECT_EQ(attribute->GetNext(), nullptr) << "one attribute per element";
      // Stored before going down, so a parent comes before its children, in the order in which the
      // file is read. The table below is written in the same order.
      seenElements.push_back({depth, c->GetName().utf8_string(), attribute->GetName().utf8_string(),
                              attribute->GetValue().utf8_string()});
      walk(c, depth + 1);
    }
  };
  EXPECT_EQ(root->GetName(), "TexmillSettings");
  // The fallback text tells an attribute that is absent from one that is there but empty.
  EXPECT_EQ(root->GetAttribute("Data", "missing"), "Project Default 512x512");
  walk(root, 0);

  // Depth and label of each Item element in file order. A change to the default project's modules
  // or renderer settings has to be made here as well.
  const std::vector<std::pair<int, std::string>> items = {
    {0, "Modules"},
    {1, "Perlin"},
    {2, "Frequency=1.0"},
    {2, "Lacunarity=2.0"},
    {2, "OctaveCount=6"},
    {2, "Persistence=0.5"},
    {2, "Quality=QUALITY_BEST"},
    {2, "Seed=0"},
    {0, "Renderer"},
    {1, "LightAzimuth=45.0"},
    {1, "LightBrightness=1.0"},
    {1, "LightColor=rgba(255,255,255,0)"},
    {1, "LightContrast=1.0"},
    {1, "LightElev=45.0"},
    {1, "LightIntensity=1.0"},
    {1, "PlanarVedodir"},
    {2, "EnableSeamless=false"},
    {2, "LowerXBound=-1.0"},
    {2, "UpperXBound=1.0"},
    {2, "LowerZBound=-1.0"},
    {2, "UpperZBound=1.0"},
    {1, "SphericalVedodir"},
    {2, "SouthLatBound=-90.0"},
    {2, "NorthLatBound=90.0"},
    {2, "WestLonBound=-180.0"},
    {2, "EastLonBound=180.0"},
    {1, "CylindricalVedodir"},
    {2, "LowerAngleBound=-180.0"},
    {2, "UpperAngleBound=180.0"},
    {2, "LowerHeightBound=-10.0"},
    {2, "UpperHeightBound=10.0"},
  };
  // The table has 31 entries and two colours follow them, so 33 elements are expected. The check
  // is fatal because the loops below index the list by these counts.
  ASSERT_EQ(seenElements.size(), items.size() + 2);
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(seenElements[i].depth, items[i].first) << i;
    EXPECT_EQ(seenElements[i].name, "Item") << i;
    EXPECT_EQ(seenElements[i].attribute, "Data") << i;
    EXPECT_EQ(seenElements[i].value, items[i].second) << i;
  }
  const char* const colours[] = {"-1.0=rgba(255,255,255,255)", "1.0=rgba(0,0,0,255)"};
  for (std::size_t i = 0; i < 2; ++i) {
    // The colours come after all the items, at indices 31 and 32, and lie directly below the root
    // element.
    const Element& e = seenElements[items.size() + i];
    EXPECT_EQ(e.depth, 0);
    EXPECT_EQ(e.name, "ColorItem");
    EXPECT_EQ(e.attribute, "Color");
    EXPECT_EQ(e.value, colours[i]);
  }
}

// ---------------------------------------------------------------------------
// Files that are refused leave the project alone

struct RefusedCase
{
  // Used as the end of the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  std::string content; ///< empty: no file at all
  const char* message;
  const char* problem; ///< what the message says is wrong, after the file's name
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct. Failures then show the case's short name and not a dump of its bytes.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
  *os << c.what;
}

// Adds the parameter to the fixture, which keeps the helpers of SettingsFile and the window at
// hand.
class RefusedFile : public SettingsFile, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedFile, ShowsItsMessageAndChangesNothing)
{
  const RefusedCase& c = GetParam();
  const std::string path = PathOf("refused.xml");
  // Empty content leaves the path without a file, for the "Missing" case. The "Empty" case
  // therefore holds a line break, so that a file is written.
  if (!c.content.empty()) {
    WriteText(path, c.content);
  }
  // Checked beforehand because some of the refused files say EnableSeamless=false. If the loader
  // applied that line before it refused the label, the check at the end would see it.
  frame->GetColourPanel().GetSeamlessCheckBox()->SetValue(true);
  const std::vector<TreeRowSeen> before = SnapshotTree(Tree());
  const std::vector<wxString> colours = ColourEntries(frame->GetColourPanel().GetListBox());
  const wxString title = frame->GetTitle();

  auto seen = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(frame->LoadSettingsFile(path), ExpectMessageBox(seen));

  // The message's own text first, then the file and what is wrong with it.
  EXPECT_EQ(seen->message, wxString(c.message) + "\n\n" + path + ":\n" + c.problem + ".");
  EXPECT_EQ(seen->caption, "Message");
  // The style is checked in two parts: OK and centred must both be set, and no button that offers
  // a choice may be. An icon flag would not matter.
  EXPECT_EQ(seen->style & (wxOK | wxCENTRE), wxOK | wxCENTRE);
  EXPECT_EQ(seen->style & (wxCANCEL | wxYES_NO), 0);
  EXPECT_EQ(SnapshotTree(Tree()), before);
  EXPECT_EQ(ColourEntries(frame->GetColourPanel().GetListBox()), colours);
  EXPECT_EQ(frame->GetTitle(), title);
  // The size is that of the default project, since nothing of the refused label may have been
  // taken over.
  EXPECT_EQ(frame->GetRenderController().GetWidth(), 512u);
  EXPECT_EQ(frame->GetRenderController().GetHeight(), 512u);
  EXPECT_TRUE(frame->GetColourPanel().GetSeamlessCheckBox()->GetValue());
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
}

INSTANTIATE_TEST_SUITE_P(
  Files, RefusedFile,
  ::testing::Values(
    RefusedCase{"ForeignLabel", SmallProject("Projekt X 512x512", "EnableSeamless=false"),
                "Failed to read Project XML settings.",
                "the root element's Data attribute \"Projekt X 512x512\" is not a project label "
                "\"Project NAME WIDTHxHEIGHT\""},
    RefusedCase{"LabelWithoutSize", SmallProject("Project Default", "EnableSeamless=false"),
                "Failed to read Project XML settings.",
                "the root element's Data attribute \"Project Default\" is not a project label "
                "\"Project NAME WIDTHxHEIGHT\""},
    RefusedCase{"NoLabel", "<TexmillSettings><Item Data=\"Modules\"/></TexmillSettings>",
                "Failed to read Project XML settings.", "the root element TexmillSettings has no Data attribute"},
    RefusedCase{"NotXml", "Project Default 512x512\nModules\n", "Failed to load XML settings.",
                "line 1, column 1: syntax error"},
    RefusedCase{"CutShort", SmallProject("Project Default 512x512", "").substr(0, 120),
                "Failed to load XML settings.", "line 4, column 3: unclosed token"},
    RefusedCase{"Mismatched", "<TexmillSettings Data=\"Project A 8x8\">\n <Item Data=\"Modules\">\n</TexmillSettings>\n",
                "Failed to load XML settings.", "line 3, column 3: mismatched tag"},
    RefusedCase{"Empty", "\n", "Failed to load XML settings.", "line 2, column 1: no element found"},
    RefusedCase{"Missing", "", "Failed to load XML settings.", "there is no such file"}),
  [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.what); });

// The same through the Open command.
TEST_F(SettingsFile, OpenCommandShowsTheMessageForARefusedLabel)
{
  const std::string path = PathOf("projekt.xml");
  WriteText(path, SmallProject("Projekt X 512x512", ""));
  const std::vector<TreeRowSeen> before = SnapshotTree(Tree());
  auto dialog = std::make_shared<FileDialogSeen>();
  auto box = std::make_shared<MessageBoxSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_CONTEXTOPENSETTINGS), ExpectFileDialog(dialog, path),
                ExpectMessageBox(box));
  // The text after the file's name is left to the parameterised test; here it matters that the
  // command shows the same message after its file dialog.
  EXPECT_TRUE(box->message.StartsWith("Failed to read Project XML settings.\n\n" + path + ":\n")) << box->message;
  EXPECT_EQ(SnapshotTree(Tree()), before);
}

// ---------------------------------------------------------------------------
// The Seamless check box follows the file, and only the file's own line

struct SeamlessCase
{
  const char* what;
  // An empty text makes SmallProject leave the line out altogether, which is not the same as a
  // line that says false.
  const char* line; ///< the EnableSeamless line in the file, or ""
  bool checkedBefore;
  bool checkedAfter;
};

void PrintTo(const SeamlessCase& c, std::ostream* os)
{
  *os << c.what;
}

class SeamlessOnLoad : public SettingsFile, public ::testing::WithParamInterface<SeamlessCase>
{
};

TEST_P(SeamlessOnLoad, SetsTheCheckBoxFromTheFile)
{
  const SeamlessCase& c = GetParam();
  const std::string path = PathOf("seamless.xml");
  WriteText(path, SmallProject("Project Default 512x512", c.line));
  // Where the file has a valid line, the box starts in the opposite state, so the load has to
  // change it. Where it has none, both starting states are tried.
  frame->GetColourPanel().GetSeamlessCheckBox()->SetValue(c.checkedBefore);

  frame->LoadSettingsFile(path);

  EXPECT_EQ(frame->GetColourPanel().GetSeamlessCheckBox()->GetValue(), c.checkedAfter);
  // When the box is meant to stay as it was, a load that failed would look the same. This item
  // exists only in the file, so it rules that out.
  ASSERT_TRUE(Item("Seed=7").IsOk()) << "the file was not loaded";
}

// "TRUE" starts from an unchecked box: if the comparison ignored case, the box would become
// checked and the case would fail.
INSTANTIATE_TEST_SUITE_P(
  Lines, SeamlessOnLoad,
  ::testing::Values(SeamlessCase{"TrueChecks", "EnableSeamless=true", false, true},
                    SeamlessCase{"FalseUnchecks", "EnableSeamless=false", true, false},
                    SeamlessCase{"NoLineKeepsChecked", "", true, true},
                    SeamlessCase{"NoLineKeepsUnchecked", "", false, false},
                    // Compared exactly: other spellings are plain labels.
                    SeamlessCase{"OtherSpellingKeeps", "EnableSeamless=TRUE", false, false}),
  [](const ::testing::TestParamInfo<SeamlessCase>& info) { return std::string(info.param.what); });

TEST_F(SettingsFile, LoadingKeepsTheSurfaceAndTheSeamlessBoxVisibility)
{
  const std::string path = PathOf("surface.xml");
  WriteText(path, SmallProject("Project Default 512x512", "EnableSeamless=true"));
  wxRadioBox* surface = frame->GetColourPanel().GetSurfaceRadioBox();
  surface->SetSelection(2);
  // SetSelection sends no event, so the surface's handler has not run and the box has to be hidden
  // by hand.
  frame->GetColourPanel().GetSeamlessCheckBox()->Hide();

  frame->LoadSettingsFile(path);

  EXPECT_EQ(surface->GetSelection(), 2);
  EXPECT_FALSE(frame->GetColourPanel().GetSeamlessCheckBox()->IsShown());
  // The value is taken from the file even while the box is hidden.
  EXPECT_TRUE(frame->GetColourPanel().GetSeamlessCheckBox()->GetValue());
}

// ---------------------------------------------------------------------------
// Which command asks, and how

struct DialogCase
{
  const char* what;
  long command;
  bool nameRemembered; ///< a settings file name is set before the command
  // Decides more than the check of the style: the open bit also tells the test to write the file
  // beforehand and which results to look for.
  long mode;           ///< the dialog's open/save/overwrite bits
  const char* title;
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
  *os << c.what;
}

class SettingsDialog : public SettingsFile, public ::testing::WithParamInterface<DialogCase>
{
};

TEST_P(SettingsDialog, AsksWithTheCommandsDialog)
{
  const DialogCase& c = GetParam();
  const std::string path = PathOf("asked.xml");
  // An open needs a file to read. For a save the path stays free, so that finding a file there
  // later proves it was written.
  if (c.mode & wxFD_OPEN) {
    WriteText(path, SmallProject("Project Default 512x512", ""));
  }
  const wxString remembered = PathOf("remembered.xml");
  if (c.nameRemembered) {
    // Only the name is set and no file is made. In the Open case the file must still be absent at
    // the end, which shows that opening wrote nothing to the old path.
    frame->GetDocument().GetSavedFiles().settings = remembered;
  }

  auto seen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, c.command), ExpectFileDialog(seen, path));

  EXPECT_EQ(seen->count, 1);
  // The dialog must belong to the window, so that it is modal to it.
  EXPECT_EQ(seen->parent, frame.get());
  EXPECT_EQ(seen->message, c.title);
  EXPECT_EQ(seen->wildcard, "XML Files (*.xml)|*.xml");
  EXPECT_EQ(FileDialogMode(seen->style), c.mode);
  if (c.mode & wxFD_OPEN) {
    EXPECT_TRUE(Item("Seed=7").IsOk()) << "the file was not loaded";
    // The file opened is where a plain save writes from now on.
    EXPECT_EQ(frame->GetDocument().GetSavedFiles().settings, wxString(path));
    EXPECT_FALSE(Exists(remembered.utf8_string()));
  } else {
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(frame->GetDocument().GetSavedFiles().settings, wxString(path));
    EXPECT_EQ(StatusText(), "Settings saved to " + wxString(path));
  }
}

// A plain save with a remembered name is missing from this table because it shows no dialog;
// SecondPlainSaveWritesWithoutADialog covers it. FirstSave expects no overwrite bit, in contrast
// to the Save As commands.
INSTANTIATE_TEST_SUITE_P(
  Commands, SettingsDialog,
  ::testing::Values(DialogCase{"FirstSave", wxID_SAVE, false, wxFD_SAVE, "Save Settings As"},
                    DialogCase{"SaveAs", wxID_SAVEAS, false, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, "Save Settings As"},
                    DialogCase{"SaveAsWithName", wxID_SAVEAS, true, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                               "Save Settings As"},
                    DialogCase{"ContextSaveWithName", ID_CONTEXTSAVESETTINGS, true,
                               wxFD_SAVE | wxFD_OVERWRITE_PROMPT, "Save Settings As"},
                    DialogCase{"Open", wxID_OPEN, true, wxFD_OPEN, "Open Settings"},
                    DialogCase{"ContextOpen", ID_CONTEXTOPENSETTINGS, false, wxFD_OPEN, "Open Settings"}),
  [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.what); });

TEST_F(SettingsFile, SecondPlainSaveWritesWithoutADialog)
{
  const std::string path = PathOf("first.xml");
  auto first = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVE), ExpectFileDialog(first, path));
  ASSERT_EQ(first->count, 1);
  // Removed so that the content read at the end must come from the second save.
  std::filesystem::remove(path);
  Tree()->SetItemText(Item("Seed=0"), "Seed=42");
  // Emptied because the second save shows the same text as the first, and an old message would
  // pass for a new one.
  frame->GetStatus().SetStatusText("");

  auto second = std::make_shared<FileDialogSeen>();
  // If a dialog came up all the same, Cancel would keep it from writing elsewhere, and the count
  // below would report it.
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVE),
                ExpectFileDialog(second, PathOf("elsewhere.xml"), wxID_CANCEL).Optional());

  EXPECT_EQ(second->count, 0) << "a dialog was shown";
  EXPECT_EQ(StatusText(), "Settings saved to " + wxString(path));
  const std::vector<unsigned char> bytes = ReadBytes(path);
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Seed=42"), std::string::npos);
}

TEST_F(SettingsFile, CancelledDialogsChangeNothing)
{
  // A marker text: it is still there at the end only if none of the five commands wrote to the
  // status bar.
  frame->GetStatus().SetStatusText("before");
  // The list's type is spelled out so that the command ids, which need not share one type, are all
  // converted to long.
  for (const long command : std::initializer_list<long>{wxID_SAVE, wxID_SAVEAS, ID_CONTEXTSAVESETTINGS,
                             wxID_OPEN, ID_CONTEXTOPENSETTINGS}) {
    const std::vector<TreeRowSeen> before = SnapshotTree(Tree());
    auto seen = std::make_shared<FileDialogSeen>();
    wxTEST_DIALOG(SendMenuCommand(frame, command), ExpectFileDialog(seen, PathOf("no.xml"), wxID_CANCEL));
    EXPECT_EQ(seen->count, 1);
    EXPECT_EQ(SnapshotTree(Tree()), before);
  }
  EXPECT_EQ(StatusText(), "before");
  EXPECT_TRUE(frame->GetDocument().GetSavedFiles().settings.empty());
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
  // No other file is made in this test, so an empty folder shows that none of the cancelled saves
  // wrote anything.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A file that cannot be written is not announced as saved, and its name is
// not remembered: the next plain save asks again. (A folder in the file's
// place cannot be written over, whoever runs the test.)
TEST_F(SettingsFile, UnwritableFileIsReportedAndNotRemembered)
{
  const std::string path = PathOf("folder.xml");
  std::filesystem::create_directory(path);
  auto seen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVEAS), ExpectFileDialog(seen, path));

  EXPECT_TRUE(StatusText().StartsWith("Error: ")) << StatusText();
  // The error must name the file, and not just say that something failed.
  EXPECT_NE(StatusText().Find(path), wxNOT_FOUND);
  EXPECT_TRUE(frame->GetDocument().GetSavedFiles().settings.empty());

  auto again = std::make_shared<FileDialogSeen>();
  // Were the failed name remembered, this plain save would go straight to it and the expected
  // dialog would not appear, which fails the test.
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVE), ExpectFileDialog(again, path, wxID_CANCEL));
  EXPECT_EQ(again->count, 1);
}

} // namespace

// ---------------------------------------------------------------------------
// The surface travels with the project

namespace
{

void ChooseSurface(TexmillFrame* frame, int selection)
{
  wxRadioBox* surface = frame->GetColourPanel().GetSurfaceRadioBox();
  // SetSelection alone changes the radio box without an event. The selection is set first and the
  // event sent afterwards, so the handler finds the control as it would be after a click.
  surface->SetSelection(selection);
  wxCommandEvent event(wxEVT_COMMAND_RADIOBOX_SELECTED, ID_RADIOBOXSURFACE);
  event.SetInt(selection);
  event.SetEventObject(surface);
  // The event is handled before this returns, so callers can check the result at once.
  surface->ProcessWindowEvent(event);
}

} // namespace

TEST_F(SettingsFile, TheSurfaceIsSavedAndLoadedWithTheProject)
{
  const struct
  {
    // The numbers are positions in the surface radio box: 0 for Plane, 1 for Cylinder and 2 for
    // Sphere.
    int selection;
    const char* attribute;
  } cases[] = {{1, "Cylinder"}, {2, "Sphere"}, {0, "Plane"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attribute);
    ChooseSurface(frame, c.selection);
    const std::string path = PathOf(std::string(c.attribute) + ".xml");
    frame->SaveSettingsFile(path);
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(path));
    EXPECT_EQ(doc.GetRoot()->GetAttribute("Surface"), c.attribute);

    // Another surface, then the file's comes back, Seamless shown with it.
    ChooseSurface(frame, (c.selection + 1) % 3);
    frame->LoadSettingsFile(path);
    EXPECT_EQ(frame->GetColourPanel().GetSurfaceRadioBox()->GetSelection(), c.selection);
    // The Seamless box belongs to the plane only, so it must be shown for selection 0 and hidden
    // for the other two.
    EXPECT_EQ(frame->GetColourPanel().GetSeamlessCheckBox()->IsShown(), c.selection == 0);
  }

  // A file from before the attribute leaves the surface as it is.
  const std::string old = PathOf("old.xml");
  WriteText(old, SmallProject("Project Old 8x8", "EnableSeamless=false"));
  // Sphere is chosen, because a loader that fell back to the first surface would then be noticed.
  ChooseSurface(frame, 2);
  frame->LoadSettingsFile(old);
  EXPECT_EQ(Tree()->GetItemText(Tree()->GetRootItem()), "Project Old 8x8");
  EXPECT_EQ(frame->GetColourPanel().GetSurfaceRadioBox()->GetSelection(), 2);
  EXPECT_FALSE(frame->GetColourPanel().GetSeamlessCheckBox()->IsShown());
}

// ---------------------------------------------------------------------------
// Unsaved changes are asked about

namespace
{

struct PromptSeen
{
  // Counted and not just flagged, so that a question asked twice for one command is found.
  int count = 0;
  wxString message;
  wxString yes, no, cancel;
  long style = 0;
};

// Answers "Save changes to the project?" and keeps what it showed.
class ExpectSavePrompt : public wxExpectModalBase<wxMessageDialog, ExpectSavePrompt>
{
public:
  ExpectSavePrompt(std::shared_ptr<PromptSeen> seen, int answer) : m_seen(std::move(seen)), m_answer(answer) {}

protected:
  // Called in place of showing the dialog; the value returned is what the program gets from
  // ShowModal. The method is const, so what was seen goes into the shared record and not into the
  // object.
  int OnInvoked(wxMessageDialog* dialog) const override
  {
    ++m_seen->count;
    m_seen->message = dialog->GetMessage();
    m_seen->yes = dialog->GetYesLabel();
    m_seen->no = dialog->GetNoLabel();
    m_seen->cancel = dialog->GetCancelLabel();
    m_seen->style = dialog->GetMessageDialogStyle();
    return m_answer;
  }

private:
  // Shared with the test, which reads the record after the command has finished.
  std::shared_ptr<PromptSeen> m_seen;
  int m_answer;
};

// A button label without its mnemonic mark ("&" here, "_" in GTK).
wxString Plain(wxString label)
{
  // "&Save" and "_Save" both become "Save". Underscores that are part of a label would go too, so
  // this suits only the simple labels checked here.
  label.Replace("&", "");
  label.Replace("_", "");
  return label;
}

void ExpectThePrompt(const PromptSeen& seen, const wxString& project = "Default")
{
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.message, "Save changes to " + project + "?");
  EXPECT_EQ(Plain(seen.yes), "Save");
  EXPECT_EQ(Plain(seen.no), "Discard");
  EXPECT_EQ(Plain(seen.cancel), "Cancel");
  // Masked, so that an icon or a default button in the style makes no difference.
  EXPECT_EQ(seen.style & (wxYES_NO | wxCANCEL), wxYES_NO | wxCANCEL);
}

} // namespace

class SavePrompt : public SettingsFile
{
protected:
  // Sends the click straight to the button's handlers, with its own id and itself as the source,
  // and returns when they are done. No mouse and no focus are needed.
  void Click(wxButton* button)
  {
    wxCommandEvent event(wxEVT_COMMAND_BUTTON_CLICKED, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
  }

  /// A change through a handler, as the user makes it.
  void ClickSeamless()
  {
    wxCheckBox* seamless = frame->GetColourPanel().GetSeamlessCheckBox();
    // SetValue sends no event, so the event below, carrying the new state, is what makes this
    // count as an edit. A second call sets the box back, but through another edit.
    seamless->SetValue(!seamless->GetValue());
    wxCommandEvent event(wxEVT_COMMAND_CHECKBOX_CLICKED, ID_CHECKBOXSEAM);
    event.SetInt(seamless->GetValue() ? 1 : 0);
    event.SetEventObject(seamless);
    seamless->ProcessWindowEvent(event);
  }
};

TEST_F(SavePrompt, EditsMarkTheTitleUntilTheProjectIsSaved)
{
  EXPECT_FALSE(frame->GetDocument().IsModified());
  EXPECT_EQ(frame->GetTitle(), "Texmill");
  // Renders change nothing the user made.
  Click(texmill_test::RenderButton(frame));
  // The render gives the title its project name but no star.
  EXPECT_FALSE(frame->GetDocument().IsModified());
  EXPECT_EQ(frame->GetTitle(), "Texmill - Default");

  // Each entry makes one edit through the window's handlers. The order matters at the end:
  // "Seed=0" lies below "Perlin", so the module must be deleted last or the label edit would have
  // no item.
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
    {"Seamless", [this] { ClickSeamless(); }},
    {"surface", [this] { ChooseSurface(frame, 1); }},
    {"label", [this] {
       Tree()->SelectItem(Item("Seed=0"));
       // Sent by hand with the new text in it, as the tree would send it when the user ends an
       // edit.
       wxTreeEvent event(wxEVT_TREE_END_LABEL_EDIT, Tree(), Item("Seed=0"));
       event.SetLabel("Seed=1");
       Tree()->ProcessWindowEvent(event);
     }},
    {"colour", [this] {
       // ChangeValue sends no text event, so it is the click on the button that has to count as
       // the edit.
       frame->GetColourPanel().GetEntryText()->ChangeValue("0.5=rgba(1,2,3,255)");
       Click(frame->GetColourPanel().GetAddPointButton());
     }},
    {"module deleted", [this] {
       Tree()->SelectItem(Item("Perlin"));
       SendMenuCommand(frame, ID_MENUDELETEMODULE);
     }},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.first);
    // Cleared before each edit, so that the mark seen afterwards comes from that edit and not from
    // an earlier one.
    frame->GetDocument().SetModified(false);
    EXPECT_EQ(frame->GetTitle(), "Texmill - Default");
    edit.second();
    EXPECT_TRUE(frame->GetDocument().IsModified());
    EXPECT_EQ(frame->GetTitle(), "Texmill - Default *");
  }

  // Saving clears the mark, and so does loading.
  const std::string path = PathOf("saved.xml");
  auto seen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_SAVE), ExpectFileDialog(seen, path));
  EXPECT_FALSE(frame->GetDocument().IsModified());
  EXPECT_EQ(frame->GetTitle(), "Texmill - Default (saved.xml)");
  ClickSeamless();
  EXPECT_EQ(frame->GetTitle(), "Texmill - Default (saved.xml) *");
  frame->GetDocument().SetModified(false);
  // Modified again before the load, so that the cleared mark afterwards is the work of the load.
  ClickSeamless();
  frame->LoadSettingsFile(path);
  EXPECT_FALSE(frame->GetDocument().IsModified());
  EXPECT_EQ(frame->GetTitle(), "Texmill - Default (saved.xml)");
}

TEST_F(SavePrompt, NothingIsAskedWithoutChanges)
{
  // Open goes straight to its file dialog.
  auto open = std::make_shared<FileDialogSeen>();
  // The save question is not in the list of expected dialogs, so the test would fail if it came up
  // first.
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectFileDialog(open, PathOf("x.xml"), wxID_CANCEL));
  EXPECT_EQ(open->count, 1);
  // Quit closes the window.
  SendMenuCommand(frame, wxID_EXIT);
  // The fixture's frame is a weak reference that turns null when the window is deleted. That
  // happens some time after the command, hence the wait.
  EXPECT_TRUE(WaitFor([this] { return !frame; }));
}

TEST_F(SavePrompt, QuitAsksAndFollowsTheAnswer)
{
  // The menu's Quit and the window's own close (Alt+F4, the close box).
  const std::vector<std::pair<const char*, std::function<void(TexmillFrame*)>>> ways = {
    {"Quit", [](TexmillFrame* f) { SendMenuCommand(f, wxID_EXIT); }},
    {"close", [](TexmillFrame* f) { f->Close(); }},
  };
  // The first pass goes through Cancel, Save without a file and Discard, then makes a new window.
  // The second ends earlier, at Save with a remembered file, because the window is gone by then.
  for (const auto& way : ways) {
    SCOPED_TRACE(way.first);
    // Cancel: the window stays, with its changes.
    ClickSeamless();
    auto cancelled = std::make_shared<PromptSeen>();
    wxTEST_DIALOG(way.second(frame), ExpectSavePrompt(cancelled, wxID_CANCEL));
    ExpectThePrompt(*cancelled);
    // A closed window is deleted only later, so the test lets events run before it decides that
    // the window has stayed.
    PumpEvents(100);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->GetDocument().IsModified());

    // Save to the remembered file: written, then the window goes.
    if (std::string(way.first) == "close") {
      const std::string path = PathOf("remembered.xml");
      // With a path remembered, the Save answer writes without a file dialog, and none is expected
      // here.
      frame->GetDocument().GetSavedFiles().settings = path;
      auto saved = std::make_shared<PromptSeen>();
      wxTEST_DIALOG(way.second(frame), ExpectSavePrompt(saved, wxID_YES));
      ExpectThePrompt(*saved);
      EXPECT_TRUE(Exists(path));
      EXPECT_TRUE(WaitFor([this] { return !frame; }));
      // Leaves the test and not just the pass, so "close" must remain the last of the ways.
      return;
    }

    // Save without a file: the file dialog asks; cancelling it keeps the window.
    auto unsaved = std::make_shared<PromptSeen>();
    auto noFile = std::make_shared<FileDialogSeen>();
    // Two dialogs follow each other here. Cancelling the second must stop the whole quit, or the
    // changes would be lost although the user chose to save them.
    wxTEST_DIALOG(way.second(frame), ExpectSavePrompt(unsaved, wxID_YES),
                  ExpectFileDialog(noFile, PathOf("never.xml"), wxID_CANCEL));
    ExpectThePrompt(*unsaved);
    EXPECT_EQ(noFile->count, 1);
    PumpEvents(100);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(Exists(PathOf("never.xml")));

    // Discard: the window goes.
    auto discarded = std::make_shared<PromptSeen>();
    wxTEST_DIALOG(way.second(frame), ExpectSavePrompt(discarded, wxID_NO));
    ExpectThePrompt(*discarded);
    EXPECT_TRUE(WaitFor([this] { return !frame; }));
    // A fresh window for the next way.
    frame = new TexmillFrame(nullptr, wxID_ANY, false);
    frame->GetRenderController().GetAutoRenderTimer().Stop();
    frame->Show();
    ASSERT_TRUE(WaitFor([this] { return frame->IsShownOnScreen(); }));
  }
}

TEST_F(SavePrompt, SaveAnswerAsksForAFileWhenThereIsNone)
{
  ClickSeamless();
  const std::string path = PathOf("chosen.xml");
  auto seen = std::make_shared<PromptSeen>();
  auto file = std::make_shared<FileDialogSeen>();
  // The command runs through question, file dialog, save and close in one go, so both answers must
  // be given in this order.
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_EXIT), ExpectSavePrompt(seen, wxID_YES), ExpectFileDialog(file, path));
  ExpectThePrompt(*seen);
  EXPECT_TRUE(Exists(path));
  EXPECT_TRUE(WaitFor([this] { return !frame; }));
}

TEST_F(SavePrompt, OpenAsksAndFollowsTheAnswer)
{
  const std::string other = PathOf("other.xml");
  WriteText(other, SmallProject("Project Other 8x8", "EnableSeamless=false"));

  // Cancel: no file dialog, the project stays.
  ClickSeamless();
  auto cancelled = std::make_shared<PromptSeen>();
  // Only the question is expected, so a file dialog after Cancel would fail the test.
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectSavePrompt(cancelled, wxID_CANCEL));
  ExpectThePrompt(*cancelled);
  EXPECT_EQ(Tree()->GetItemText(Tree()->GetRootItem()), "Project Default 512x512");
  EXPECT_TRUE(frame->GetDocument().IsModified());

  // Save: the project is written first, then the file dialog opens.
  const std::string saved = PathOf("mine.xml");
  // Giving the project a file leaves just one file dialog in the sequence, the one that opens the
  // other project.
  frame->GetDocument().GetSavedFiles().settings = saved;
  auto save = std::make_shared<PromptSeen>();
  auto openAfterSave = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_CONTEXTOPENSETTINGS), ExpectSavePrompt(save, wxID_YES),
                ExpectFileDialog(openAfterSave, other));
  ExpectThePrompt(*save);
  EXPECT_TRUE(Exists(saved));
  EXPECT_EQ(Tree()->GetItemText(Tree()->GetRootItem()), "Project Other 8x8");
  EXPECT_FALSE(frame->GetDocument().IsModified());

  // Discard: nothing written, the file opens.
  std::filesystem::remove(saved);
  ClickSeamless();
  auto discard = std::make_shared<PromptSeen>();
  auto openAfterDiscard = std::make_shared<FileDialogSeen>();
  // The project's file is now other.xml itself, so a save made in spite of Discard would go there.
  // It would put "Project Other" back in place of this text, and the root label checked below
  // would not read "Third".
  WriteText(other, SmallProject("Project Third 8x8", "EnableSeamless=false"));
  wxTEST_DIALOG(SendMenuCommand(frame, wxID_OPEN), ExpectSavePrompt(discard, wxID_NO),
                ExpectFileDialog(openAfterDiscard, other));
  // The name is now that of the project opened in the step before, and no longer the default.
  ExpectThePrompt(*discard, "Other");
  EXPECT_FALSE(Exists(saved));
  EXPECT_EQ(Tree()->GetItemText(Tree()->GetRootItem()), "Project Third 8x8");
  EXPECT_FALSE(frame->GetDocument().IsModified());
}
