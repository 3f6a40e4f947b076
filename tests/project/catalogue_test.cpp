/*
 * Adds and deletes noise modules in a project tree held in memory and checks the labels, order,
 * selection and source lines that result. Project builds a small tree, FakeDialogs answers what
 * AddModule asks and keeps what was shown, and Dump and Children turn the tree into text to
 * compare. AddModule asks for a type first and for sources only if the type needs them, so a test
 * scripts its answers before the call. A source line names a module by index and label together,
 * so inserting or deleting a module means rewriting lines that point below that place.
 */
#include "project/catalogue.h"
#include "project/default_project.h"
#include "project/memory_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace texmill;

namespace
{

// Answers the dialogs from a script and records what each one showed.
class FakeDialogs : public ModuleDialogs
{
public:
  struct Shown
  {
    std::string kind; // "type", "source" or "sources"
    wxString title;
    wxString message;
    wxArrayString choices;
  };

  // A list index, or -1 for a cancelled dialog, which is also what an unscripted test gets.
  int typeAnswer = -1;
  int sourceAnswer = -1;
  bool sourcesOk = false;
  std::size_t sourcesNeeded = 0;
  wxString sourcesTooFew;
  std::vector<int> sourcesAnswer;
  std::vector<Shown> shown;

  // Chooses the type whose name is given.
  void AnswerType(const wxString& name)
  {
    // Looks the index up in the catalogue, so that tests do not depend on the order of the types.
    // An unknown name is reported as a failure and leaves the answer as it was.
    for (std::size_t i = 0; i < ModuleTypeCount(); ++i) {
      if (name == GetModuleType(i).name) {
        typeAnswer = static_cast<int>(i);
        return;
      }
    }
    ADD_FAILURE() << "no type " << name;
  }

  void AnswerSources(std::vector<int> indices)
  {
    // Scripting indices also means pressing OK. A test that wants chosen indices with a cancelled
    // dialog sets the two fields itself.
    sourcesOk = true;
    sourcesAnswer = std::move(indices);
  }

  int ChooseType(const wxString& title, const wxString& message, const wxArrayString& listTexts) override
  {
    shown.push_back({"type", title, message, listTexts});
    return typeAnswer;
  }
  int ChooseSource(const wxString& title, const wxString& message, const wxArrayString& choices) override
  {
    shown.push_back({"source", title, message, choices});
    return sourceAnswer;
  }
  bool ChooseSources(const wxString& title, const wxString& message, const wxArrayString& choices,
                     std::size_t needed, const wxString& tooFew, wxArrayInt& chosen) override
  {
    shown.push_back({"sources", title, message, choices});
    sourcesNeeded = needed;
    sourcesTooFew = tooFew;
    // The indices are handed over unchecked and even when the dialog is cancelled, so that
    // AddModule has to ignore a cancelled choice and sort out bad or unordered indices by itself.
    for (int i : sourcesAnswer) {
      chosen.Add(i);
    }
    return sourcesOk;
  }
};

// A project whose Modules section holds bold module items with the given
// labels (each with one parameter item), followed by a Renderer section.
struct Project
{
  MemoryTree tree;
  TreeItem root, modules, renderer;
  // Handles to the modules in creation order. They go on naming the same module after others are
  // inserted or deleted, while its index under Modules may change.
  std::vector<TreeItem> items;

  explicit Project(std::vector<const char*> labels)
  {
    root = tree.AddRoot("Project Default 512x512");
    tree.SetBold(root);
    modules = tree.AppendItem(root, "Modules");
    tree.SetBold(modules);
    for (const char* label : labels) {
      TreeItem item = tree.AppendItem(modules, label);
      tree.SetBold(item);
      // A plain item in front of every later line: this is why the expected children of these
      // modules start with Seed=0.
      tree.AppendItem(item, "Seed=0");
      items.push_back(item);
    }
    renderer = tree.AppendItem(root, "Renderer");
    tree.SetBold(renderer);
    tree.AppendItem(renderer, "LightAzimuth=45.0");
    // With the Renderer section selected, no module is, so by default AddModule offers every
    // module and appends the new one.
    tree.SelectItem(renderer);
  }
};

// The whole tree as text, one item a line: depth, label, "*" when bold, and
// "<" at the selection.
std::string Dump(const ProjectTree& tree)
{
  // Equal dumps mean equal structure, labels, bold marks and selection. Whether an item is
  // expanded is not written, so a comparison says nothing about it.
  std::string out;
  struct Walker
  {
    const ProjectTree& tree;
    std::string& out;
    void Walk(TreeItem item, int depth)
    {
      // Takes the siblings of one level in turn and recurses into each one's children, two blanks
      // of indent a level.
      for (; item.IsOk(); item = tree.GetNextSibling(item)) {
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + tree.GetLabel(item).ToStdString();
        out += tree.IsBold(item) ? "*" : "";
        out += tree.GetSelection() == item ? " <" : "";
        out += "\n";
        Walk(tree.GetFirstChild(item), depth + 1);
      }
    }
  } walker{tree, out};
  walker.Walk(tree.GetRoot(), 0);
  return out;
}

// Labels of the direct children only, in tree order.
std::vector<std::string> Children(const ProjectTree& tree, TreeItem item)
{
  std::vector<std::string> labels;
  for (TreeItem c = tree.GetFirstChild(item); c.IsOk(); c = tree.GetNextSibling(c)) {
    labels.push_back(tree.GetLabel(c).ToStdString());
  }
  return labels;
}

std::vector<std::string> Strings(const wxArrayString& a)
{
  return std::vector<std::string>(a.begin(), a.end());
}

} // namespace

