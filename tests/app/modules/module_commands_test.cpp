// The add-module and delete-module commands in the main window: the choice
// dialogs they show, what they do to the project tree, the changed flag and
// the render that follows an add with Auto Render on.

#include "tests/app/gui_test_util.h"

#include "project/catalogue.h"

#include <wx/checklst.h>
#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using texmill_test::PumpEvents;
using texmill_test::SendMenuCommand;
using texmill_test::TexmillFrameTest;
using texmill_test::WaitFor;

namespace
{

// ---------------------------------------------------------------------------
// Answering the choice dialogs

/// What a choice dialog showed when it opened.
struct ChoiceSeen
{
  bool shown = false;
  wxWindow* parent = nullptr;
  /// Caption with close box, resizable, OK and Cancel buttons.
  bool standardStyle = false;
  wxString title;
  wxString message;
  wxArrayString choices;
  /// Single choice: the highlighted entry. Multiple choice: the number of
  /// checked entries.
  int initial = -2;
};

template <typename Dialog> wxListBox* FindList(Dialog* dialog)
{
  for (wxWindow* child : dialog->GetChildren()) {
    if (wxListBox* list = dynamic_cast<wxListBox*>(child)) {
      return list;
    }
  }
  return nullptr;
}

// The message is one static text per line.
template <typename Dialog> wxString MessageOf(Dialog* dialog)
{
  wxString message;
  for (wxWindow* child : dialog->GetChildren()) {
    if (wxStaticText* text = dynamic_cast<wxStaticText*>(child)) {
      if (!message.empty()) {
        message += "\n";
      }
      message += text->GetLabel();
    }
  }
  return message;
}

template <typename Dialog> void Record(Dialog* dialog, ChoiceSeen& seen)
{
  seen.shown = true;
  seen.parent = dialog->GetParent();
  const long frameStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;
  seen.standardStyle = (dialog->GetWindowStyleFlag() & frameStyle) == frameStyle &&
                       dialog->FindWindow(wxID_OK) != nullptr && dialog->FindWindow(wxID_CANCEL) != nullptr;
  seen.title = dialog->GetTitle();
  seen.message = MessageOf(dialog);
  if (wxListBox* list = FindList(dialog)) {
    seen.choices = list->GetStrings();
  }
}

/// Answers a wxSingleChoiceDialog: highlights entry index and closes with
/// result (OK unless told otherwise).
class ExpectSingleChoice : public wxExpectModalBase<wxSingleChoiceDialog, ExpectSingleChoice>
{
public:
  ExpectSingleChoice(int index, std::shared_ptr<ChoiceSeen> seen = nullptr, int result = wxID_OK)
    : m_index(index), m_seen(seen ? std::move(seen) : std::make_shared<ChoiceSeen>()), m_result(result)
  {
  }

protected:
  int OnInvoked(wxSingleChoiceDialog* dialog) const override
  {
    Record(dialog, *m_seen);
    m_seen->initial = dialog->GetSelection();
    if (m_result == wxID_OK) {
      dialog->SetSelection(m_index);
    }
    return m_result;
  }

private:
  int m_index;
  std::shared_ptr<ChoiceSeen> m_seen;
  int m_result;
};

/// Closes a wxSingleChoiceDialog without accepting it.
ExpectSingleChoice CancelSingleChoice(std::shared_ptr<ChoiceSeen> seen = nullptr, int result = wxID_CANCEL)
{
  return ExpectSingleChoice(0, std::move(seen), result);
}

/// Answers a wxMultiChoiceDialog as a user would: checks the entries and
/// presses OK (which takes the checks into the dialog), or cancels.
class ExpectMultiChoice : public wxExpectModalBase<wxMultiChoiceDialog, ExpectMultiChoice>
{
public:
  ExpectMultiChoice(std::vector<int> chosen, std::shared_ptr<ChoiceSeen> seen = nullptr, int result = wxID_OK)
    : m_chosen(std::move(chosen)), m_seen(seen ? std::move(seen) : std::make_shared<ChoiceSeen>()),
      m_result(result)
  {
  }

protected:
  int OnInvoked(wxMultiChoiceDialog* dialog) const override
  {
    Record(dialog, *m_seen);
    m_seen->initial = 0;
    if (wxCheckListBox* checks = dynamic_cast<wxCheckListBox*>(FindList(dialog))) {
      wxArrayInt checked;
      m_seen->initial = static_cast<int>(checks->GetCheckedItems(checked));
    }
    if (m_result == wxID_OK) {
      wxArrayInt selections;
      for (int i : m_chosen) {
        selections.Add(i);
      }
      dialog->SetSelections(selections);
      dialog->TransferDataFromWindow();
    }
    return m_result;
  }

private:
  std::vector<int> m_chosen;
  std::shared_ptr<ChoiceSeen> m_seen;
  int m_result;
};

int TypeIndex(const wxString& name)
{
  for (std::size_t i = 0; i < texmill::ModuleTypeCount(); ++i) {
    if (name == texmill::GetModuleType(i).name) {
      return static_cast<int>(i);
    }
  }
  ADD_FAILURE() << "no module type " << name;
  return 0;
}

wxArrayString Strings(std::initializer_list<const char*> texts)
{
  wxArrayString strings;
  for (const char* text : texts) {
    strings.Add(text);
  }
  return strings;
}

// ---------------------------------------------------------------------------
// Fixture

class ModuleCommands : public TexmillFrameTest
{
protected:
  void SetUp() override
  {
    TexmillFrameTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    // Keep any render quick, and let each test switch Auto Render on itself.
    Tree()->SetItemText(Tree()->GetRootItem(), "Project Default 32x32");
    texmill_test::AutoRenderItem(frame)->Check(false);
    texmill_test::TakeFirstSelection(frame);
    frame->GetRenderController().SetChanged(false);
    frame->SetStatusText(wxEmptyString);
  }

