/*
 * Runs undoable project changes against an in-memory project and checks that they can be taken
 * back and made again exactly. A command or setter usually changes the project first, and a
 * ProjectEdit is then made to describe that change, so the first call on a finished step is Revert
 * and Apply follows it. States are compared as text from Snapshot, which covers the tree, the
 * colour list and the surface settings. The later tests cover item paths and moving a module past
 * its neighbour, including the refusals that must leave the project untouched.
 */
#include "project/edits.h"

#include "project/catalogue.h"
#include "project/default_project.h"
#include "project/memory_tree.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace texmill;

namespace
{

// A project with every part a step can change.
struct Project
{
  MemoryTree tree;
  MemoryColourList colours;
  MemorySurfaceSettings surface;
  // Refers to the three members above, so it has to be declared after them. A copied Project would
  // have parts that still work on the original's members, so helpers take the project by
  // reference.
  ProjectParts parts{tree, colours, surface};

  Project()
  {
    // False asks for decimal points, the form that the labels in these tests use.
    FillDefaultProject(tree, false);
    colours.Append("-1.0=rgba(255,255,255,255)");
    colours.Append("1.0=rgba(0,0,0,255)");
    ExpandRootAndSections(tree);
  }

  TreeItem Modules() const { return tree.GetFirstChild(tree.GetRoot()); }
  // Counts from 0 in tree order, the same number a SourceModule line uses: in a fresh project
  // Module(0) is Perlin. Looked up anew on each call, so the result follows adds, deletes and
  // moves.
  TreeItem Module(std::size_t n) const { return tree.GetChild(Modules(), n); }
  TreeItem Renderer() const { return tree.GetChild(tree.GetRoot(), 1); }

  // Appends a module item with the given lines, as a loaded file holds it.
  void AddModuleItem(const char* label, std::vector<wxString> lines, bool expanded)
  {
    // Goes in last and renumbers nothing, so any SourceModule number in the lines must already be
    // right for the final order.
    const TreeItem item = tree.AppendItem(Modules(), label);
    tree.SetBold(item);
    for (const wxString& line : lines) {
      tree.AppendItem(item, line);
    }
    if (expanded) {
      tree.Expand(item);
    }
  }
};

// Everything a step may change, one item a line: depth, label, bold,
// expanded, the tree's selection; then the colour list with its selection,
// the surface and Seamless.
std::string Snapshot(const Project& project, bool withSelection = true)
{
  std::string out;
  // A std::function because the lambda calls itself by name. The loop handles siblings and the
  // recursion handles children, so starting at the root with depth 0 visits the whole tree in
  // display order.
  std::function<void(TreeItem, int)> walk = [&](TreeItem item, int depth) {
    for (; item.IsOk(); item = project.tree.GetNextSibling(item)) {
      out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + project.tree.GetLabel(item).ToStdString();
      out += project.tree.IsBold(item) ? " bold" : "";
      out += project.tree.IsExpanded(item) ? " open" : "";
      // Without withSelection the mark is left out here and for the colours, while bold and open
      // are still written. Two projects that differ only in what is selected then give equal text.
      out += withSelection && project.tree.GetSelection() == item ? " <selected" : "";
      out += "\n";
      walk(project.tree.GetFirstChild(item), depth + 1);
    }
  };
  walk(project.tree.GetRoot(), 0);
  for (unsigned i = 0; i < project.colours.GetCount(); ++i) {
    out += "colour " + project.colours.GetString(i).ToStdString();
    out += withSelection && project.colours.GetSelection() == static_cast<int>(i) ? " <selected\n" : "\n";
  }
  out += "surface " + std::to_string(static_cast<int>(project.surface.GetSurface()));
  out += project.surface.IsSeamless() ? " seamless\n" : "\n";
  return out;
}

std::size_t TypeIndex(const char* name)
{
  for (std::size_t i = 0; i < ModuleTypeCount(); ++i) {
    if (GetModuleType(i).name == wxString(name)) {
      return i;
    }
  }
  // Marks the test as failed but lets it run on with type 0, so a misspelt name shows up here
  // first and later failures may only follow from it.
  ADD_FAILURE() << "no type " << name;
  return 0;
}

// Each step made as the window makes it: the command changes the project,
// and the edit it returns describes that change.
using Step = std::function<std::unique_ptr<ProjectEdit>(Project&)>;

std::unique_ptr<ProjectEdit> EditLabel(Project& p, TreeItem item, const wxString& label)
{
  // Made while the item still has its old label: only the new text is passed in, so the old one
  // has to come from the tree. Making the edit changes nothing, hence the Apply.
  std::unique_ptr<ProjectEdit> edit = MakeLabelEdit(p.tree, item, label);
  edit->Apply(p.parts);
  return edit;
}

std::unique_ptr<ProjectEdit> AddModuleOf(Project& p, const char* type)
{
  // Answers the choice of module type with a catalogue index, so AddModule can run without a
  // window.
  texmill_test::ScriptedDialogs dialogs(TypeIndex(type));
  BranchChange change;
  EXPECT_EQ(AddModule(p.tree, dialogs, false, &change), AddModuleResult::Added);
  // AddModule has already changed the tree and recorded what it did in change. The edit is built
  // from that record and must not be applied again before it is reverted.
  return MakeModuleAddition(change);
}

std::unique_ptr<ProjectEdit> DeleteSelected(Project& p)
{
  BranchChange change;
  EXPECT_TRUE(DeleteSelectedModule(p.tree, &change));
  return MakeModuleDeletion(change);
}

template <class Command>
std::unique_ptr<ProjectEdit> ColourCommand(Project& p, Command command)
{
  // A copy of the entries, taken first because the command changes the list in place.
  // MakeColourListEdit finds the step by comparing this copy with the list as it is now, and
  // returns null if they do not differ by a single entry.
  const std::vector<wxString> before = ColourEntries(p.colours);
  command(p.colours);
  return MakeColourListEdit(before, p.colours);
}

// Three modules: Perlin, Billow, and an Abs whose source line names Billow;
// the Abs item open, the others closed.
void ThreeModules(Project& p)
{
  p.AddModuleItem("Billow", {"Seed=1"}, false);
  // The 1 is Billow's index: Perlin is 0, Billow 1 and Abs 2. Adding or deleting a module ahead of
  // Billow therefore affects this line too.
  p.AddModuleItem("Abs", {"SourceModule=1 Billow"}, true);
}

struct StepCase
{
  const char* name;
  // May be empty, in which case the step runs on a fresh Project.
  std::function<void(Project&)> setUp;
  Step step;
  // The text GetName must return for the edit.
  const char* undoName;
};

} // namespace