TEST(Catalogue, ListTextsFollowTheirPatternAndGiveTheNameBack)
{
  // Indexed by the value of ModuleCategory, so the order of the strings has to follow the
  // enumerators.
  static const char* const kCategory[] = {"Generator", "Transformer", "Modifier",
                                          "Combiner",  "Selector",    "Miscellaneous"};
  // Indexed by the number of sources; one source has the singular form. ASSERT_LE below keeps the
  // index within these five.
  static const char* const kSuffix[] = {"",
                                        " (1 source module required)",
                                        " (2 source modules required)",
                                        " (3 source modules required)",
                                        " (4 source modules required)"};
  const wxArrayString texts = ModuleListTexts();
  ASSERT_EQ(texts.size(), 27u);
  ASSERT_EQ(ModuleTypeCount(), 27u);
  EXPECT_EQ(texts[0], "Generator: Billow");
  EXPECT_EQ(texts[7], "Transformer: Displace (4 source modules required)");
  EXPECT_EQ(texts[26], "Miscellaneous: Cache (1 source module required)");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const ModuleType& type = GetModuleType(i);
    SCOPED_TRACE(type.name);
    EXPECT_EQ(texts[i], type.listText);
    // Having no sources and being a generator must go together, in both directions.
    EXPECT_EQ(type.sourceCount == 0, type.category == ModuleCategory::Generator);
    ASSERT_LE(type.sourceCount, 4);
    EXPECT_EQ(texts[i], wxString(kCategory[static_cast<int>(type.category)]) + ": " + type.name +
                            kSuffix[type.sourceCount]);
    EXPECT_EQ(TypeNameFromListText(texts[i]), type.name);
    // The address is compared: a lookup must return the catalogue's own entry, not an equal one.
    EXPECT_EQ(FindModuleType(type.name), &type);
  }
}

TEST(Catalogue, LookupIsExactAndKnowsCheckerboard)
{
  const ModuleType* checkerboard = FindModuleType("Checkerboard");
  ASSERT_NE(checkerboard, nullptr);
  EXPECT_EQ(checkerboard->sourceCount, 0);
  EXPECT_EQ(checkerboard->defaultLineCount, 0u);
  // Checkerboard can be looked up by name but is missing from the texts offered in the dialog, and
  // so is not among the 27 types counted.
  EXPECT_EQ(ModuleListTexts().Index("Generator: Checkerboard"), wxNOT_FOUND);

  // Wrong case, a trailing blank, the empty name, a section label and a whole list text must each
  // find nothing.
  for (const char* name : {"perlin", "Perlin ", "", "Modules", "Generator: Perlin"}) {
    EXPECT_EQ(FindModuleType(name), nullptr) << name;
  }
}

TEST(Catalogue, TypeNameFromOddListTexts)
{
  const struct
  {
    // These cases fit a name that starts after the first blank and ends before the opening
    // bracket, less a blank in front of it. Without a blank the result is empty.
    const char* text;
    const char* name;
  } cases[] = {
      {"Generator: Perlin", "Perlin"},
      {"Modifier: Abs (1 source module required)", "Abs"},
      {"A: Two Words (x)", "Two Words"},
      {"A: B(x)", "B"},
      {"NoBlank", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypeNameFromListText(c.text), c.name) << c.text;
  }
}

