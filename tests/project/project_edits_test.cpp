// Commands over the Project: each applies and reverts exactly, keeps the
// modules' identities, and tells the observers once per change what
// changed.

#include "project/module_types.h"
#include "project/project.h"
#include "project/project_bridge.h"
#include "project/project_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace texmill;

namespace
{

// The tests run edit commands against a small chain of linked modules and compare whole projects
// as text. The usual path is the fixture's Check: a Make function builds a command, Check applies,
// reverts and reapplies it, and State dumps taken around each step must match while the Recorder
// counts what the project told. Check leaves the command applied, so later steps in a test build
// on earlier ones. Commands that cannot be made are expected as null. Tests about a reverted
// deletion, snapshots, copies and wholesale replacement call Apply themselves.
struct Recorder : ProjectObserver
{
  std::vector<ProjectChange> changes;
  void OnProjectChanged(const ProjectChange& change) override { changes.push_back(change); }
};

// Walks depth first, indenting one space per level and marking bold with "*", so a change of
// order, nesting, label or boldness changes the text. Kind, readability and link targets are not
// in it; tests that care about those check them separately.
std::string Texts(const std::vector<ProjectItem>& items, int depth = 0)
{
  std::string out;
  for (const ProjectItem& item : items) {
    out += std::string(static_cast<std::size_t>(depth), ' ') + item.text.utf8_string() + (item.bold ? "*\n" : "\n");
    out += Texts(item.children, depth + 1);
  }
  return out;
}

// Module ids are part of the dump, so a revert that rebuilt a module with the same labels but a
// new identity would still compare as different.
std::string State(const Project& project)
{
  std::string out = project.GetLabel().utf8_string() + "\n" + Texts(project.Items());
  for (const wxString& colour : project.GetColours()) {
    out += "colour " + colour.utf8_string() + "\n";
  }
  out += std::string(SurfaceName(project.GetSurface())) + (project.IsSeamless() ? " seamless\n" : "\n");
  for (const Module& module : project.GetModules()) {
    out += std::to_string(module.id) + " ";
  }
  return out;
}

// Perlin, Abs reading it, Turbulence reading Abs.
class ProjectEditsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_project = DefaultProject(NumberFormat::Point());
    Add("Abs", 1, {0});
    Add("Turbulence", 2, {1});
    // Registered after the modules are added, so the set-up's own changes are not recorded.
    m_project.AddObserver(&m_recorder);
  }
  // Sources are positions in the project as it stands, turned into ids before the command is made,
  // so the modules they name must have been added earlier. A failed ASSERT returns from Add alone,
  // but GoogleTest then skips the test body.
  void Add(const char* type, std::size_t index, std::vector<std::size_t> sources)
  {
    std::vector<ModuleId> ids;
    for (std::size_t s : sources) {
      ids.push_back(m_project.GetModule(s).id);
    }
    auto command = MakeModuleAddition(m_project, index, *FindModuleType(type), ids, NumberFormat::Point());
    ASSERT_NE(command, nullptr);
    command->Apply(m_project);
  }
  ModuleId Id(std::size_t index) const { return m_project.GetModule(index).id; }

  // Applies, checks one change told and the state reached, reverts, checks
  // one more change and the state before, and applies again.
  ProjectChange Check(std::unique_ptr<ProjectCommand> command, const char* name)
  {
    // EXPECT and an explicit return, because ASSERT macros can only be used in functions that
    // return void.
    EXPECT_NE(command, nullptr);
    if (!command) {
      return ProjectChange();
    }
    EXPECT_EQ(command->GetName(), name);
    const std::string before = State(m_project);
    // From here the counts add up: 1 after applying, 2 after reverting, 3 after applying again.
    m_recorder.changes.clear();
    command->Apply(m_project);
    const std::string after = State(m_project);
    // A command without visible effect fails here, so Check suits only edits that alter something
    // State prints.
    EXPECT_NE(after, before);
    EXPECT_EQ(m_recorder.changes.size(), 1u);
    command->Revert(m_project);
    EXPECT_EQ(State(m_project), before);
    EXPECT_EQ(m_recorder.changes.size(), 2u);
    command->Apply(m_project);
    // Ids are compared too, so an added module must come back under the id it had the first time.
    EXPECT_EQ(State(m_project), after);
    EXPECT_EQ(m_recorder.changes.size(), 3u);
    // The change told by the first Apply, not the one from the revert.
    return m_recorder.changes.front();
  }

  Project m_project;
  Recorder m_recorder;
};

} // namespace

