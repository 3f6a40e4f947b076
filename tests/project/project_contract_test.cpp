// The same edits made through the tree (MemoryTree with the catalogue's
// commands and the tree's undo steps) and through the Project directly
// save the same bytes after every step, after every undo and after every
// redo: the default project and every example, in both number formats.

#include "project/catalogue.h"
#include "project/default_project.h"
#include "project/edits.h"
#include "project/memory_tree.h"
#include "project/project.h"
#include "project/project_bridge.h"
#include "project/project_edits.h"
#include "project/project_file.h"
#include "project/settings_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace texmill;
namespace fs = std::filesystem;

namespace
{

std::string Slurp(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::size_t TypeIndex(const char* name)
{
  for (std::size_t n = 0; n < ModuleTypeCount(); ++n) {
    if (wxString(GetModuleType(n).name) == name) {
      return n;
    }
  }
  ADD_FAILURE() << "no type " << name;
  return 0;
}

// Chooses the type and the sources the step names.
class StepDialogs : public ModuleDialogs
{
public:
  StepDialogs(std::size_t type, std::vector<std::size_t> sources) : m_type(type), m_sources(std::move(sources)) {}
  int ChooseType(const wxString&, const wxString&, const wxArrayString&) override { return static_cast<int>(m_type); }
  int ChooseSource(const wxString&, const wxString&, const wxArrayString&) override
  {
    return m_sources.empty() ? -1 : static_cast<int>(m_sources[0]);
  }
  bool ChooseSources(const wxString&, const wxString&, const wxArrayString&, std::size_t, const wxString&,
                     wxArrayInt& chosen) override
  {
    for (std::size_t i : m_sources) {
      chosen.Add(static_cast<int>(i));
    }
    return true;
  }

private:
  std::size_t m_type;
  std::vector<std::size_t> m_sources;
};

// The window's way today: the tree, the colour list and the surface
// settings, changed by the catalogue's commands and the tree's steps.
struct TreeSide
{
  MemoryTree tree;
  MemoryColourList colours;
  MemorySurfaceSettings surface;
  ProjectParts parts{tree, colours, surface};
  std::vector<std::unique_ptr<ProjectEdit>> history;

  void Do(std::unique_ptr<ProjectEdit> edit)
  {
    ASSERT_NE(edit, nullptr);
    edit->Apply(parts);
    history.push_back(std::move(edit));
  }
  TreeItem Module(std::size_t index) const { return tree.GetChild(tree.GetChild(tree.GetRoot(), 0), index); }
  std::string Save(const std::string& path) const
  {
    EXPECT_TRUE(SaveSettingsFile(path, tree, colours, surface.GetSurface()));
    return Slurp(path);
  }
};

// The model's way: commands over the Project.
struct ModelSide
{
  Project project;
  std::vector<std::unique_ptr<ProjectCommand>> history;

  void Do(std::unique_ptr<ProjectCommand> command)
  {
    ASSERT_NE(command, nullptr);
    command->Apply(project);
    history.push_back(std::move(command));
  }
  std::string Save(const std::string& path) const
  {
    EXPECT_TRUE(SaveSettingsFile(path, project));
    return Slurp(path);
  }
};

class ProjectContractTest : public ::testing::TestWithParam<std::tuple<std::string, bool>>
{
protected:
  void SetUp() override
  {
    const std::string& file = std::get<0>(GetParam());
    m_comma = std::get<1>(GetParam());
    if (file == "default") {
      FillDefaultProject(m_tree.tree, m_comma);
      m_model.project = DefaultProject(NumberFormat::FromComma(m_comma));
    } else {
      const std::string path = std::string(TEXMILL_SOURCE_DIR) + "/data/examples/" + file;
      SeamlessSetting seamless = SeamlessSetting::Unchanged;
      std::optional<RenderSurface> surface;
      ASSERT_EQ(LoadSettingsFile(path, [](const wxString&) { return true; }, m_tree.tree, m_tree.colours, seamless,
                                 &surface),
                LoadSettingsResult::Loaded);
      if (surface) {
        m_tree.surface.SetSurface(*surface);
      }
      if (seamless != SeamlessSetting::Unchanged) {
        m_tree.surface.SetSeamless(seamless == SeamlessSetting::Checked);
      }
      std::optional<Project> read = ReadProjectFile(path, RenderSurface::Plane, false);
      ASSERT_TRUE(read.has_value());
      m_model.project = std::move(*read);
    }
    const std::string base = std::string(::testing::TempDir()) + "contract_" + std::to_string(::getpid());
    m_treeFile = base + "_tree.xml";
    m_modelFile = base + "_model.xml";
  }
  void TearDown() override
  {
    std::remove(m_treeFile.c_str());
    std::remove(m_modelFile.c_str());
  }

  // After every step the texts, colours and surface the two would save;
  // at the end of each pass (saving syncs the disk) the saved files.
  void ExpectSame(const std::string& what, bool save = false)
  {
    SCOPED_TRACE(what);
    if (save) {
      const std::string tree = m_tree.Save(m_treeFile);
      const std::string model = m_model.Save(m_modelFile);
      ASSERT_FALSE(tree.empty());
      EXPECT_EQ(model, tree);
      return;
    }
    EXPECT_EQ(m_model.project.GetLabel(), m_tree.tree.GetLabel(m_tree.tree.GetRoot()));
    EXPECT_EQ(Texts(m_model.project.Items()), Texts(ItemsOfTree(m_tree.tree)));
    EXPECT_EQ(m_model.project.GetColours(), ColourEntries(m_tree.colours));
    EXPECT_EQ(m_model.project.GetSurface(), m_tree.surface.GetSurface());
  }

  static std::string Texts(const std::vector<ProjectItem>& items, int depth = 0)
  {
    std::string out;
    for (const ProjectItem& item : items) {
      out += std::string(static_cast<std::size_t>(depth), ' ') + item.text.utf8_string() + (item.bold ? "*\n" : "\n");
      out += Texts(item.children, depth + 1);
    }
    return out;
  }

  // Adds a module of the type below the module at `below` with the given
  // sources (candidate indices) on both sides.
  void AddModule(const char* type, std::size_t below, std::vector<std::size_t> sources)
  {
    m_tree.tree.SelectItem(m_tree.Module(below));
    StepDialogs dialogs(TypeIndex(type), sources);
    BranchChange change;
    ASSERT_EQ(texmill::AddModule(m_tree.tree, dialogs, m_comma, &change), AddModuleResult::Added);
    m_tree.history.push_back(MakeModuleAddition(change));

    std::vector<ModuleId> ids;
    for (std::size_t i : sources) {
      ids.push_back(m_model.project.GetModule(i).id);
    }
    m_model.Do(MakeModuleAddition(m_model.project, below + 1, *FindModuleType(type), ids,
                                  NumberFormat::FromComma(m_comma)));
    ExpectSame(std::string("add ") + type);
  }

  void DeleteModule(std::size_t index)
  {
    m_tree.tree.SelectItem(m_tree.Module(index));
    BranchChange change;
    ASSERT_TRUE(DeleteSelectedModule(m_tree.tree, &change));
    m_tree.history.push_back(MakeModuleDeletion(change));
    m_model.Do(MakeModuleDeletion(m_model.project, m_model.project.GetModule(index).id));
    ExpectSame("delete " + std::to_string(index));
  }

  void MoveModule(std::size_t index, int by)
  {
    m_tree.tree.SelectItem(m_tree.Module(index));
    ModuleMove move;
    wxString treeRefusal;
    const bool moved = MoveSelectedModule(m_tree.tree, by, &move, &treeRefusal);
    wxString modelRefusal;
    std::unique_ptr<ProjectCommand> command =
        MakeModuleMove(m_model.project, m_model.project.GetModule(index).id, by, &modelRefusal);
    EXPECT_EQ(command != nullptr, moved);
    EXPECT_EQ(modelRefusal, treeRefusal);
    if (moved && command) {
      m_tree.history.push_back(texmill::MakeModuleMove(move.modules, move.from, move.to, move.relabelled));
      m_model.Do(std::move(command));
    }
    ExpectSame("move " + std::to_string(index));
  }

  void EditText(const ItemPath& path, const wxString& text)
  {
    if (!path.empty() && !ItemAt(m_tree.tree, path).IsOk()) {
      EXPECT_EQ(MakeTextEdit(m_model.project, path, text), nullptr);
      return;
    }
    m_tree.Do(MakeLabelEdit(m_tree.tree, ItemAt(m_tree.tree, path), text));
    m_model.Do(MakeTextEdit(m_model.project, path, text));
    ExpectSame("edit " + text.utf8_string());
  }

  void UndoAndRedoAll()
  {
    ASSERT_EQ(m_model.history.size(), m_tree.history.size());
    for (std::size_t i = m_tree.history.size(); i-- > 0;) {
      m_tree.history[i]->Revert(m_tree.parts);
      m_model.history[i]->Revert(m_model.project);
      EXPECT_EQ(m_model.history[i]->GetName(), m_tree.history[i]->GetName());
      ExpectSame("undo " + m_tree.history[i]->GetName().utf8_string());
    }
    ExpectSame("all undone", true);
    for (std::size_t i = 0; i < m_tree.history.size(); ++i) {
      m_tree.history[i]->Apply(m_tree.parts);
      m_model.history[i]->Apply(m_model.project);
      ExpectSame("redo " + m_tree.history[i]->GetName().utf8_string());
    }
    ExpectSame("all redone", true);
  }

  bool m_comma = false;
  TreeSide m_tree;
  ModelSide m_model;
  std::string m_treeFile;
  std::string m_modelFile;
};

TEST_P(ProjectContractTest, SameEditsSaveTheSameBytes)
{
  ExpectSame("as read", true);
  const std::size_t last = m_model.project.GetModuleCount() - 1;

  // Modules: added below the last and below the first (renumbering every
  // line below), moved where allowed and refused where a module reads the
  // other, deleted (unlinking its readers), labels and values edited.
  AddModule("Turbulence", last, {last});
  AddModule("Add", 1, {0, 1});
  MoveModule(2, -1); // the Add reads module 1: refused
  MoveModule(1, 1);  // the Add reads it: refused
  AddModule("Perlin", 0, {});
  MoveModule(1, -1); // above module 0: every line naming it follows
  EditText({0, 1, 0}, m_comma ? "Frequency=2,5" : "Frequency=2.5");
  DeleteModule(1);   // its readers are unlinked
  EditText({0, 0}, "Billow");
  EditText({0, 2, 0}, "SourceModule=0 Billow");
  EditText({1, 0}, m_comma ? "LightAzimuth=30,0" : "LightAzimuth=30.0");
  EditText({}, "Project Renamed 64x32");

  // The colour list, the surface and Seamless.
  const std::vector<wxString> before = ColourEntries(m_tree.colours);
  m_tree.Do(MakeColourPointAddition(0, "-0.5 rgba(1,2,3,255)"));
  m_model.Do(MakeColourAddition(m_model.project, 0, "-0.5 rgba(1,2,3,255)"));
  ExpectSame("colour added");
  m_tree.Do(MakeColourPointEdit(0, "-0.5 rgba(1,2,3,255)", "-0.5 rgba(9,9,9,255)"));
  m_model.Do(MakeColourEdit(m_model.project, 0, "-0.5 rgba(9,9,9,255)"));
  ExpectSame("colour edited");
  const unsigned end = m_tree.colours.GetCount() - 1;
  m_tree.Do(MakeColourPointMove(0, end, "-0.5 rgba(9,9,9,255)", "2.0 rgba(9,9,9,255)"));
  m_model.Do(MakeColourMove(m_model.project, 0, end, "2.0 rgba(9,9,9,255)"));
  ExpectSame("colour moved");
  m_tree.Do(MakeColourPointRemoval(end, "2.0 rgba(9,9,9,255)"));
  m_model.Do(MakeColourRemoval(m_model.project, end));
  ExpectSame("colour removed");
  EXPECT_EQ(ColourEntries(m_tree.colours), before);
  m_tree.Do(MakeSurfaceEdit(m_tree.surface.GetSurface(), RenderSurface::Cylinder));
  m_model.Do(MakeSurfaceChange(m_model.project, RenderSurface::Cylinder));
  ExpectSame("surface");
  m_tree.Do(MakeSeamlessEdit(m_tree.surface.IsSeamless(), !m_tree.surface.IsSeamless()));
  m_model.Do(MakeSeamlessChange(m_model.project, !m_model.project.IsSeamless()));
  EXPECT_EQ(m_model.project.IsSeamless(), m_tree.surface.IsSeamless());
  ExpectSame("all done", true);

  UndoAndRedoAll();

  // The model filled into a tree is the tree the edits made.
  MemoryTree filled;
  FillTree(m_model.project, filled);
  filled.SetBold(filled.GetRoot());
  const std::string treeBytes = m_tree.Save(m_treeFile);
  MemoryColourList colours;
  for (const wxString& colour : m_model.project.GetColours()) {
    colours.Append(colour);
  }
  EXPECT_TRUE(SaveSettingsFile(m_modelFile, filled, colours, m_model.project.GetSurface()));
  EXPECT_EQ(Slurp(m_modelFile), treeBytes);
}

std::vector<std::string> Projects()
{
  std::vector<std::string> names{"default"};
  for (const auto& entry : fs::directory_iterator(std::string(TEXMILL_SOURCE_DIR) + "/data/examples")) {
    if (entry.path().extension() == ".xml") {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin() + 1, names.end());
  return names;
}

std::string Name(const ::testing::TestParamInfo<std::tuple<std::string, bool>>& info)
{
  std::string name = std::get<0>(info.param);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      c = '_';
    }
  }
  return name + (std::get<1>(info.param) ? "_comma" : "_point");
}

INSTANTIATE_TEST_SUITE_P(Projects, ProjectContractTest,
                         ::testing::Combine(::testing::ValuesIn(Projects()), ::testing::Bool()), Name);

} // namespace