// Every kind of step: made, reverted, applied again and reverted again, the
// whole project compared each time with what it was before and after.
TEST(ProjectEdits, EveryKindOfStepRevertsAndAppliesExactly)
{
  // The user works on the selected item: each set-up selects it.
  auto selectPath = [](ItemPath path, bool threeModules) {
    // Captures by value, since the returned function runs long after selectPath has ended. The
    // modules are added before the path is resolved, because a path such as {0, 2} does not exist
    // until then.
    return [path, threeModules](Project& p) {
      if (threeModules) {
        ThreeModules(p);
      }
      p.tree.SelectItem(ItemAt(p.tree, path));
    };
  };
  auto selectColour = [](int n) { return [n](Project& p) { p.colours.SetSelection(n); }; };
  auto editSelected = [](const char* label) {
    return [label](Project& p) { return EditLabel(p, p.tree.GetSelection(), label); };
  };
  // Paths are child indexes from the root down: {1, 7, 1} is Renderer, then SphericalVedodir, then
  // NorthLatBound, and {} is the root itself. Two cases may share an undo name, so the first field
  // is what tells them apart in a failure.
  const std::vector<StepCase> cases = {
    {"root label", selectPath({}, false), editSelected("Project Hidden 160x120"), "Edit Label"},
    {"module parameter", selectPath({0, 0, 0}, false), editSelected("Frequency=24"), "Edit Label"},
    {"renderer parameter", selectPath({1, 4}, false), editSelected("LightElev=30.0"), "Edit Label"},
    {"surface section parameter", selectPath({1, 7, 1}, false), editSelected("NorthLatBound=45.0"), "Edit Label"},
    {"generator added after the last module", nullptr, [](Project& p) { return AddModuleOf(p, "Billow"); },
     "Add Module"},
    {"module added between two, renumbering a link", selectPath({0, 0}, true),
     [](Project& p) { return AddModuleOf(p, "Abs"); }, "Add Module"},
    {"open module deleted, renumbering a link", selectPath({0, 0}, true), DeleteSelected, "Delete Module"},
    {"last module deleted", selectPath({0, 2}, true), DeleteSelected, "Delete Module"},
    {"module read by another deleted, unlinking the link", selectPath({0, 1}, true), DeleteSelected,
     "Delete Module"},
    {"only module deleted", selectPath({0, 0}, false), DeleteSelected, "Delete Module"},
    {"colour point added in the middle", nullptr,
     [](Project& p) {
       return ColourCommand(p, [](ColourListView& list) {
         list.Insert("0.0=rgba(128,128,128,255)", 1);
         // The selection is part of the snapshot, so applying the edit again has to select entry 1
         // as well as insert it.
         list.SetSelection(1);
       });
     },
     "Add Colour Point"},
    {"colour point removed", selectColour(0),
     [](Project& p) { return ColourCommand(p, [](ColourListView& list) { list.Delete(0); }); },
     "Remove Colour Point"},
    {"colour point recoloured", selectColour(1),
     [](Project& p) {
       return ColourCommand(p, [](ColourListView& list) { list.SetString(1, "1.0=rgba(255,0,0,255)"); });
     },
     "Edit Colour Point"},
    // A marker dragged past its neighbour: the entry changes places too.
    {"colour point moved past another",
     [](Project& p) {
       // Gives the list -1.0, -0.5, 1.0 with the middle entry selected.
       p.colours.Insert("-0.5=rgba(1,2,3,4)", 1);
       p.colours.SetSelection(1);
     },
     [](Project& p) {
       // Deleting entry 1 leaves -1.0 and 1.0, so the moved entry goes in at 2, after both. The
       // target index passed to MakeColourPointMove is thus its place in the finished list.
       p.colours.Delete(1);
       p.colours.Insert("1.5=rgba(1,2,3,4)", 2);
       p.colours.SetSelection(2);
       return MakeColourPointMove(1, 2, "-0.5=rgba(1,2,3,4)", "1.5=rgba(1,2,3,4)");
     },
     "Move Colour Point"},
    {"colour point moved in place", selectColour(0),
     [](Project& p) {
       // The place stays 0 and only the text changes. The edit is given both texts, so it can be
       // made after the list has changed.
       p.colours.SetString(0, "-0.75=rgba(255,255,255,255)");
       return MakeColourPointMove(0, 0, "-1.0=rgba(255,255,255,255)", "-0.75=rgba(255,255,255,255)");
     },
     "Move Colour Point"},
    {"surface", nullptr,
     [](Project& p) {
       p.surface.SetSurface(RenderSurface::Sphere);
       // Plane has to be the surface a new project starts with; any other value here would make
       // Revert end in a state unlike the first snapshot.
       return MakeSurfaceEdit(RenderSurface::Plane, RenderSurface::Sphere);
     },
     "Surface"},
    {"seamless", nullptr,
     [](Project& p) {
       p.surface.SetSeamless(true);
       return MakeSeamlessEdit(false, true);
     },
     "Seamless"},
  };

  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new project for each case, so no case depends on what an earlier one left behind.
    Project project;
    if (c.setUp) {
      c.setUp(project);
    }
    const std::string before = Snapshot(project);
    std::unique_ptr<ProjectEdit> edit = c.step(project);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetName(), c.undoName);
    const std::string after = Snapshot(project);
    // A step that changed nothing would pass all the comparisons below without testing anything.
    ASSERT_NE(before, after);

    edit->Revert(project.parts);
    EXPECT_EQ(Snapshot(project), before);
    edit->Apply(project.parts);
    EXPECT_EQ(Snapshot(project), after);
    // The second Revert works on what Apply has just rebuilt, so an edit that held on to items
    // from the first round would fail here.
    edit->Revert(project.parts);
    EXPECT_EQ(Snapshot(project), before);
  }
}