TEST_F(ProjectEditsTest, ParameterEditReadsTheNewTextAndSaysWhichParameter)
{
  const ModuleId perlin = Id(0);
  // The project was made with the decimal point, yet "2,5" is read as 2.5 and the comma stays in
  // the text as typed.
  const ProjectChange change = Check(MakeParameterEdit(m_project, perlin, 0, "Frequency=2,5"), "Edit Label");
  EXPECT_EQ(change.what, ProjectChange::Label);
  EXPECT_EQ(change.module, perlin);
  EXPECT_EQ(change.parameter, 0);
  EXPECT_EQ(*m_project.GetModule(0).Parameter(0).Get<double>(), 2.5);
  EXPECT_EQ(m_project.GetModule(0).Parameter(0).text, "Frequency=2,5");

  // A text that cannot be read stays, flagged.
  Check(MakeParameterEdit(m_project, perlin, 0, "Frequency=fast"), "Edit Label");
  EXPECT_FALSE(m_project.GetModule(0).Parameter(0).readable);
  EXPECT_EQ(m_project.GetModule(0).Parameter(0).text, "Frequency=fast");

  // A new label for a module unlinks nothing but its readers no longer
  // name it rightly; the type follows the label.
  Check(MakeTextEdit(m_project, {0, 0}, "Billow"), "Edit Label");
  EXPECT_STREQ(m_project.GetModule(0).type->name, "Billow");
  // Abs still says "SourceModule=0 Perlin" while module 0 is now a Billow, so number and name
  // disagree.
  EXPECT_FALSE(m_project.GetModule(1).Parameter(0).readable);

  // The empty path means the root item, whose label carries the project's name and size.
  const ProjectChange root = Check(MakeTextEdit(m_project, {}, "Project Other 64x32"), "Edit Label");
  EXPECT_EQ(root.what, ProjectChange::ProjectName);
  EXPECT_EQ(m_project.GetNameAndSize()->width, 64u);
  EXPECT_TRUE(m_project.GetLabelProblem().message.empty());
  Check(MakeTextEdit(m_project, {}, "Project Other 64x-32"), "Edit Label");
  // One bad dimension voids name and size together, although "64" alone could be read; the label
  // itself is kept.
  EXPECT_FALSE(m_project.GetNameAndSize().has_value());
  EXPECT_EQ(m_project.GetLabelProblem().Text(),
            "Error: Bad module parameter. Value parsed from \"-32\" is out of bounds. Render stopped.");
  EXPECT_EQ(m_project.GetLabel(), "Project Other 64x-32");
  // There is no module at position 9, so no command is made.
  EXPECT_EQ(MakeTextEdit(m_project, {0, 9}, "x"), nullptr);
}

TEST_F(ProjectEditsTest, AddDeleteAndMoveKeepLinksByIdentity)
{
  // Ids are taken before anything moves, since the positions shift with each edit below.
  const ModuleId perlin = Id(0);
  const ModuleId abs = Id(1);
  const ModuleId turbulence = Id(2);
  ASSERT_EQ(m_project.GetModule(2).Parameter(0).text, "SourceModule=1 Abs");

  // A generator put first: every line renumbered, every link the same.
  const ProjectChange added = Check(MakeModuleAddition(m_project, 0, *FindModuleType("Const"), {}, NumberFormat::Point()),
                                    "Add Module");
  EXPECT_EQ(added.what, ProjectChange::ModuleAdded);
  EXPECT_EQ(added.path, (ItemPath{0, 0}));
  // Abs went from position 1 to 2, so the number in the line follows, while the link holds the
  // same id as before.
  EXPECT_EQ(m_project.GetModule(3).Parameter(0).text, "SourceModule=2 Abs");
  EXPECT_EQ(m_project.GetModule(3).Parameter(0).Get<SourceLink>()->module, abs);
  EXPECT_TRUE(m_project.GetModule(0).item.bold);

  // Moved below Perlin and back: refused above what it would read.
  wxString why;
  // The order is now Const, Perlin, Abs, Turbulence. One step up would put Abs above its source,
  // so the result is null and the reason lands in why.
  EXPECT_EQ(MakeModuleMove(m_project, abs, -1, &why), nullptr);
  EXPECT_EQ(why, "Abs cannot move above Perlin: it reads Perlin.");
  EXPECT_EQ(MakeModuleMove(m_project, turbulence, 1, &why), nullptr);
  EXPECT_EQ(why, "Turbulence is the last module already.");
  const ProjectChange moved = Check(MakeModuleMove(m_project, perlin, -1), "Move Module");
  EXPECT_EQ(moved.what, ProjectChange::ModuleMoved);
  EXPECT_EQ(moved.module, perlin);
  EXPECT_EQ(*m_project.IndexOf(perlin), 0u);
  // Perlin and Const swapped places and Abs stayed at 2, so its line changes from "1 Perlin" to "0
  // Perlin".
  EXPECT_EQ(m_project.GetModule(2).Parameter(0).text, "SourceModule=0 Perlin");
  EXPECT_EQ(m_project.GetModule(2).Parameter(0).Get<SourceLink>()->module, perlin);

  // Deleting Abs unlinks Turbulence's line; the undo puts Abs back with
  // its identity and the link again.
  auto deletion = MakeModuleDeletion(m_project, abs);
  ASSERT_NE(deletion, nullptr);
  const ProjectChange deleted = Check(std::move(deletion), "Delete Module");
  EXPECT_EQ(deleted.what, ProjectChange::ModuleDeleted);
  EXPECT_EQ(deleted.module, abs);
  EXPECT_EQ(m_project.FindModule(abs), nullptr);
  // Looked up by id, because removing Abs moved Turbulence from position 3 to 2.
  const ProjectItem& lost = m_project.FindModule(turbulence)->Parameter(0);
  EXPECT_EQ(lost.text, "SourceModule=(unlinked)");
  EXPECT_FALSE(lost.readable);
}

