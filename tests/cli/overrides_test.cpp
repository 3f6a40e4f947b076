// Parameters changed for one render: on an in-memory project, and through
// texmill-render, whose output must equal that of a project saved with the
// change.

#include "cli/overrides.h"
#include "cli_test_util.h"

#include "project/module_types.h"

#include <climits>
#include <functional>

using namespace cli_test;

namespace
{

// The labels of the module items' parameters, item after item.
std::vector<std::string> ParameterLabels(texmill::ProjectTree& tree, texmill::TreeItem modules)
{
  // The result is flat, one "module: parameter" string for each child of each module item, in tree
  // order. Comparing the whole list therefore catches a changed neighbour or a lost item as well
  // as the value that was set. A module item without children adds nothing.
  std::vector<std::string> labels;
  for (texmill::TreeItem m = tree.GetFirstChild(modules); m.IsOk(); m = tree.GetNextSibling(m)) {
    for (texmill::TreeItem p = tree.GetFirstChild(m); p.IsOk(); p = tree.GetNextSibling(p)) {
      labels.push_back(std::string(tree.GetLabel(m).utf8_str()) + ": " + std::string(tree.GetLabel(p).utf8_str()));
    }
  }
  return labels;
}

// Sets the label of the first item below parent whose key is key.
void SetItem(texmill::ProjectTree& tree, texmill::TreeItem parent, const std::string& key, const char* label)
{
  // Just the direct children of parent are looked at, so an item inside a group needs that group
  // as parent. The key is the text before the first '=', and the label is replaced whole, so
  // callers pass "LightAzimuth=nan" and not "nan".
  for (texmill::TreeItem item = tree.GetFirstChild(parent); item.IsOk(); item = tree.GetNextSibling(item)) {
    if (std::string(tree.GetLabel(item).BeforeFirst('=').utf8_str()) == key) {
      tree.SetLabel(item, label);
      return;
    }
  }
  // ADD_FAILURE does not stop the test: the caller goes on with the project unchanged, and this
  // line tells why its later checks fail.
  ADD_FAILURE() << "no item " << key;
}

// Perlin (0), ScaleBias (1), Perlin (2) and Turbulence (3).
void AddModules(Project& project)
{
  // Item 0 is the Perlin that a new Project already holds, so these become items 1, 2 and 3.
  // SourceModule names an item by index and name, so the calls must keep this order. The seeds are
  // 0, 40 and 7, different enough to tell which item a message or a changed label belongs to.
  project.AddModule("ScaleBias", {"SourceModule=0 Perlin", "Bias=0.0", "Scale=1.0"});
  project.AddModule("Perlin", {"Frequency=1.0", "Lacunarity=2.0", "OctaveCount=6", "Persistence=0.5",
                               "Quality=QUALITY_BEST", "Seed=40"});
  project.AddModule("Turbulence", {"SourceModule=1 ScaleBias", "Frequency=1.0", "Power=1.0", "Roughness=3", "Seed=7"});
}

// No project is needed here: the text is split whether or not such a module exists. The value may
// hold dots of its own, as in "Perlin.Frequency=2.5", so the dot that ends the module is the first
// one, and it must stand before the '='. An empty value is accepted; an empty module or key is
// not.
TEST(Overrides, ReadAsModuleKeyAndValue)
{
  const struct
  {
    const char* text;
    bool ok;
    const char* module;
    const char* key;
    const char* value;
  } cases[] = {
    {"Perlin.Frequency=2.5", true, "Perlin", "Frequency", "2.5"},
    {"0.Seed=7", true, "0", "Seed", "7"},
    {"Terrace.ControlPoints=-1.0,0.5,1.0", true, "Terrace", "ControlPoints", "-1.0,0.5,1.0"},
    {"Perlin.Frequency=", true, "Perlin", "Frequency", ""},
    {"Perlin.Frequency", false, "", "", ""},
    {"Frequency=2", false, "", "", ""},
    {".Frequency=2", false, "", "", ""},
    {"Perlin.=2", false, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    texmill::ParamOverride read;
    EXPECT_EQ(texmill::ReadParamOverride(c.text, read), c.ok);
    // The parts are compared just for accepted texts; the empty strings in the refused rows are
    // fillers, and what a refusal leaves in read is not fixed here.
    if (c.ok) {
      EXPECT_EQ(read.module, c.module);
      EXPECT_EQ(read.key, c.key);
      EXPECT_EQ(read.value, c.value);
    }
  }
}

// The project holds two Perlins, items 0 and 2. The name Perlin must reach item 0, the index 2 the
// other one. The overrides come before the offset: seed 100 is set and then raised by 5 to 105,
// while the untouched seeds 40 and 7 become 45 and 12.
TEST(Overrides, ChangeTheFirstModuleOfThatNameOrIndexAndEverySeed)
{
  Project project;
  AddModules(project);
  const std::string refused = texmill::ApplyOverrides(
    project.tree,
    {{"Perlin", "Frequency", "2.5"}, {"2", "OctaveCount", "3"}, {"3", "SourceModule", "2 Perlin"},
     {"ScaleBias", "Scale", "-0.5"}, {"Perlin", "Seed", "100"}},
    5);
  // An empty string means that everything was accepted; otherwise the text is the line to print.
  EXPECT_EQ(refused, "");
  const std::vector<std::string> labels = ParameterLabels(project.tree, project.Modules());
  // All twenty labels are listed, not just the changed ones, so an override that also touched
  // another item or parameter shows up. ScaleBias has no seed, and the offset leaves it alone.
  const std::vector<std::string> expected = {
    "Perlin: Frequency=2.5", "Perlin: Lacunarity=2.0", "Perlin: OctaveCount=6", "Perlin: Persistence=0.5",
    "Perlin: Quality=QUALITY_BEST", "Perlin: Seed=105",
    "ScaleBias: SourceModule=0 Perlin", "ScaleBias: Bias=0.0", "ScaleBias: Scale=-0.5",
    "Perlin: Frequency=1.0", "Perlin: Lacunarity=2.0", "Perlin: OctaveCount=3", "Perlin: Persistence=0.5",
    "Perlin: Quality=QUALITY_BEST", "Perlin: Seed=45",
    "Turbulence: SourceModule=2 Perlin", "Turbulence: Frequency=1.0", "Turbulence: Power=1.0",
    "Turbulence: Roughness=3", "Turbulence: Seed=12",
  };
  EXPECT_EQ(labels, expected);
}

// Values that are numbers of the parameter's kind pass the strict reading,
// with either decimal separator; lists are read piece by piece.
TEST(Overrides, StrictReadingTakesEveryPlainNumberOfItsKind)
{
  const texmill::ModuleType* terrace = texmill::FindModuleType("Terrace");
  const texmill::ModuleType* perlin = texmill::FindModuleType("Perlin");
  ASSERT_NE(terrace, nullptr);
  ASSERT_NE(perlin, nullptr);
  const texmill::ParamSpec* points = nullptr;
  // The parameter is looked up by its kind, so its place in Terrace's list may change without
  // breaking this.
  for (std::size_t k = 0; k < terrace->paramCount; ++k) {
    if (terrace->params[k].kind == texmill::ParamKind::TerracePoints) {
      points = &terrace->params[k];
    }
  }
  // The rows below dereference points, so a missing parameter has to end the test here.
  ASSERT_NE(points, nullptr);
  // Both specs are copies, so the changed kind and range of seed stay out of the module type's own
  // table.
  const texmill::ParamSpec real = perlin->params[0];
  texmill::ParamSpec seed = real;
  seed.kind = texmill::ParamKind::Int;
  seed.lower = 0;
  seed.upper = INT_MAX;
  // 1e308 still fits a double, whose largest value is about 1.8e308, while 1e309 overflows.
  // 2147483647 is INT_MAX, the upper end given to seed. In "-1,0;0,5;1" the semicolons part the
  // list and the commas are decimal, giving -1.0, 0.5 and 1; "1,,2" has an empty piece and is
  // refused.
  const struct
  {
    const texmill::ParamSpec* param;
    const char* value;
    bool taken;
  } cases[] = {
    {&real, "2.5", true},        {&real, "2,5", true},        {&real, "-.5e+3", true},     {&real, "7", true},
    {&real, "1e308", true},      {&real, "1e309", false},     {&real, "1.", true},        {&real, ".", false},
    {&real, "1e", false},        {&real, "", false},          {&real, "2.5 ", false},     {&real, "NaN", false},
    {&seed, "0", true},          {&seed, "2147483647", true}, {&seed, "-0", true},        {&seed, "07", true},
    {&seed, "-1", false},        {&seed, "", false},          {&seed, "1e3", false},      {points, "-1.0,0.5,1.0", true},
    {points, "-1,0;0,5;1", true}, {points, "-1.0,nan,1.0", false}, {points, "-1;inf", false}, {points, "1,,2", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Empty text means taken. The text is also streamed into the check, so a value refused by
    // mistake shows its reason.
    const std::string refused = texmill::StrictValueRefusal(*c.param, c.value);
    EXPECT_EQ(refused.empty(), c.taken) << refused;
  }
}

// Covers the four things that can go wrong: no such module item, no such parameter, a value that
// cannot be used, and a seed that the offset moves out of range.
TEST(Overrides, EachRefusalNamesWhatWasRefused)
{
  const struct
  {
    std::vector<texmill::ParamOverride> overrides;
    // Wider than int, so that a sum past INT_MAX can be named instead of wrapping: with seed
    // 2147483647 and offset 1 the new seed would be 2147483648. That row also shows that the
    // offset works on the value just set.
    long long seedOffset;
    // The beginning of the expected line; rows that end in "refused: " leave the reason's wording
    // open.
    const char* line;
  } cases[] = {
    {{{"Voronoi", "Seed", "1"}}, 0, "Error: --set Voronoi.Seed: the project has no module item Voronoi."},
    {{{"4", "Seed", "1"}}, 0, "Error: --set 4.Seed: the project has no module item 4."},
    {{{"Perlin", "Octaves", "3"}}, 0, "Error: --set Perlin.Octaves: module item Perlin (Perlin) has no parameter Octaves."},
    {{{"Perlin", "Frequency", "fast"}}, 0, "Error: --set Perlin.Frequency=fast refused: "},
    {{{"Perlin", "OctaveCount", "31"}}, 0, "Error: --set Perlin.OctaveCount=31 refused: "},
    {{{"Perlin", "Quality", "QUALITY_SUPER"}}, 0, "Error: --set Perlin.Quality=QUALITY_SUPER refused: "},
    {{{"3", "SourceModule", "3 Turbulence"}}, 0, "Error: --set 3.SourceModule=3 Turbulence refused: "},
    {{{"Perlin", "Seed", "-1"}}, 0, "Error: --set Perlin.Seed=-1 refused: "},
    {{}, -8, "Error: --seed-offset: the seed 0 of module item 0 (Perlin) becomes -8, outside 0 to 2147483647."},
    {{{"Turbulence", "Seed", "2147483647"}}, 1, "Error: --seed-offset: the seed 2147483647 of module item 3"},
    // Read strictly, whatever the settings file's readers would take.
    {{{"Perlin", "Frequency", "nan"}}, 0, "Error: --set Perlin.Frequency=nan refused: \"nan\" is not a finite number."},
    {{{"Perlin", "Frequency", "inf"}}, 0, "Error: --set Perlin.Frequency=inf refused: \"inf\" is not a finite number."},
    {{{"Perlin", "Frequency", "-1e999"}}, 0, "Error: --set Perlin.Frequency=-1e999 refused: \"-1e999\" is not"},
    {{{"Perlin", "Frequency", " 2"}}, 0, "Error: --set Perlin.Frequency= 2 refused: \" 2\" is not a finite number."},
    {{{"Perlin", "Frequency", "0x10"}}, 0, "Error: --set Perlin.Frequency=0x10 refused: \"0x10\" is not a finite"},
    {{{"Perlin", "Seed", "2147483648"}},
     0,
     "Error: --set Perlin.Seed=2147483648 refused: \"2147483648\" is not a whole number from 0 to 2147483647."},
    {{{"Perlin", "Seed", "99999999999999999999"}}, 0, "Error: --set Perlin.Seed=99999999999999999999 refused: "},
    {{{"Perlin", "OctaveCount", "3.5"}}, 0, "Error: --set Perlin.OctaveCount=3.5 refused: \"3.5\" is not a whole"},
    {{{"Perlin", "Seed", "3x"}}, 0, "Error: --set Perlin.Seed=3x refused: \"3x\" is not a whole number from 0"},
    {{{"Perlin", "Seed", "+"}}, 0, "Error: --set Perlin.Seed=+ refused: "},
    {{{"ScaleBias", "Scale", "1e-3x"}}, 0, "Error: --set ScaleBias.Scale=1e-3x refused: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A new project for each row, since ApplyOverrides changes the tree it is given.
    Project project;
    AddModules(project);
    const std::string line = texmill::ApplyOverrides(project.tree, c.overrides, c.seedOffset);
    // rfind with position 0 can match at the very start and nowhere else, so this reads as "starts
    // with".
    EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
    // A reader's refusal says why, without the render's ending.
    const std::size_t why = line.find("refused: ");
    if (why != std::string::npos) {
      // "refused: " is 9 characters long, so more than 20 past its start means a reason of at
      // least 12 characters.
      EXPECT_GT(line.size(), why + 20) << line;
    }
    EXPECT_EQ(line.find("Render stopped"), std::string::npos) << line;
  }
}

// GoogleTest makes a new fixture object for each test, so each test has a Folder of its own and no
// output of another test can be mistaken for its own.
class OverrideProgram : public ::testing::Test
{
public:
  Folder folder;
};

// The same changes take two ways to a picture: written into q.xml and rendered plainly, or given
// as options with the unchanged p.xml. Both height maps must agree byte for byte.
TEST_F(OverrideProgram, ARenderWithOverridesEqualsTheProjectSavedWithThem)
{
  Project project;
  AddModules(project);
  const std::string file = project.Save(folder / "p.xml");
  // Taken before any render, to be compared at the end.
  const std::string saved = ReadFile(file);

  Project changed;
  AddModules(changed);
  // Besides the two values, the offset 3 turns the seeds 0, 40 and 7 into 3, 43 and 10.
  ASSERT_EQ(texmill::ApplyOverrides(changed.tree, {{"2", "Frequency", "3.0"}, {"Turbulence", "Power", "0.25"}}, 3), "");
  const std::string changedFile = changed.Save(folder / "q.xml");

  ASSERT_EQ(RunRender({"--quiet", "--mode", "height", changedFile, folder / "expected.tif"}, folder.Path()).exitCode, 0);
  // --set is given twice, once in each spelling, so the second must add to the first and not
  // replace it.
  const RunResult result = RunRender({"--quiet", "--set", "2.Frequency=3.0", "--set=Turbulence.Power=0.25",
                                      "--seed-offset", "3", "--mode", "height", file, folder / "got.tif"},
                                     folder.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // EXPECT_TRUE instead of EXPECT_EQ keeps the bytes of two TIFF files out of the failure message.
  EXPECT_TRUE(ReadFile(folder / "got.tif") == ReadFile(folder / "expected.tif"));
  ASSERT_EQ(RunRender({"--quiet", "--mode", "height", file, folder / "plain.tif"}, folder.Path()).exitCode, 0);
  // Without this the equality above would prove little: options that had no effect on the map
  // would pass it too.
  EXPECT_FALSE(ReadFile(folder / "plain.tif") == ReadFile(folder / "expected.tif"));
  // The project file stays as it was.
  EXPECT_EQ(ReadFile(file), saved);

  // A loop over seeds makes different maps.
  ASSERT_EQ(RunRender({"--quiet", "--seed-offset=11", "--mode", "height", file, folder / "minus.tif"}, folder.Path())
              .exitCode,
            0);
  // The seeds are 11, 51 and 18 here.
  EXPECT_FALSE(ReadFile(folder / "minus.tif") == ReadFile(folder / "plain.tif"));
}

// The refusals come from two places. Text that cannot be read is refused with the program's name
// in front, before the project matters; a text that does not fit the project gives an "Error:"
// line. Both must exit with 1. With the offset 2147483647 the seed 0 of item 0 still fits, so the
// line names item 2, whose seed 40 no longer does.
TEST_F(OverrideProgram, ARefusedOverrideIsAUsageErrorAndRendersNothing)
{
  Project project;
  AddModules(project);
  const std::string file = project.Save(folder / "p.xml");
  const struct
  {
    std::vector<std::string> options;
    const char* line;
  } cases[] = {
    {{"--set", "Billow.Seed=1"}, "Error: --set Billow.Seed: the project has no module item Billow.\n"},
    {{"--set", "Perlin.Frequency=2", "--set", "Perlin.Seeds=1"},
     "Error: --set Perlin.Seeds: module item Perlin (Perlin) has no parameter Seeds.\n"},
    {{"--set", "ScaleBias.Bias=1..5"}, "Error: --set ScaleBias.Bias=1..5 refused: "},
    {{"--seed-offset", "2147483647"}, "Error: --seed-offset: the seed 40 of module item 2 (Perlin) becomes"},
    {{"--set", "Perlin"}, "texmill-render: --set needs MODULE.KEY=VALUE"},
    {{"--seed-offset", "1.5"}, "texmill-render: --seed-offset needs a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--quiet", file, folder / "out.png"});
    const RunResult result = RunRender(arguments, folder.Path());
    EXPECT_EQ(result.exitCode, 1);
    // Some rows give just the start of the line, so only the start is compared.
    EXPECT_EQ(result.err.rfind(c.line, 0), 0u) << result.err;
    EXPECT_FALSE(Exists(folder / "out.png"));
  }
}

// --strict refuses what a settings file's readers take but no render can
// use, and a map with no finite value; without it the render goes on, but
// for a light value that is not finite, which every render refuses.
TEST_F(OverrideProgram, StrictRefusesValuesThatAreNotFinite)
{
  const struct
  {
    const char* name;
    std::function<void(Project&)> change;
    const char* line;
    int lenientExit = 0; ///< a light that is not finite is refused without --strict too
  } cases[] = {
    {"light", [](Project& p) { SetItem(p.tree, p.Renderer(), "LightAzimuth", "LightAzimuth=nan"); },
     "Error: --strict: LightAzimuth=nan is not a finite number. Render stopped.\n", 3},
    {"module", [](Project& p) { SetItem(p.tree, p.tree.GetFirstChild(p.Modules()), "Frequency", "Frequency=inf"); },
     "Error: --strict: Frequency=inf is not a finite number. Render stopped.\n"},
    {"bounds",
     [](Project& p) {
       // SetItem looks one level deep, so the group of bounds, child 6 of the renderer item, is
       // passed as the parent.
       SetItem(p.tree, p.tree.GetChild(p.Renderer(), 6), "UpperXBound", "UpperXBound=-inf");
     },
     "Error: --strict: UpperXBound=-inf is not a finite number. Render stopped.\n"},
    {"colour", [](Project& p) { p.colours.SetString(1, "nan=rgba(0,200,255,200)"); },
     "Error: --strict: the colour entry nan=rgba(0,200,255,200) has no finite position. Render stopped.\n"},
    {"map",
     [](Project& p) {
       // 1e308 is itself finite and passes as a parameter; scaled by 10 it overflows to infinity
       // in each cell. So no setting is at fault, and the map's own check has to find it. Const is
       // item 1, after the project's Perlin.
       p.AddModule("Const", {"ConstValue=1e308"});
       p.AddModule("ScaleBias", {"SourceModule=1 Const", "Bias=0.0", "Scale=10.0"});
     },
     "Error: --strict: the map holds no finite value. Render stopped.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project project;
    c.change(project);
    const std::string file = project.Save(folder / "p.xml");
    const RunResult strict = RunRender({"--strict", "--quiet", "--mode", "height", file, folder / "s.tif"}, folder.Path());
    EXPECT_EQ(strict.exitCode, 3);
    // With --quiet no status line is printed, so the whole of standard error can be compared.
    EXPECT_EQ(strict.err, c.line);
    EXPECT_FALSE(Exists(folder / "s.tif"));
    const RunResult lenient = RunRender({"--quiet", "--mode", "height", file, folder / "l.tif"}, folder.Path());
    // The same file without --strict: 0 for all rows but the light's, which sets 3.
    EXPECT_EQ(lenient.exitCode, c.lenientExit) << lenient.err;
  }
}

} // namespace