  wxTreeItemId Modules() const
  {
    wxTreeItemIdValue cookie;
    return Tree()->GetFirstChild(Tree()->GetRootItem(), cookie);
  }

  static std::vector<wxTreeItemId> ChildrenOf(wxTreeCtrl* tree, const wxTreeItemId& item)
  {
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
         child = tree->GetNextChild(item, cookie)) {
      children.push_back(child);
    }
    return children;
  }

  wxArrayString LabelsUnder(const wxTreeItemId& item) const
  {
    wxArrayString labels;
    for (const wxTreeItemId& child : ChildrenOf(Tree(), item)) {
      labels.Add(Tree()->GetItemText(child));
    }
    return labels;
  }

  wxTreeItemId ModuleAt(std::size_t n) const
  {
    const std::vector<wxTreeItemId> modules = ChildrenOf(Tree(), Modules());
    return n < modules.size() ? modules[n] : wxTreeItemId();
  }

  /// Appends a module item with one parameter line, as a loaded project
  /// would hold it.
  wxTreeItemId AppendGenerator(const wxString& label)
  {
    const wxTreeItemId item = Tree()->AppendItem(Modules(), label);
    Tree()->AppendItem(item, "Frequency=1.0");
    Tree()->SetItemBold(item);
    return item;
  }

  /// Every item's depth, label and boldness, for "nothing changed" checks.
  wxString Snapshot() const
  {
    wxString text;
    SnapshotOf(Tree()->GetRootItem(), 0, text);
    return text;
  }

  void Select(const wxTreeItemId& item)
  {
    Tree()->SelectItem(item);
    frame->GetRenderController().SetChanged(false);
  }

  /// Whether a texture render has completed since the status bar and the
  /// current image were last cleared: the status bar says "Done." and a
  /// 32 x 32 picture is the current image.
  bool Rendered() const
  {
    return frame->GetStatusBar()->GetStatusText() == "Done." && frame->GetPreviewPanel().GetImage().IsOk() &&
           frame->GetPreviewPanel().GetImage().GetWidth() == 32 && frame->GetPreviewPanel().GetImage().GetHeight() == 32;
  }

private:
  void SnapshotOf(const wxTreeItemId& item, int depth, wxString& text) const
  {
    text << wxString(' ', depth * 2) << Tree()->GetItemText(item) << (Tree()->IsBold(item) ? " [bold]" : "") << "\n";
    for (const wxTreeItemId& child : ChildrenOf(Tree(), item)) {
      SnapshotOf(child, depth + 1, text);
    }
  }
};