TEST_F(ProjectEditsTest, DeletionRevertedRestoresIdentityAndLink)
{
  const ModuleId abs = Id(1);
  auto deletion = MakeModuleDeletion(m_project, abs);
  // Done by hand because Check ends with the command applied, and State would not show whether the
  // link itself was restored.
  deletion->Apply(m_project);
  deletion->Revert(m_project);
  ASSERT_NE(m_project.FindModule(abs), nullptr);
  EXPECT_EQ(m_project.GetModule(2).Parameter(0).Get<SourceLink>()->module, abs);
  EXPECT_TRUE(m_project.GetModule(2).Parameter(0).readable);
}

TEST_F(ProjectEditsTest, ColoursSurfaceAndSeamless)
{
  ProjectChange change = Check(MakeColourAddition(m_project, 0, "-1.0 rgba(0,0,0,255)"), "Add Colour Point");
  EXPECT_EQ(change.what, ProjectChange::Colours);
  EXPECT_EQ(change.colour, 0);
  Check(MakeColourAddition(m_project, 1, "1.0 rgba(255,255,255,255)"), "Add Colour Point");
  Check(MakeColourEdit(m_project, 1, "1.0 rgba(9,9,9,255)"), "Edit Colour Point");
  // A move also replaces the text: the entry at 0 leaves, the edited 1.0 entry slides down to 0,
  // and the moved one returns at 1 as "2.0".
  Check(MakeColourMove(m_project, 0, 1, "2.0 rgba(0,0,0,255)"), "Move Colour Point");
  EXPECT_EQ(m_project.GetColours(), (std::vector<wxString>{"1.0 rgba(9,9,9,255)", "2.0 rgba(0,0,0,255)"}));
  Check(MakeColourRemoval(m_project, 0), "Remove Colour Point");
  // A single colour is left, so index 5 is out of range and gives null.
  EXPECT_EQ(MakeColourRemoval(m_project, 5), nullptr);
  // Passing Check also means the project did not start out on Sphere or with Seamless on.
  EXPECT_EQ(Check(MakeSurfaceChange(m_project, RenderSurface::Sphere), "Surface").what, ProjectChange::Surface);
  EXPECT_EQ(Check(MakeSeamlessChange(m_project, true), "Seamless").what, ProjectChange::Seamless);
}

TEST_F(ProjectEditsTest, SnapshotStaysAsItWasWhileTheProjectChanges)
{
  const std::shared_ptr<const Project> snapshot = m_project.Snapshot();
  const std::string before = State(*snapshot);
  MakeModuleDeletion(m_project, Id(0))->Apply(m_project);
  // With Perlin gone, Id(0) is now Abs. Its new text names a module that does not exist, and the
  // edit is applied all the same.
  MakeParameterEdit(m_project, Id(0), 0, "SourceModule=5 X")->Apply(m_project);
  EXPECT_EQ(State(*snapshot), before);
  // The copy has no observers: it tells no one.
  m_recorder.changes.clear();
  Project copy = m_project;
  MakeSurfaceChange(copy, RenderSurface::Cylinder)->Apply(copy);
  EXPECT_TRUE(m_recorder.changes.empty());
  m_project.RemoveObserver(&m_recorder);
  MakeSurfaceChange(m_project, RenderSurface::Cylinder)->Apply(m_project);
  EXPECT_TRUE(m_recorder.changes.empty());
}

TEST_F(ProjectEditsTest, ReplacingTheWholeProjectKeepsTheObserversAndTellsThem)
{
  m_recorder.changes.clear();
  m_project.ReplaceWith(DefaultProject(NumberFormat::Comma()));
  ASSERT_EQ(m_recorder.changes.size(), 1u);
  EXPECT_EQ(m_recorder.changes[0].what, ProjectChange::Whole);
  EXPECT_EQ(m_project.GetModuleCount(), 1u);
  // One more edit brings the count to 2, which shows the recorder is still attached to the
  // replaced project.
  MakeSurfaceChange(m_project, RenderSurface::Sphere)->Apply(m_project);
  EXPECT_EQ(m_recorder.changes.size(), 2u);
}