// Every offered type, added after four Perlin modules with the first sources
// chosen, gets its source lines and then its exact default lines.
TEST(AddModule, EveryTypeGetsItsLinesInBothNumberFormats)
{
  struct Expected
  {
    const char* type;
    std::vector<const char*> point;
    // With a decimal comma, values inside a list are separated by semicolons, since a comma could
    // not mark both: -1.0,1.0 becomes -1,0;1,0. Whole numbers, names and booleans stay the same.
    std::vector<const char*> comma;
  };
  // In catalogue order, because the loop takes the type at the same index.
  const std::vector<Expected> table = {
      {"Billow",
       {"Frequency=1.0", "Lacunarity=2.0", "OctaveCount=6", "Persistence=0.5", "Quality=QUALITY_BEST", "Seed=0"},
       {"Frequency=1,0", "Lacunarity=2,0", "OctaveCount=6", "Persistence=0,5", "Quality=QUALITY_BEST", "Seed=0"}},
      {"Const", {"ConstValue=0.0"}, {"ConstValue=0,0"}},
      {"Cylinders", {"Frequency=1.0"}, {"Frequency=1,0"}},
      {"Perlin",
       {"Frequency=1.0", "Lacunarity=2.0", "OctaveCount=6", "Persistence=0.5", "Quality=QUALITY_BEST", "Seed=0"},
       {"Frequency=1,0", "Lacunarity=2,0", "OctaveCount=6", "Persistence=0,5", "Quality=QUALITY_BEST", "Seed=0"}},
      {"RidgedMulti",
       {"Frequency=1.0", "Lacunarity=2.0", "OctaveCount=6", "Quality=QUALITY_BEST", "Seed=0"},
       {"Frequency=1,0", "Lacunarity=2,0", "OctaveCount=6", "Quality=QUALITY_BEST", "Seed=0"}},
      {"Spheres", {"Frequency=1.0"}, {"Frequency=1,0"}},
      {"Voronoi",
       {"EnableDistance=true", "Displacement=1.0", "Frequency=1.0", "Seed=0"},
       {"EnableDistance=true", "Displacement=1,0", "Frequency=1,0", "Seed=0"}},
      {"Displace", {}, {}},
      {"RotatePoint", {"RotateX=0.0", "RotateY=0.0", "RotateZ=0.0"}, {"RotateX=0,0", "RotateY=0,0", "RotateZ=0,0"}},
      {"ScalePoint", {"ScaleX=1.0", "ScaleY=1.0", "ScaleZ=1.0"}, {"ScaleX=1,0", "ScaleY=1,0", "ScaleZ=1,0"}},
      {"TranslatePoint",
       {"TranslateX=0.0", "TranslateY=0.0", "TranslateZ=0.0"},
       {"TranslateX=0,0", "TranslateY=0,0", "TranslateZ=0,0"}},
      {"Turbulence",
       {"Frequency=1.0", "Power=1.0", "Roughness=3", "Seed=0"},
       {"Frequency=1,0", "Power=1,0", "Roughness=3", "Seed=0"}},
      {"Abs", {}, {}},
      {"Clamp", {"LowerBound=-1.0", "UpperBound=1.0"}, {"LowerBound=-1,0", "UpperBound=1,0"}},
      {"Curve",
       {"ControlPoints=-1.0,-1.0,-0.5,-0.5,0.5,0.5,1.0,1.0"},
       {"ControlPoints=-1,0;-1,0;-0,5;-0,5;0,5;0,5;1,0;1,0"}},
      {"Exponent", {"Exponent=1.0"}, {"Exponent=1,0"}},
      {"Invert", {}, {}},
      {"ScaleBias", {"Bias=0.0", "Scale=1.0"}, {"Bias=0,0", "Scale=1,0"}},
      {"Terrace", {"ControlPoints=-1.0,1.0", "InvertTerraces=true"}, {"ControlPoints=-1,0;1,0", "InvertTerraces=true"}},
      {"Add", {}, {}},
      {"Max", {}, {}},
      {"Min", {}, {}},
      {"Multiply", {}, {}},
      {"Power", {}, {}},
      {"Blend", {}, {}},
      {"Select",
       {"EdgeFalloff=0.0", "LowerBound=-1.0", "UpperBound=1.0"},
       {"EdgeFalloff=0,0", "LowerBound=-1,0", "UpperBound=1,0"}},
      {"Cache", {}, {}},
  };
  // A type added to the catalogue fails here until it has a row of its own.
  ASSERT_EQ(table.size(), ModuleTypeCount());

  for (bool comma : {false, true}) {
    for (std::size_t t = 0; t < table.size(); ++t) {
      const Expected& e = table[t];
      SCOPED_TRACE(std::string(e.type) + (comma ? " comma" : " point"));
      EXPECT_EQ(GetModuleType(t).name, std::string(e.type));

      // A fresh project every time, with four modules, the largest number of sources any type
      // needs.
      Project p({"Perlin", "Billow", "Const", "Voronoi"});
      FakeDialogs dialogs;
      dialogs.AnswerType(e.type);
      dialogs.sourceAnswer = 0;
      // All four are ticked whatever the type; AddModule uses as many as the type needs, so Add
      // reads the first two.
      dialogs.AnswerSources({0, 1, 2, 3});
      ASSERT_EQ(AddModule(p.tree, dialogs, comma), AddModuleResult::Added);

      // Four modules came before it, so the new one has index 4.
      TreeItem added = p.tree.GetChild(p.modules, 4);
      EXPECT_EQ(p.tree.GetLabel(added), e.type);
      EXPECT_TRUE(p.tree.IsBold(added));
      EXPECT_TRUE(p.tree.IsExpanded(added));
      EXPECT_EQ(p.tree.GetSelection(), added);

      std::vector<std::string> expected;
      static const char* const kSources[] = {"SourceModule=0 Perlin", "SourceModule=1 Billow",
                                             "SourceModule=2 Const", "SourceModule=3 Voronoi"};
      // Source lines come before the default lines; a generator adds none.
      for (int s = 0; s < GetModuleType(t).sourceCount; ++s) {
        expected.push_back(kSources[s]);
      }
      for (const char* line : comma ? e.comma : e.point) {
        expected.push_back(line);
      }
      EXPECT_EQ(Children(p.tree, added), expected);
      for (TreeItem c = p.tree.GetFirstChild(added); c.IsOk(); c = p.tree.GetNextSibling(c)) {
        // Deletion accepts bold items, so a bold parameter line could be deleted as if it were a
        // module.
        EXPECT_FALSE(p.tree.IsBold(c));
      }
    }
  }
}

TEST(AddModule, GeneratorIntoEmptyModulesSection)
{
  Project p({});
  FakeDialogs dialogs;
  dialogs.AnswerType("Perlin");
  ASSERT_EQ(AddModule(p.tree, dialogs, false), AddModuleResult::Added);

  // A generator has no sources, so the type dialog is the only one.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, "type");
  EXPECT_EQ(dialogs.shown[0].title, "Please choose a Noise Module");
  EXPECT_EQ(dialogs.shown[0].message, "Add Module");
  EXPECT_EQ(dialogs.shown[0].choices, ModuleListTexts());

  ASSERT_EQ(p.tree.GetChildCount(p.modules), 1u);
  TreeItem added = p.tree.GetFirstChild(p.modules);
  EXPECT_EQ(p.tree.GetLabel(added), "Perlin");
  EXPECT_EQ(p.tree.GetChildCount(added), 6u);
  EXPECT_TRUE(p.tree.IsBold(added));
  EXPECT_TRUE(p.tree.IsExpanded(added));
  EXPECT_EQ(p.tree.GetSelection(), added);
}