class CommaModuleCommands : public ModuleCommands
{
protected:
  bool DecimalComma() const override { return true; }
};

} // namespace

// ---------------------------------------------------------------------------
// The type dialog

TEST_F(ModuleCommands, TypeDialogOffersTheCatalogueOnItsFirstEntry)
{
  const wxString before = Snapshot();
  auto seen = std::make_shared<ChoiceSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), CancelSingleChoice(seen));

  ASSERT_TRUE(seen->shown);
  EXPECT_EQ(seen->parent, frame.get());
  EXPECT_TRUE(seen->standardStyle);
  EXPECT_EQ(seen->title, "Please choose a Noise Module");
  EXPECT_EQ(seen->message, "Add Module");
  ASSERT_EQ(seen->choices.size(), 27u);
  EXPECT_EQ(seen->choices, texmill::ModuleListTexts());
  EXPECT_EQ(seen->choices[0], "Generator: Billow");
  EXPECT_EQ(seen->choices[26], "Miscellaneous: Cache (1 source module required)");
  EXPECT_EQ(seen->initial, 0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
}

TEST_F(ModuleCommands, OnlyOkAcceptsTheTypeDialog)
{
  const wxString before = Snapshot();
  for (int result : {wxID_CANCEL, wxID_CLOSE, wxID_NO}) {
    wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), CancelSingleChoice(nullptr, result));
    EXPECT_EQ(Snapshot(), before) << "dialog result " << result;
  }
}

// Both the Edit menu and the context menu reach the same command.
TEST_F(ModuleCommands, MenuAndContextMenuBothAddAModule)
{
  for (long id : {ID_MENUADDMODULE, ID_CONTEXTADDMODULE}) {
    const std::size_t before = Tree()->GetChildrenCount(Modules(), false);
    wxTEST_DIALOG(EXPECT_TRUE(SendMenuCommand(frame, id)), ExpectSingleChoice(TypeIndex("Const")));
    EXPECT_EQ(Tree()->GetChildrenCount(Modules(), false), before + 1) << "command " << id;
    EXPECT_EQ(Tree()->GetItemText(Tree()->GetSelection()), "Const") << "command " << id;
  }
}

// ---------------------------------------------------------------------------
// Adding

TEST_F(ModuleCommands, GeneratorGoesBelowTheLastModuleBoldExpandedAndSelected)
{
  // The window starts with the root selected: no module item is.
  Select(Tree()->GetRootItem());
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), ExpectSingleChoice(TypeIndex("Voronoi")));

  EXPECT_EQ(LabelsUnder(Modules()), Strings({"Perlin", "Voronoi"}));
  const wxTreeItemId added = ModuleAt(1);
  ASSERT_TRUE(added.IsOk());
  EXPECT_EQ(LabelsUnder(added), Strings({"EnableDistance=true", "Displacement=1.0", "Frequency=1.0", "Seed=0"}));
  EXPECT_TRUE(Tree()->IsBold(added));
  EXPECT_TRUE(Tree()->IsExpanded(added));
  EXPECT_EQ(Tree()->GetSelection(), added);
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
}

// The window, not the catalogue, decides which number format a new module
// gets.
TEST_F(CommaModuleCommands, NewModuleGetsDecimalCommaDefaults)
{
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), ExpectSingleChoice(TypeIndex("Clamp")),
                ExpectSingleChoice(0));
  EXPECT_EQ(LabelsUnder(Tree()->GetSelection()),
            Strings({"SourceModule=0 Perlin", "LowerBound=-1,0", "UpperBound=1,0"}));
}