// The steps put the selection on what they changed.
TEST(ProjectEdits, SelectionFollowsTheChangedItem)
{
  Project p;
  ThreeModules(p);
  // Selecting the root first, here and before the Revert, means that a selection found on the line
  // afterwards was put there by the step and not left over.
  p.tree.SelectItem(p.tree.GetRoot());
  std::unique_ptr<ProjectEdit> label = EditLabel(p, p.tree.GetFirstChild(p.Module(1)), "Seed=7");
  p.tree.SelectItem(p.tree.GetRoot());
  label->Revert(p.parts);
  EXPECT_EQ(p.tree.GetSelection(), p.tree.GetFirstChild(p.Module(1)));

  p.tree.SelectItem(p.Module(1));
  std::unique_ptr<ProjectEdit> deletion = DeleteSelected(p);
  // The module that took the deleted one's place.
  EXPECT_EQ(p.tree.GetLabel(p.tree.GetSelection()), "Abs");
  // Billow returns to index 1 and pushes Abs back to 2. Module(1) is looked up again below because
  // the deleted item was replaced by a new one.
  deletion->Revert(p.parts);
  EXPECT_EQ(p.tree.GetSelection(), p.Module(1));
  EXPECT_EQ(p.tree.GetLabel(p.Module(1)), "Billow");
}