// Types that need more modules than there are end after the type dialog,
// with the tree and its selection as they were.
TEST(AddModule, TooFewModulesOpensNoSourceDialog)
{
  const struct
  {
    std::vector<const char*> modules;
    const char* type;
  } cases[] = {
      {{}, "Abs"},
      {{}, "Add"},
      {{"Perlin"}, "Add"},
      {{"Perlin", "Perlin"}, "Blend"},
      {{"Perlin", "Perlin", "Perlin"}, "Displace"},
  };
  for (const auto& c : cases) {
    // The brackets make a std::string first; a pointer plus the literal would not compile.
    SCOPED_TRACE(c.type + (" after " + std::to_string(c.modules.size())));
    Project p(c.modules);
    const std::string before = Dump(p.tree);
    FakeDialogs dialogs;
    dialogs.AnswerType(c.type);
    // Scripted although no source dialog may open: if one did, it would succeed and the module
    // would be added, which the checks below would catch.
    dialogs.AnswerSources({0, 1, 2, 3});
    dialogs.sourceAnswer = 0;
    EXPECT_EQ(AddModule(p.tree, dialogs, false), AddModuleResult::Unchanged);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(Dump(p.tree), before);
  }
}

TEST(AddModule, SourcePromptsDependOnTheSourceCount)
{
  const struct
  {
    const char* type;
    const char* kind;
    const char* title;
    const char* message;
    // What the multiple choice needs, and says to an OK with too few.
    std::size_t needed;
    const char* tooFew;
  } cases[] = {
      {"Abs", "source", "Select source module", "Please choose one source module:", 0, ""},
      {"Add", "sources", "Select source modules", "Please choose two source modules:", 2,
       "Add needs two source modules: tick two."},
      {"Select", "sources", "Select source modules", "Please choose three source modules:", 3,
       "Select needs three source modules: tick three."},
      {"Displace", "sources", "Select source modules", "Please choose four source modules:", 4,
       "Displace needs four source modules: tick four."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Project p({"Perlin", "Billow", "Const", "Voronoi"});
    FakeDialogs dialogs;
    dialogs.AnswerType(c.type);
    dialogs.sourceAnswer = 0;
    dialogs.AnswerSources({0, 1, 2, 3});
    EXPECT_EQ(AddModule(p.tree, dialogs, false), AddModuleResult::Added);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].kind, c.kind);
    EXPECT_EQ(dialogs.shown[1].title, c.title);
    EXPECT_EQ(dialogs.shown[1].message, c.message);
    // For Abs these are the fake's initial 0 and empty text, which shows that the single choice
    // never went through ChooseSources.
    EXPECT_EQ(dialogs.sourcesNeeded, c.needed);
    EXPECT_EQ(dialogs.sourcesTooFew, c.tooFew);
  }
}

TEST(AddModule, OneModuleIsOfferedToAbs)
{
  Project p({"Perlin"});
  FakeDialogs dialogs;
  dialogs.AnswerType("Abs");
  dialogs.sourceAnswer = 0;
  ASSERT_EQ(AddModule(p.tree, dialogs, false), AddModuleResult::Added);
  ASSERT_EQ(dialogs.shown.size(), 2u);
  // The new Abs is not offered as a source of itself.
  EXPECT_EQ(Strings(dialogs.shown[1].choices), std::vector<std::string>{"Perlin"});
  EXPECT_EQ(Children(p.tree, p.tree.GetChild(p.modules, 1)), std::vector<std::string>{"SourceModule=0 Perlin"});
}

TEST(AddModule, CandidatesStopAtTheSelectedModule)
{
  // These labels are no catalogue types; a bold child of Modules counts as a module whatever its
  // label.
  Project p({"m0", "m1", "m2"});
  p.tree.SelectItem(p.items[1]);
  FakeDialogs dialogs;
  dialogs.AnswerType("Abs");
  // m1 itself may be chosen: the offer includes the selected module and ends there, and Abs is
  // inserted right below it at index 2.
  dialogs.sourceAnswer = 1;
  ASSERT_EQ(AddModule(p.tree, dialogs, false), AddModuleResult::Added);

  EXPECT_EQ(Strings(dialogs.shown[1].choices), (std::vector<std::string>{"m0", "m1"}));
  EXPECT_EQ(Children(p.tree, p.modules), (std::vector<std::string>{"m0", "m1", "Abs", "m2"}));
  EXPECT_EQ(Children(p.tree, p.tree.GetChild(p.modules, 2)), std::vector<std::string>{"SourceModule=1 m1"});
}

// Selecting a parameter item or nothing offers every module and appends.
TEST(AddModule, WithoutSelectedModuleAllAreOfferedAndTheNewOneGoesLast)
{
  for (bool selectParameter : {false, true}) {
    SCOPED_TRACE(selectParameter ? "parameter selected" : "nothing selected");
    Project p({"m0", "m1"});
    if (selectParameter) {
      // The parameter belongs to m0, yet it does not stand for m0; otherwise only m0 would be
      // offered.
      p.tree.SelectItem(p.tree.GetFirstChild(p.items[0]));
    } else {
      // Deleting the selected item leaves nothing selected.
      TreeItem temporary = p.tree.AppendItem(p.root, "temporary");
      p.tree.SelectItem(temporary);
      p.tree.Delete(temporary);
      ASSERT_FALSE(p.tree.GetSelection().IsOk());
    }
    FakeDialogs dialogs;
    dialogs.AnswerType("Abs");
    dialogs.sourceAnswer = 0;
    ASSERT_EQ(AddModule(p.tree, dialogs, false), AddModuleResult::Added);
    EXPECT_EQ(Strings(dialogs.shown[1].choices), (std::vector<std::string>{"m0", "m1"}));
    EXPECT_EQ(Children(p.tree, p.modules), (std::vector<std::string>{"m0", "m1", "Abs"}));
  }
}