TEST_F(ModuleCommands, AbsAsksForOneSourceAmongTheModules)
{
  auto seen = std::make_shared<ChoiceSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), ExpectSingleChoice(TypeIndex("Abs")),
                ExpectSingleChoice(0, seen));

  ASSERT_TRUE(seen->shown);
  EXPECT_EQ(seen->parent, frame.get());
  EXPECT_TRUE(seen->standardStyle);
  EXPECT_EQ(seen->title, "Select source module");
  EXPECT_EQ(seen->message, "Please choose one source module:");
  EXPECT_EQ(seen->choices, Strings({"Perlin"}));
  EXPECT_EQ(seen->initial, 0);

  EXPECT_EQ(LabelsUnder(Modules()), Strings({"Perlin", "Abs"}));
  const wxTreeItemId added = ModuleAt(1);
  EXPECT_EQ(LabelsUnder(added), Strings({"SourceModule=0 Perlin"}));
  EXPECT_TRUE(Tree()->IsBold(added));
  EXPECT_EQ(Tree()->GetSelection(), added);
}

TEST_F(ModuleCommands, SingleSourceIsTheHighlightedEntryOfModulesDownToTheSelection)
{
  AppendGenerator("Perlin");
  AppendGenerator("Perlin");
  AppendGenerator("Billow");
  // With the third module selected, the fourth is no candidate and the new
  // module goes between them.
  Select(ModuleAt(2));
  auto seen = std::make_shared<ChoiceSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_CONTEXTADDMODULE), ExpectSingleChoice(TypeIndex("Turbulence")),
                ExpectSingleChoice(2, seen));

  EXPECT_EQ(seen->choices, Strings({"Perlin", "Perlin", "Perlin"}));
  EXPECT_EQ(LabelsUnder(Modules()), Strings({"Perlin", "Perlin", "Perlin", "Turbulence", "Billow"}));
  EXPECT_EQ(LabelsUnder(ModuleAt(3)),
            Strings({"SourceModule=2 Perlin", "Frequency=1.0", "Power=1.0", "Roughness=3", "Seed=0"}));
}

// The multiple-choice prompt depends on the number of sources; more
// entries than needed are cut to the first ones, in list order.
TEST_F(ModuleCommands, SeveralSourcesAreChosenInAMultipleChoiceDialog)
{
  AppendGenerator("Billow");
  AppendGenerator("RidgedMulti");
  AppendGenerator("Voronoi");
  AppendGenerator("Spheres");
  const wxArrayString candidates = Strings({"Perlin", "Billow", "RidgedMulti", "Voronoi", "Spheres"});
  const struct
  {
    const char* type;
    const char* message;
    std::vector<int> chosen;
    std::vector<const char*> lines;
  } cases[] = {
      {"Add", "Please choose two source modules:", {1, 3}, {"SourceModule=1 Billow", "SourceModule=3 Voronoi"}},
      {"Max",
       "Please choose two source modules:",
       {0, 2, 3, 4},
       {"SourceModule=0 Perlin", "SourceModule=2 RidgedMulti"}},
      {"Select",
       "Please choose three source modules:",
       {0, 1, 2, 3, 4},
       {"SourceModule=0 Perlin", "SourceModule=1 Billow", "SourceModule=2 RidgedMulti", "EdgeFalloff=0.0",
        "LowerBound=-1.0", "UpperBound=1.0"}},
      {"Displace",
       "Please choose four source modules:",
       {0, 1, 3, 4},
       {"SourceModule=0 Perlin", "SourceModule=1 Billow", "SourceModule=3 Voronoi", "SourceModule=4 Spheres"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Selecting the last module offers all of them and appends the new one.
    Select(ModuleAt(4));
    auto seen = std::make_shared<ChoiceSeen>();
    wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), ExpectSingleChoice(TypeIndex(c.type)),
                  ExpectMultiChoice(c.chosen, seen));

    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->parent, frame.get());
    EXPECT_TRUE(seen->standardStyle);
    EXPECT_EQ(seen->title, "Select source modules");
    EXPECT_EQ(seen->message, c.message);
    EXPECT_EQ(seen->choices, candidates);
    EXPECT_EQ(seen->initial, 0) << "entries chosen when the dialog opened";

    const wxTreeItemId added = ModuleAt(5);
    EXPECT_EQ(Tree()->GetItemText(added), c.type);
    wxArrayString lines;
    for (const char* line : c.lines) {
      lines.Add(line);
    }
    EXPECT_EQ(LabelsUnder(added), lines);
    EXPECT_EQ(Tree()->GetSelection(), added);
    Tree()->Delete(added);
  }
}