// The colour list step is read from the list before and after a command;
// anything but one entry in, out or changed is no step.
TEST(ProjectEdits, ColourStepsReadFromTheLists)
{
  struct Case
  {
    std::vector<wxString> before;
    std::vector<wxString> after;
    const char* name; // nullptr: no step
  };
  // Plain letters are enough, since the step is found by comparing entries as text. The last two
  // rows, no change and two entries added, must give no step.
  const std::vector<Case> cases = {
    {{"a", "c"}, {"a", "b", "c"}, "Add Colour Point"},
    {{"a", "c"}, {"b", "a", "c"}, "Add Colour Point"},
    {{"a", "c"}, {"a", "c", "d"}, "Add Colour Point"},
    {{"a", "b", "c"}, {"a", "c"}, "Remove Colour Point"},
    {{"a", "b", "c"}, {"a", "b"}, "Remove Colour Point"},
    {{"a", "b"}, {"a", "x"}, "Edit Colour Point"},
    {{"a", "b"}, {"a", "b"}, nullptr},
    {{"a", "b"}, {"a", "b", "c", "d"}, nullptr},
  };
  for (const Case& c : cases) {
    // Filled with the after state because MakeColourListEdit expects a list on which the command
    // has already run.
    MemoryColourList list;
    for (const wxString& entry : c.after) {
      list.Append(entry);
    }
    std::unique_ptr<ProjectEdit> edit = MakeColourListEdit(c.before, list);
    if (c.name == nullptr) {
      EXPECT_EQ(edit, nullptr);
      continue;
    }
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetName(), c.name);
    MemoryTree tree;
    // The empty tree and surface only complete the ProjectParts; the checks look at the colour
    // list alone.
    MemorySurfaceSettings surface;
    ProjectParts parts{tree, list, surface};
    edit->Revert(parts);
    EXPECT_EQ(ColourEntries(list), c.before);
    edit->Apply(parts);
    EXPECT_EQ(ColourEntries(list), c.after);
  }
}

// A thousand steps of every kind, undone one by one back to the start and
// redone to the end, the project checked after each. The test moves the
// selection between steps, so only the table above checks the selection.
TEST(ProjectEdits, AThousandStepsUndoAndRedo)
{
  Project p;
  std::vector<std::unique_ptr<ProjectEdit>> steps;
  // Holds one more entry than steps: states[i] is the project before step i and states[i + 1] the
  // project after it.
  std::vector<std::string> states{Snapshot(p, false)};
  for (int i = 0; i < 1000; ++i) {
    std::unique_ptr<ProjectEdit> edit;
    switch (i % 7) {
    case 0:
      // This case sees i = 0, 7, 14 and so on, which are even and odd in turn, so Abs and Billow
      // alternate.
      edit = AddModuleOf(p, i % 2 ? "Billow" : "Abs");
      break;
    case 1:
      // Relies on case 0 having run just before: it relabels the first line of the module which
      // that add left selected.
      edit = EditLabel(p, p.tree.GetFirstChild(p.tree.GetSelection()), wxString::Format("Seed=%d", i));
      break;
    case 2:
      edit = EditLabel(p, p.tree.GetRoot(), wxString::Format("Project P%d 64x64", i));
      break;
    case 3:
      edit = ColourCommand(
        p, [i](ColourListView& list) { list.Insert(wxString::Format("0.%d=rgba(1,2,3,255)", i), 1); });
      break;
    case 4:
      // The remainder keeps the index in range: at i = 18 there are four modules, so 18 % 4 picks
      // module 2 and it is deleted. With three or fewer, the module item itself is relabelled.
      p.tree.SelectItem(p.Module(static_cast<std::size_t>(i) % p.tree.GetChildCount(p.Modules())));
      // Keeps a few modules, deleting from anywhere.
      edit = p.tree.GetChildCount(p.Modules()) > 3 ? DeleteSelected(p) : EditLabel(p, p.tree.GetSelection(), "Seed=1");
      break;
    case 5:
      // Made before the change, with the present surface as the old value, so it needs the Apply
      // below. As i grows by 7 each time, the index runs 2, 0, 1 and then repeats.
      edit = MakeSurfaceEdit(p.surface.GetSurface(), kRenderSurfaces[i % 3]);
      edit->Apply(p.parts);
      break;
    default:
      edit = ColourCommand(p, [](ColourListView& list) { list.Delete(1); });
      break;
    }
    ASSERT_NE(edit, nullptr) << i;
    steps.push_back(std::move(edit));
    states.push_back(Snapshot(p, false));
  }
  // Tests i before lowering it, so the body sees 999 down to 0 and the unsigned index never wraps
  // inside it.
  for (std::size_t i = steps.size(); i-- > 0;) {
    steps[i]->Revert(p.parts);
    ASSERT_EQ(Snapshot(p, false), states[i]) << "undo " << i;
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i]->Apply(p.parts);
    ASSERT_EQ(Snapshot(p, false), states[i + 1]) << "redo " << i;
  }
}