// Modules below the insertion point count for the "enough modules" check
// but are not offered.
TEST(AddModule, LaterModulesCountButAreNotOffered)
{
  Project p({"m0", "m1", "m2", "m3"});
  // Abs goes in at index 1, so m2 moves from 2 to 3, and this line must be rewritten to name it
  // there.
  p.tree.AppendItem(p.items[3], "SourceModule=2 m2");
  p.tree.SelectItem(p.items[0]);
  FakeDialogs dialogs;
  dialogs.AnswerType("Abs");
  dialogs.sourceAnswer = 0;
  ASSERT_EQ(AddModule(p.tree, dialogs, false), AddModuleResult::Added);

  EXPECT_EQ(Strings(dialogs.shown[1].choices), std::vector<std::string>{"m0"});
  EXPECT_EQ(Children(p.tree, p.modules), (std::vector<std::string>{"m0", "Abs", "m1", "m2", "m3"}));
  // m2 moved down by one, and the line that named it follows.
  EXPECT_EQ(Children(p.tree, p.items[3]), (std::vector<std::string>{"Seed=0", "SourceModule=3 m2"}));

  // A combiner may be added below m0 although only m0 can be offered; a
  // single choice there cannot complete it.
  Project q({"m0", "m1"});
  // Two modules exist, which is enough for Add to open its dialog, but only m0 stands at or above
  // the selection, so at most one valid index can come back.
  q.tree.SelectItem(q.items[0]);
  FakeDialogs combiner;
  combiner.AnswerType("Add");
  combiner.AnswerSources({0});
  const std::string before = Dump(q.tree);
  EXPECT_EQ(AddModule(q.tree, combiner, false), AddModuleResult::Unchanged);
  ASSERT_EQ(combiner.shown.size(), 2u);
  EXPECT_EQ(Strings(combiner.shown[1].choices), std::vector<std::string>{"m0"});
  EXPECT_EQ(Dump(q.tree), before);
}

TEST(AddModule, RepeatedLabelsAreOfferedByPosition)
{
  Project p({"Perlin", "Perlin", "Perlin"});
  FakeDialogs dialogs;
  dialogs.AnswerType("Abs");
  // With equal labels the line must carry the chosen position 2, not 0, the first place where the
  // label is found.
  dialogs.sourceAnswer = 2;
  ASSERT_EQ(AddModule(p.tree, dialogs, false), AddModuleResult::Added);
  EXPECT_EQ(Strings(dialogs.shown[1].choices), (std::vector<std::string>{"Perlin", "Perlin", "Perlin"}));
  EXPECT_EQ(Children(p.tree, p.tree.GetChild(p.modules, 3)), std::vector<std::string>{"SourceModule=2 Perlin"});
}

// What the source dialogs answer decides whether and with which lines the
// module is added; the new item never stays behind when it is not.
TEST(AddModule, SourceAnswers)
{
  const struct
  {
    const char* name;
    const char* type;
    // In the rows with a multiple choice this 0 is ignored, and for single choices ok and chosen
    // are.
    int single;              // answer of the single choice
    bool ok;                 // OK of the multiple choice
    std::vector<int> chosen; // its chosen indices
    std::vector<std::string> sourceLines; // empty: nothing added
  } cases[] = {
      {"single cancelled", "Abs", -1, false, {}, {}},
      {"single chosen", "Turbulence", 3, false, {}, {"SourceModule=3 m3"}},
      {"single out of range", "Abs", 5, false, {}, {}},
      {"multiple cancelled", "Add", 0, false, {0, 1}, {}},
      {"too few", "Add", 0, true, {2}, {}},
      {"none", "Add", 0, true, {}, {}},
      {"exactly two", "Max", 0, true, {1, 3}, {"SourceModule=1 m1", "SourceModule=3 m3"}},
      {"four for two", "Add", 0, true, {0, 2, 3, 4}, {"SourceModule=0 m0", "SourceModule=2 m2"}},
      {"five for three", "Blend", 0, true, {0, 1, 2, 3, 4},
       {"SourceModule=0 m0", "SourceModule=1 m1", "SourceModule=2 m2"}},
      {"five for four", "Displace", 0, true, {0, 1, 2, 3, 4},
       {"SourceModule=0 m0", "SourceModule=1 m1", "SourceModule=2 m2", "SourceModule=3 m3"}},
      {"three for four", "Displace", 0, true, {1, 2, 4}, {}},
      {"unsorted answer", "Add", 0, true, {3, 1}, {"SourceModule=1 m1", "SourceModule=3 m3"}},
      {"out of range does not count", "Add", 0, true, {1, 7}, {}},
  };
  // The expected lines fit indices that are sorted, dropped when outside the five modules and cut
  // to the number needed: {3, 1} gives 1 then 3, {1, 7} leaves one where Add needs two, and {0, 2,
  // 3, 4} keeps 0 and 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p({"m0", "m1", "m2", "m3", "m4"});
    const std::string before = Dump(p.tree);
    FakeDialogs dialogs;
    dialogs.AnswerType(c.type);
    dialogs.sourceAnswer = c.single;
    dialogs.sourcesOk = c.ok;
    dialogs.sourcesAnswer = c.chosen;
    const AddModuleResult result = AddModule(p.tree, dialogs, false);
    // Five modules are enough for every type here, so the source dialog opens in all cases and its
    // answer alone decides.
    EXPECT_EQ(dialogs.shown.size(), 2u);
    if (c.sourceLines.empty()) {
      EXPECT_EQ(result, AddModuleResult::Unchanged);
      EXPECT_EQ(Dump(p.tree), before);
      continue;
    }
    ASSERT_EQ(result, AddModuleResult::Added);
    TreeItem added = p.tree.GetChild(p.modules, 5);
    EXPECT_EQ(p.tree.GetLabel(added), c.type);
    std::vector<std::string> lines = Children(p.tree, added);
    // Cuts off the default lines behind the sources; Turbulence has one source line and four
    // defaults. Taking the minimum keeps a list that is too short from being padded with empty
    // strings.
    lines.resize(std::min(lines.size(), c.sourceLines.size()));
    EXPECT_EQ(lines, c.sourceLines);
  }
}