// Every way the command can fail leaves the tree as it was, and does not
// render even with Auto Render on.
TEST_F(ModuleCommands, IncompleteModulesAreTakenOutAgain)
{
  texmill_test::AutoRenderItem(frame)->Check(true);
  const wxString before = Snapshot();

  // Only the default Perlin: no type with two sources fits, and no further
  // dialog opens.
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), ExpectSingleChoice(TypeIndex("Add")));
  EXPECT_EQ(Snapshot(), before) << "too few modules";

  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), ExpectSingleChoice(TypeIndex("Abs")),
                CancelSingleChoice());
  EXPECT_EQ(Snapshot(), before) << "single source cancelled";

  AppendGenerator("Billow");
  AppendGenerator("Voronoi");
  AppendGenerator("Spheres");
  const wxString withFour = Snapshot();
  const struct
  {
    const char* what;
    const char* type;
    std::vector<int> chosen;
    int result;
  } cases[] = {
      {"one of two", "Multiply", {2}, wxID_OK},
      {"none of two", "Power", {}, wxID_OK},
      {"two of two cancelled", "Min", {0, 1}, wxID_CANCEL},
      {"two of three", "Blend", {0, 3}, wxID_OK},
      {"three of four", "Displace", {0, 1, 2}, wxID_OK},
  };
  for (const auto& c : cases) {
    if (c.result == wxID_OK) {
      // Too few ticks: the dialog says how many the type needs (a real one
      // then stays open; this one is answered with its OK regardless).
      auto said = std::make_shared<texmill_test::MessageBoxSeen>();
      wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), ExpectSingleChoice(TypeIndex(c.type)),
                    ExpectMultiChoice(c.chosen, nullptr, c.result), texmill_test::ExpectMessageBox(said));
      EXPECT_TRUE(said->message.StartsWith(wxString(c.type) + " needs ")) << c.what << ": " << said->message;
    } else {
      wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), ExpectSingleChoice(TypeIndex(c.type)),
                    ExpectMultiChoice(c.chosen, nullptr, c.result));
    }
    EXPECT_EQ(Snapshot(), withFour) << c.what;
  }

  PumpEvents(50);
  EXPECT_FALSE(Rendered());
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), wxEmptyString);
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
}

// ---------------------------------------------------------------------------
// The sources dialog driven for real

/// Lets the sources dialog open for real and drives it from inside with
/// drive; answers the type dialog with typeIndex and keeps every message box.
class RealSourcesDialog : public wxModalDialogHook
{
public:
  RealSourcesDialog(int typeIndex, std::function<void(wxMultiChoiceDialog*)> drive)
    : m_typeIndex(typeIndex), m_drive(std::move(drive))
  {
    Register();
  }
  ~RealSourcesDialog() override { Unregister(); }