TEST(ProjectEdits, PathsFindTheirItems)
{
  Project p;
  ThreeModules(p);
  const TreeItem line = p.tree.GetFirstChild(p.Module(2));
  // Child 0 of the root is Modules, child 2 of that is Abs, and child 0 is its only line.
  EXPECT_EQ(PathOf(p.tree, line), (ItemPath{0, 2, 0}));
  EXPECT_EQ(ItemAt(p.tree, ItemPath{0, 2, 0}), line);
  EXPECT_EQ(PathOf(p.tree, p.tree.GetRoot()), ItemPath{});
  EXPECT_EQ(ItemAt(p.tree, ItemPath{}), p.tree.GetRoot());
  // Modules has three children, so 9 is past the end. The next path goes two levels below a line
  // without children, so the lookup must also cope with steps after the first failed one.
  EXPECT_FALSE(ItemAt(p.tree, ItemPath{0, 9}).IsOk());
  EXPECT_FALSE(ItemAt(p.tree, ItemPath{0, 2, 0, 0, 0}).IsOk());
}

namespace
{

// Perlin, Billow, Add of the two, Turbulence of the Add.
struct MoveProject : Project
{
  MoveProject()
  {
    // The base constructor has already put Perlin at 0, so these become 1, 2 and 3, and the
    // numbers in the source lines are written for that order. Add is closed and the others open,
    // so a move has both states to preserve.
    AddModuleItem("Billow", {"Seed=1"}, true);
    AddModuleItem("Add", {"SourceModule=0 Perlin", "SourceModule=1 Billow"}, false);
    AddModuleItem("Turbulence", {"SourceModule=2 Add", "Frequency=1.0"}, true);
  }

  std::vector<wxString> Lines(std::size_t module) const
  {
    std::vector<wxString> lines;
    for (TreeItem line = tree.GetFirstChild(Module(module)); line.IsOk(); line = tree.GetNextSibling(line)) {
      lines.push_back(tree.GetLabel(line));
    }
    return lines;
  }