TEST(AddModule, CancelledTypeDialogChangesNothing)
{
  Project p({"Perlin"});
  p.tree.SelectItem(p.items[0]);
  const std::string before = Dump(p.tree);
  FakeDialogs dialogs;
  dialogs.typeAnswer = -1;
  // A cancelled type dialog has its own result, different from the Unchanged that a cancelled
  // source dialog gives.
  EXPECT_EQ(AddModule(p.tree, dialogs, false), AddModuleResult::TypeCancelled);
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(Dump(p.tree), before);
}

TEST(AddModule, BrokenProjectEndsWithoutChange)
{
  MemoryTree empty;
  FakeDialogs dialogs;
  dialogs.AnswerType("Perlin");
  // Neither a missing root nor a missing Modules section may be filled in: the item counts of 0
  // and 1 show that nothing was added.
  EXPECT_EQ(AddModule(empty, dialogs, false), AddModuleResult::Unchanged);
  EXPECT_EQ(empty.GetCount(), 0u);

  MemoryTree rootOnly;
  rootOnly.AddRoot("Project Default 512x512");
  EXPECT_EQ(AddModule(rootOnly, dialogs, false), AddModuleResult::Unchanged);
  EXPECT_EQ(rootOnly.GetCount(), 1u);
}

TEST(AddModule, IntoTheDefaultProject)
{
  MemoryTree tree;
  FillDefaultProject(tree, false);
  TreeItem modules = tree.GetFirstChild(tree.GetRoot());
  // An item below the renderer counts as no selected module, so Turbulence is appended and Perlin
  // is offered as index 0.
  tree.SelectItem(tree.GetChild(tree.GetChild(tree.GetRoot(), 1), 6)); // PlanarVedodir
  FakeDialogs dialogs;
  dialogs.AnswerType("Turbulence");
  dialogs.sourceAnswer = 0;
  ASSERT_EQ(AddModule(tree, dialogs, false), AddModuleResult::Added);
  EXPECT_EQ(Children(tree, modules), (std::vector<std::string>{"Perlin", "Turbulence"}));
  EXPECT_EQ(Children(tree, tree.GetChild(modules, 1)),
            (std::vector<std::string>{"SourceModule=0 Perlin", "Frequency=1.0", "Power=1.0", "Roughness=3", "Seed=0"}));
}

TEST(DeleteModule, OnlyBoldUnprotectedItemsGo)
{
  MemoryTree tree;
  FillDefaultProject(tree, false);
  TreeItem root = tree.GetRoot();
  TreeItem modules = tree.GetFirstChild(root);
  TreeItem renderer = tree.GetChild(root, 1);
  TreeItem colors = tree.AppendItem(root, "Colors");
  tree.SetBold(colors);

  MemoryTree empty;
  // Nothing is selected in an empty tree, so there is nothing to delete.
  EXPECT_FALSE(DeleteSelectedModule(empty));

  // Each of these must be refused either for not being bold or for its label; a bold item with
  // some other label would go.
  const TreeItem refused[] = {
      root,
      modules,
      renderer,
      tree.GetChild(renderer, 6), // PlanarVedodir
      tree.GetChild(renderer, 7), // SphericalVedodir
      tree.GetChild(renderer, 8), // CylindricalVedodir
      colors,
      tree.GetFirstChild(tree.GetFirstChild(modules)), // Frequency=1.0
      tree.GetFirstChild(renderer),                    // LightAzimuth=45.0
  };
  for (TreeItem item : refused) {
    SCOPED_TRACE(tree.GetLabel(item).ToStdString());
    tree.SelectItem(item);
    EXPECT_FALSE(DeleteSelectedModule(tree));
    EXPECT_EQ(tree.GetCount(), 33u);
  }

  // Module items go with their branch, whatever comes after them; a source
  // line that read the module is unlinked.
  TreeItem perlin = tree.GetFirstChild(modules);
  TreeItem abs = tree.AppendItem(modules, "Abs");
  tree.SetBold(abs);
  tree.AppendItem(abs, "SourceModule=0 Perlin");
  tree.SelectItem(perlin);
  EXPECT_TRUE(DeleteSelectedModule(tree));
  EXPECT_EQ(Children(tree, modules), std::vector<std::string>{"Abs"});
  EXPECT_EQ(Children(tree, abs), std::vector<std::string>{"SourceModule=(unlinked)"});
  // Deleting Perlin takes seven items, the module and its six parameters; Abs and its source line
  // had added two, which leaves 28.
  EXPECT_EQ(tree.GetCount(), 33u - 7u + 2u);

  // Protection looks at labels only: a bold item labelled "Perlin" anywhere
  // is deleted, one labelled "Modules" anywhere is not.
  TreeItem strayModules = tree.AppendItem(abs, "Modules");
  tree.SetBold(strayModules);
  tree.SelectItem(strayModules);
  EXPECT_FALSE(DeleteSelectedModule(tree));
  tree.SelectItem(abs);
  // The stray Modules item cannot be deleted by itself, but goes with the branch of its parent.
  EXPECT_TRUE(DeleteSelectedModule(tree));
  EXPECT_EQ(tree.GetChildCount(modules), 0u);
}