  std::vector<wxString> messages;
  std::vector<wxString> captions;

protected:
  int Enter(wxDialog* dialog) override
  {
    if (wxSingleChoiceDialog* single = dynamic_cast<wxSingleChoiceDialog*>(dialog)) {
      single->SetSelection(m_typeIndex);
      return wxID_OK;
    }
    if (wxMessageDialog* message = dynamic_cast<wxMessageDialog*>(dialog)) {
      messages.push_back(message->GetMessage());
      captions.push_back(message->GetCaption());
      return wxID_OK;
    }
    if (wxMultiChoiceDialog* multi = dynamic_cast<wxMultiChoiceDialog*>(dialog)) {
      multi->CallAfter([this, multi] {
        m_drive(multi);
        // A failed step must not leave the test waiting on an open dialog.
        if (!WaitFor([multi] { return !multi->IsModal(); }, 3000)) {
          ADD_FAILURE() << "the sources dialog stayed open";
          multi->EndModal(wxID_CANCEL);
        }
      });
    }
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

private:
  int m_typeIndex;
  std::function<void(wxMultiChoiceDialog*)> m_drive;
};

bool Xdotool(const std::string& arguments)
{
  return std::system(("xdotool " + arguments).c_str()) == 0;
}

bool RealClick(wxWindow* window)
{
  const wxRect rect = window->GetScreenRect();
  return Xdotool("mousemove --sync " + std::to_string(rect.x + rect.width / 2) + " " +
                 std::to_string(rect.y + rect.height / 2) + " click 1");
}

std::vector<int> Ticked(wxCheckListBox* list)
{
  std::vector<int> ticked;
  for (unsigned i = 0; i < list->GetCount(); ++i) {
    if (list->IsChecked(i)) {
      ticked.push_back(static_cast<int>(i));
    }
  }
  return ticked;
}

// Two ticks for a type that needs three: OK says how many it needs and the
// dialog stays open with its ticks; a third tick and OK add the module.
TEST_F(ModuleCommands, TooFewTicksAreRefusedWithTheNumberTheTypeNeeds)
{
  AppendGenerator("Billow");
  AppendGenerator("Voronoi");
  Select(ModuleAt(2));
  std::vector<int> tickedAfterRefusal;
  bool openAfterRefusal = false;
  bool driven = false;
  RealSourcesDialog* hookPtr = nullptr;
  const auto tick = [](wxCheckListBox* list, int row) {
    // The keyboard's way: the list opens on its first row; down to the
    // next, and space ticks it.
    const std::vector<int> before = Ticked(list);
    EXPECT_TRUE(Xdotool(row == 0 ? "key space" : "key Down space")) << row;
    EXPECT_TRUE(WaitFor([&] { return Ticked(list) != before; }, 3000)) << "row " << row << " not ticked";
  };
  RealSourcesDialog hook(TypeIndex("Blend"), [&](wxMultiChoiceDialog* dialog) {
    ASSERT_TRUE(WaitFor([dialog] { return dialog->IsShownOnScreen(); }));
    wxCheckListBox* list = dynamic_cast<wxCheckListBox*>(FindList(dialog));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(texmill_test::FocusForKeys(list));
    tick(list, 0);
    tick(list, 1);
    ASSERT_EQ(Ticked(list), std::vector<int>({0, 1}));
    ASSERT_TRUE(RealClick(dialog->FindWindow(wxID_OK)));
    EXPECT_TRUE(WaitFor([&] { return !hookPtr->messages.empty(); }, 3000)) << "no message";
    PumpEvents(100);
    openAfterRefusal = dialog->IsShown();
    tickedAfterRefusal = Ticked(list);
    ASSERT_TRUE(texmill_test::FocusForKeys(list));
    tick(list, 2);
    ASSERT_TRUE(RealClick(dialog->FindWindow(wxID_OK)));
    driven = true;
  });
  hookPtr = &hook;
  SendMenuCommand(frame, ID_MENUADDMODULE);
  ASSERT_TRUE(driven);
  ASSERT_EQ(hook.messages.size(), 1u);
  EXPECT_EQ(hook.messages[0], "Blend needs three source modules: tick three.");
  EXPECT_EQ(hook.captions[0], "Select source modules");
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(tickedAfterRefusal, std::vector<int>({0, 1}));
  EXPECT_EQ(Tree()->GetItemText(ModuleAt(3)), "Blend");
  EXPECT_EQ(LabelsUnder(ModuleAt(3)),
            Strings({"SourceModule=0 Perlin", "SourceModule=1 Billow", "SourceModule=2 Voronoi"}));
}

// ---------------------------------------------------------------------------
// Rendering after an add

TEST_F(ModuleCommands, AutoRenderRendersAfterAnAddAndAfterACancelledTypeDialog)
{
  const struct
  {
    const char* what;
    bool autoRender;
    bool add;
  } cases[] = {
      {"add, Auto Render on", true, true},
      {"type dialog cancelled, Auto Render on", true, false},
      {"add, Auto Render off", false, true},
      {"type dialog cancelled, Auto Render off", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Select(ModuleAt(0));
    texmill_test::AutoRenderItem(frame)->Check(c.autoRender);
    frame->SetStatusText(wxEmptyString);
    frame->GetPreviewPanel().GetImage() = wxImage();
    frame->GetRenderController().SetModuleNames(wxArrayString());
    if (c.add) {
      wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), ExpectSingleChoice(TypeIndex("Cylinders")));
    } else {
      wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUADDMODULE), CancelSingleChoice());
    }

    if (c.autoRender) {
      EXPECT_TRUE(WaitFor([this] { return Rendered(); }))
          << "status: " << frame->GetStatusBar()->GetStatusText();
      // The render reached the selected module: the new one after an add.
      ASSERT_FALSE(frame->GetRenderController().GetModuleNames().IsEmpty());
      EXPECT_EQ(frame->GetRenderController().GetModuleNames().Last(), c.add ? "Cylinders" : "Perlin");
    } else {
      PumpEvents(50);
      EXPECT_FALSE(Rendered());
      EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), wxEmptyString);
    }
    EXPECT_FALSE(frame->GetRenderController().HasChanges());
  }
}