  std::vector<wxString> ModuleNames() const
  {
    std::vector<wxString> names;
    for (TreeItem m = tree.GetFirstChild(Modules()); m.IsOk(); m = tree.GetNextSibling(m)) {
      names.push_back(tree.GetLabel(m));
    }
    return names;
  }
};

TEST(ModuleMove, RenumbersTheLinesThatNamedEitherModuleAndUndoes)
{
  MoveProject p;
  // A parameter of the module selected: the module moves, the parameter
  // stays selected.
  p.tree.SelectItem(p.tree.GetChild(p.Module(1), 0));
  // Taken after the selection is made, so undoing must also bring back the selected parameter
  // line.
  const std::string before = Snapshot(p);

  ModuleMove move;
  wxString refusal;
  // Moves Billow from 1 to 0, which pushes Perlin to 1. Both of Add's source lines swap their
  // numbers, while Turbulence reads module 2 and keeps its line.
  ASSERT_TRUE(MoveSelectedModule(p.tree, -1, &move, &refusal)) << refusal;
  EXPECT_EQ(p.ModuleNames(), (std::vector<wxString>{"Billow", "Perlin", "Add", "Turbulence"}));
  EXPECT_EQ(p.Lines(2), (std::vector<wxString>{"SourceModule=1 Perlin", "SourceModule=0 Billow"}));
  EXPECT_EQ(p.Lines(3), (std::vector<wxString>{"SourceModule=2 Add", "Frequency=1.0"})) << "Add stayed";
  EXPECT_EQ(p.tree.GetLabel(p.tree.GetSelection()), "Seed=1");
  EXPECT_EQ(p.tree.GetParent(p.tree.GetSelection()), p.Module(0));
  EXPECT_TRUE(p.tree.IsExpanded(p.Module(0))) << "the branch as it was";
  EXPECT_EQ(move.from, 1u);
  EXPECT_EQ(move.to, 0u);
  const std::string after = Snapshot(p);

  // As one step of the history: undone and redone exactly.
  std::unique_ptr<ProjectEdit> edit = MakeModuleMove(move.modules, move.from, move.to, move.relabelled);
  EXPECT_EQ(edit->GetName(), "Move Module");
  // The tree has already been moved, so the history step starts with Revert.
  edit->Revert(p.parts);
  EXPECT_EQ(Snapshot(p), before);
  edit->Apply(p.parts);
  EXPECT_EQ(Snapshot(p), after);
  edit->Revert(p.parts);
  EXPECT_EQ(Snapshot(p), before);

  // Down again from the top: the same as the move back.
  p.tree.SelectItem(p.Module(0));
  // Null for the record, as no edit is made from this move. Perlin going down one place swaps the
  // same two modules as Billow going up.
  ASSERT_TRUE(MoveSelectedModule(p.tree, 1, nullptr, &refusal)) << refusal;
  EXPECT_EQ(p.ModuleNames(), (std::vector<wxString>{"Billow", "Perlin", "Add", "Turbulence"}));
  EXPECT_EQ(p.Lines(2), (std::vector<wxString>{"SourceModule=1 Perlin", "SourceModule=0 Billow"}));
}

TEST(ModuleMove, RefusesWhatWouldPutAModuleAboveItsSourceAndSaysWhy)
{
  struct Case
  {
    const char* what;
    // A function and not an item, because each case builds its own project and the item has to
    // come from that one.
    std::function<TreeItem(const MoveProject&)> select;
    // Places to move: -1 is up, towards the first module, and 1 is down.
    int by;
    const char* refusal;
  };
  // A module must stay below the modules it reads. Add at 2 is therefore held from both sides, by
  // Billow at 1, which it reads, and by Turbulence at 3, which reads it.
  const Case cases[] = {
    {"above its own source", [](const MoveProject& p) { return p.Module(2); }, -1,
     "Add cannot move above Billow: it reads Billow."},
    {"below its reader", [](const MoveProject& p) { return p.Module(2); }, 1,
     "Add cannot move below Turbulence: Turbulence reads it."},
    {"reader's source line selected", [](const MoveProject& p) { return p.tree.GetChild(p.Module(3), 0); }, -1,
     "Turbulence cannot move above Add: it reads Add."},
    {"first", [](const MoveProject& p) { return p.Module(0); }, -1, "Perlin is the first module already."},
    {"last", [](const MoveProject& p) { return p.Module(3); }, 1, "Turbulence is the last module already."},
    {"root", [](const MoveProject& p) { return p.tree.GetRoot(); }, 1, "Select a module to move it."},
    {"section", [](const MoveProject& p) { return p.Modules(); }, 1, "Select a module to move it."},
    {"renderer line", [](const MoveProject& p) { return p.tree.GetFirstChild(p.Renderer()); }, -1,
     "Select a module to move it."},
    {"nothing", [](const MoveProject&) { return TreeItem(); }, 1, "Select a module to move it."},
  };
  for (const Case& c : cases) {
    MoveProject p;
    p.tree.SelectItem(c.select(p));
    const std::string before = Snapshot(p);
    ModuleMove move;
    wxString refusal;
    EXPECT_FALSE(MoveSelectedModule(p.tree, c.by, &move, &refusal)) << c.what;
    EXPECT_EQ(refusal, c.refusal) << c.what;
    // The snapshot includes the selection and the source lines, so a refused move may not alter
    // those either.
    EXPECT_EQ(Snapshot(p), before) << c.what;
  }
}

} // namespace