// Perlin, Billow and an Add on both; Voronoi added below Perlin.
TEST(AddModule, SourceLinesBelowTheNewModuleFollowTheirModules)
{
  Project p({"Perlin", "Billow", "Add", "Abs"});
  // Voronoi takes index 1, so Billow moves from 1 to 2 and Add from 2 to 3, while Perlin at 0,
  // above the insertion, keeps its line.
  p.tree.AppendItem(p.items[2], "SourceModule=0 Perlin");
  p.tree.AppendItem(p.items[2], "SourceModule=1 Billow");
  p.tree.AppendItem(p.items[3], "SourceModule=2 Add");
  // Lines that were already wrong, or not written as the catalogue writes
  // them, are left alone.
  const std::vector<std::string> leftAlone = {"SourceModule=1 Perlin", "SourceModule=7 Billow", "SourceModule=Billow",
                                              "SourceModule= 1 Billow", "SourceModule=+1 Billow",
                                              "SourceModule=-1 Billow", "Source=1 Billow", "SourceModule=1 billow",
                                              "SourceModule=1"};
  for (const std::string& line : leftAlone) {
    p.tree.AppendItem(p.items[3], line);
  }
  p.tree.SelectItem(p.items[0]);
  FakeDialogs dialogs;
  dialogs.AnswerType("Voronoi");
  ASSERT_EQ(AddModule(p.tree, dialogs, false), AddModuleResult::Added);

  EXPECT_EQ(Children(p.tree, p.modules), (std::vector<std::string>{"Perlin", "Voronoi", "Billow", "Add", "Abs"}));
  EXPECT_EQ(Children(p.tree, p.items[2]),
            (std::vector<std::string>{"Seed=0", "SourceModule=0 Perlin", "SourceModule=2 Billow"}));
  std::vector<std::string> absLines = {"Seed=0", "SourceModule=3 Add"};
  absLines.insert(absLines.end(), leftAlone.begin(), leftAlone.end());
  EXPECT_EQ(Children(p.tree, p.items[3]), absLines);

  // A module with sources gets lines for its new place; the others move on.
  p.tree.SelectItem(p.items[2]);
  FakeDialogs abs;
  abs.AnswerType("Abs");
  // Add now has index 3 and the new Abs goes to 4. The old Abs moves to 5, but no line names it,
  // so its own lines stay the same.
  abs.sourceAnswer = 3;
  ASSERT_EQ(AddModule(p.tree, abs, false), AddModuleResult::Added);
  EXPECT_EQ(Children(p.tree, p.tree.GetChild(p.modules, 4)), std::vector<std::string>{"SourceModule=3 Add"});
  EXPECT_EQ(Children(p.tree, p.items[3]), absLines);

  // A cancelled source dialog changes no line.
  p.tree.SelectItem(p.items[0]);
  FakeDialogs cancelled;
  // sourceAnswer is left at -1, so the single choice is cancelled after the type was accepted.
  cancelled.AnswerType("Abs");
  const std::string before = Dump(p.tree);
  EXPECT_EQ(AddModule(p.tree, cancelled, false), AddModuleResult::Unchanged);
  EXPECT_EQ(Dump(p.tree), before);
}

TEST(DeleteModule, SourceLinesBelowTheDeletedModuleFollowTheirModules)
{
  Project p({"Perlin", "Voronoi", "Billow", "Add"});
  p.tree.AppendItem(p.items[3], "SourceModule=0 Perlin");
  p.tree.AppendItem(p.items[3], "SourceModule=2 Billow");
  p.tree.AppendItem(p.items[3], "SourceModule=1 Voronoi"); // names the deleted module: unlinked
  p.tree.AppendItem(p.items[3], "SourceModule=2 Perlin");  // already wrong: stays
  // Voronoi at index 1 goes, so Billow moves from 2 to 1; Perlin above it keeps 0.
  p.tree.SelectItem(p.items[1]);
  ASSERT_TRUE(DeleteSelectedModule(p.tree));
  EXPECT_EQ(Children(p.tree, p.modules), (std::vector<std::string>{"Perlin", "Billow", "Add"}));
  EXPECT_EQ(Children(p.tree, p.items[3]),
            (std::vector<std::string>{"Seed=0", "SourceModule=0 Perlin", "SourceModule=1 Billow",
                                      "SourceModule=(unlinked)", "SourceModule=2 Perlin"}));

  // Deleting the last module moves nothing.
  p.tree.SelectItem(p.items[3]);
  const TreeItem billow = p.items[2];
  p.tree.AppendItem(billow, "SourceModule=0 Perlin");
  ASSERT_TRUE(DeleteSelectedModule(p.tree));
  EXPECT_EQ(Children(p.tree, billow), (std::vector<std::string>{"Seed=0", "SourceModule=0 Perlin"}));
}