// ---------------------------------------------------------------------------
// Deleting

TEST_F(ModuleCommands, DeletingAModuleRemovesItsBranchAndMarksTheProjectChanged)
{
  AppendGenerator("Billow");
  AppendGenerator("Voronoi");
  for (long id : {ID_MENUDELETEMODULE, ID_CONTEXTDELETEMODULE}) {
    Select(ModuleAt(0));
    const wxString next = Tree()->GetItemText(ModuleAt(1));
    const std::size_t itemsBefore = Tree()->GetCount();
    const std::size_t branch = Tree()->GetChildrenCount(ModuleAt(0), true) + 1;
    EXPECT_TRUE(SendMenuCommand(frame, id));
    EXPECT_EQ(Tree()->GetCount(), itemsBefore - branch) << "command " << id;
    EXPECT_EQ(Tree()->GetItemText(ModuleAt(0)), next) << "command " << id;
    EXPECT_TRUE(frame->GetRenderController().HasChanges()) << "command " << id;
  }
  EXPECT_EQ(LabelsUnder(Modules()), Strings({"Voronoi"}));
}

TEST_F(ModuleCommands, SectionsTheRootAndParametersAreNotDeleted)
{
  // A bold "Colors" section, as a settings file may bring one.
  Tree()->SetItemBold(Tree()->AppendItem(Tree()->GetRootItem(), "Colors"));
  const wxString before = Snapshot();
  const std::vector<wxTreeItemId> items = {Tree()->GetRootItem(),        Item("Modules"),
                                           Item("Renderer"),             Item("PlanarVedodir"),
                                           Item("SphericalVedodir"),     Item("CylindricalVedodir"),
                                           Item("Colors"),               Item("Frequency=1.0"),
                                           Item("LightElev=45.0")};
  for (const wxTreeItemId& item : items) {
    ASSERT_TRUE(item.IsOk());
    Select(item);
    for (long id : {ID_MENUDELETEMODULE, ID_CONTEXTDELETEMODULE}) {
      SendMenuCommand(frame, id);
      EXPECT_EQ(Snapshot(), before) << Tree()->GetItemText(item) << ", command " << id;
      EXPECT_FALSE(frame->GetRenderController().HasChanges()) << Tree()->GetItemText(item) << ", command " << id;
    }
  }

  Tree()->UnselectAll();
  SendMenuCommand(frame, ID_MENUDELETEMODULE);
  EXPECT_EQ(Snapshot(), before) << "nothing selected";
  EXPECT_FALSE(frame->GetRenderController().HasChanges());
}
