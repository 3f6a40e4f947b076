// Parameters changed for one render: on an in-memory project, and through
// texmill-render, whose output must equal that of a project saved with the
// change.

#include "cli/overrides.h"
#include "cli_test_util.h"

using namespace cli_test;

namespace
{

// The labels of the module items' parameters, item after item.
std::vector<std::string> ParameterLabels(texmill::ProjectTree& tree, texmill::TreeItem modules)
{
  std::vector<std::string> labels;
  for (texmill::TreeItem m = tree.GetFirstChild(modules); m.IsOk(); m = tree.GetNextSibling(m)) {
    for (texmill::TreeItem p = tree.GetFirstChild(m); p.IsOk(); p = tree.GetNextSibling(p)) {
      labels.push_back(std::string(tree.GetLabel(m).utf8_str()) + ": " + std::string(tree.GetLabel(p).utf8_str()));
    }
  }
  return labels;
}

// Perlin (0), ScaleBias (1), Perlin (2) and Turbulence (3).
void AddModules(Project& project)
{
  project.AddModule("ScaleBias", {"SourceModule=0 Perlin", "Bias=0.0", "Scale=1.0"});
  project.AddModule("Perlin", {"Frequency=1.0", "Lacunarity=2.0", "OctaveCount=6", "Persistence=0.5",
                               "Quality=QUALITY_BEST", "Seed=40"});
  project.AddModule("Turbulence", {"SourceModule=1 ScaleBias", "Frequency=1.0", "Power=1.0", "Roughness=3", "Seed=7"});
}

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
    if (c.ok) {
      EXPECT_EQ(read.module, c.module);
      EXPECT_EQ(read.key, c.key);
      EXPECT_EQ(read.value, c.value);
    }
  }
}

TEST(Overrides, ChangeTheFirstModuleOfThatNameOrIndexAndEverySeed)
{
  Project project;
  AddModules(project);
  const std::string refused = texmill::ApplyOverrides(
    project.tree,
    {{"Perlin", "Frequency", "2.5"}, {"2", "OctaveCount", "3"}, {"3", "SourceModule", "2 Perlin"},
     {"ScaleBias", "Scale", "-0.5"}, {"Perlin", "Seed", "100"}},
    5);
  EXPECT_EQ(refused, "");
  const std::vector<std::string> labels = ParameterLabels(project.tree, project.Modules());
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

TEST(Overrides, EachRefusalNamesWhatWasRefused)
{
  const struct
  {
    std::vector<texmill::ParamOverride> overrides;
    long long seedOffset;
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Project project;
    AddModules(project);
    const std::string line = texmill::ApplyOverrides(project.tree, c.overrides, c.seedOffset);
    EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
    // A reader's refusal says why, without the render's ending.
    const std::size_t why = line.find("refused: ");
    if (why != std::string::npos) {
      EXPECT_GT(line.size(), why + 20) << line;
    }
    EXPECT_EQ(line.find("Render stopped"), std::string::npos) << line;
  }
}

class OverrideProgram : public ::testing::Test
{
public:
  Folder folder;
};

TEST_F(OverrideProgram, ARenderWithOverridesEqualsTheProjectSavedWithThem)
{
  Project project;
  AddModules(project);
  const std::string file = project.Save(folder / "p.xml");
  const std::string saved = ReadFile(file);

  Project changed;
  AddModules(changed);
  ASSERT_EQ(texmill::ApplyOverrides(changed.tree, {{"2", "Frequency", "3.0"}, {"Turbulence", "Power", "0.25"}}, 3), "");
  const std::string changedFile = changed.Save(folder / "q.xml");

  ASSERT_EQ(RunRender({"--quiet", "--mode", "height", changedFile, folder / "expected.tif"}, folder.Path()).exitCode, 0);
  const RunResult result = RunRender({"--quiet", "--set", "2.Frequency=3.0", "--set=Turbulence.Power=0.25",
                                      "--seed-offset", "3", "--mode", "height", file, folder / "got.tif"},
                                     folder.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(ReadFile(folder / "got.tif") == ReadFile(folder / "expected.tif"));
  ASSERT_EQ(RunRender({"--quiet", "--mode", "height", file, folder / "plain.tif"}, folder.Path()).exitCode, 0);
  EXPECT_FALSE(ReadFile(folder / "plain.tif") == ReadFile(folder / "expected.tif"));
  // The project file stays as it was.
  EXPECT_EQ(ReadFile(file), saved);

  // A loop over seeds makes different maps.
  ASSERT_EQ(RunRender({"--quiet", "--seed-offset=11", "--mode", "height", file, folder / "minus.tif"}, folder.Path())
              .exitCode,
            0);
  EXPECT_FALSE(ReadFile(folder / "minus.tif") == ReadFile(folder / "plain.tif"));
}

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
    EXPECT_EQ(result.err.rfind(c.line, 0), 0u) << result.err;
    EXPECT_FALSE(Exists(folder / "out.png"));
  }
}

} // namespace