namespace
{

// Perlin, Perlin, Billow, Select, Abs, Add: the Select reads the first
// Perlin twice and the second once, the Abs the Billow, the Add the first
// Perlin and the Select.
const std::vector<const char*> kReadersModules = {"Perlin", "Perlin", "Billow", "Select", "Abs", "Add"};

// Expects a project made from kReadersModules, whose order gives the indices: Select is items[3],
// Abs items[4] and Add items[5]. The lines follow the Seed=0 each module already has.
void AddReaders(Project& p)
{
  p.tree.AppendItem(p.items[3], "SourceModule=0 Perlin");
  p.tree.AppendItem(p.items[3], "SourceModule=1 Perlin");
  p.tree.AppendItem(p.items[3], "SourceModule=0 Perlin");
  p.tree.AppendItem(p.items[4], "SourceModule=2 Billow");
  p.tree.AppendItem(p.items[5], "SourceModule=0 Perlin");
  p.tree.AppendItem(p.items[5], "SourceModule=3 Select");
}

} // namespace

TEST(DeleteModule, TheQuestionNamesEveryModuleThatReadsTheSelectedOne)
{
  Project p(kReadersModules);
  AddReaders(p);
  struct Case
  {
    const char* name;
    TreeItem selected;
    // Empty when there is nothing to ask: no module is selected, or none reads it. The question
    // lists readers by index and label, a double reader once, with "reads" for one and "read" for
    // several.
    const char* question;
  };
  const Case cases[] = {
    {"two readers, one reading it twice", p.items[0], "3 Select and 5 Add read 0 Perlin. Delete it?"},
    {"one reader", p.items[1], "3 Select reads 1 Perlin. Delete it?"},
    {"one reader, another type", p.items[2], "4 Abs reads 2 Billow. Delete it?"},
    {"nobody reads it", p.items[5], ""},
    {"a parameter is no module", p.tree.GetFirstChild(p.items[0]), ""},
    {"a section is no module", p.modules, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.tree.SelectItem(c.selected);
    EXPECT_EQ(DeletionQuestion(p.tree), wxString::FromUTF8(c.question));
  }

  // Three readers: a list.
  p.tree.AppendItem(p.items[4], "SourceModule=1 Perlin");
  p.tree.AppendItem(p.items[5], "SourceModule=1 Perlin");
  p.tree.SelectItem(p.items[1]);
  // Select, Abs and Add now each have a line for 1 Perlin, which makes three readers.
  EXPECT_EQ(DeletionQuestion(p.tree), "3 Select, 4 Abs and 5 Add read 1 Perlin. Delete it?");

  // A line with the label but not the index, or the reverse, does not read it.
  Project q({"Perlin", "Billow", "Abs"});
  // Index 1 is Billow and index 0 is Perlin, so neither line names a module that exists; readers
  // must match on both parts.
  q.tree.AppendItem(q.items[2], "SourceModule=1 Perlin");
  q.tree.AppendItem(q.items[2], "SourceModule=0 Billow");
  q.tree.SelectItem(q.items[0]);
  EXPECT_EQ(DeletionQuestion(q.tree), "");
  EXPECT_TRUE(ModuleReaders(q.tree, q.items[1]).empty());
}

// Two modules of one label: deleting the first must not hand its readers to
// the second, which comes to stand at its index.
TEST(DeleteModule, ALinkToTheDeletedModuleNeverNamesAnotherOne)
{
  Project p(kReadersModules);
  AddReaders(p);
  p.tree.SelectItem(p.items[0]);
  BranchChange change;
  ASSERT_TRUE(DeleteSelectedModule(p.tree, &change));
  EXPECT_EQ(Children(p.tree, p.items[3]),
            (std::vector<std::string>{"Seed=0", "SourceModule=(unlinked)", "SourceModule=0 Perlin",
                                      "SourceModule=(unlinked)"}));
  EXPECT_EQ(Children(p.tree, p.items[4]), (std::vector<std::string>{"Seed=0", "SourceModule=1 Billow"}));
  EXPECT_EQ(Children(p.tree, p.items[5]),
            (std::vector<std::string>{"Seed=0", "SourceModule=(unlinked)", "SourceModule=2 Select"}));
  // Every changed line is in the step, so that one undo puts it back.
  EXPECT_EQ(change.relabelled.size(), 6u);
  EXPECT_TRUE(IsUnlinkedSource("SourceModule=(unlinked)"));
  // The label has to match exactly; the last one fails because of its trailing blank.
  for (const char* label : {"SourceModule=0 Perlin", "SourceModule=", "Source=(unlinked)", "SourceModule=(unlinked) "}) {
    EXPECT_FALSE(IsUnlinkedSource(label)) << label;
  }

  // An unlinked line stays as it is through later adds, moves and deletes.
  p.tree.SelectItem(p.items[1]);
  // This takes the other Perlin, now at index 0, so Select's last link goes too.
  ASSERT_TRUE(DeleteSelectedModule(p.tree));
  EXPECT_EQ(Children(p.tree, p.items[3]),
            (std::vector<std::string>{"Seed=0", "SourceModule=(unlinked)", "SourceModule=(unlinked)",
                                      "SourceModule=(unlinked)"}));
  p.tree.SelectItem(p.items[2]);
  FakeDialogs dialogs;
  // A new Perlin has the label the lines once named, yet must not be linked up again: an unlinked
  // line keeps neither index nor label.
  dialogs.AnswerType("Perlin");
  ASSERT_EQ(AddModule(p.tree, dialogs, false), AddModuleResult::Added);
  EXPECT_EQ(Children(p.tree, p.items[3]),
            (std::vector<std::string>{"Seed=0", "SourceModule=(unlinked)", "SourceModule=(unlinked)",
                                      "SourceModule=(unlinked)"}));
}
