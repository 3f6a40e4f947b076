// texmill-render's two evaluators make the same files, byte for byte: a
// project with a module of every type, rendered on every surface, with
// Seamless, to every kind of output.

#include "cli_test_util.h"

#include "project/catalogue.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using cli_test::Folder;
using cli_test::Project;
using cli_test::ReadFile;
using cli_test::RunRender;

/// The default project with one module of every type added after it, by
/// the add-module command with its default lines: each takes the modules
/// above it as sources.
std::string SaveEveryModuleProject(const Folder& folder, std::size_t& moduleCount)
{
  Project project("Project Every 41x29");
  project.tree.SelectItem(project.tree.GetFirstChild(project.Modules()));
  for (std::size_t type = 0; type < texmill::ModuleTypeCount(); ++type) {
    texmill_test::ScriptedDialogs dialogs(type);
    EXPECT_EQ(texmill::AddModule(project.tree, dialogs, false), texmill::AddModuleResult::Added)
      << texmill::GetModuleType(type).name;
  }
  moduleCount = project.tree.GetChildCount(project.Modules());
  return project.Save(folder / "every.xml");
}

/// Renders the same with both evaluators and compares the files' bytes.
void ExpectSameFiles(const Folder& folder, const std::string& project, const std::string& extension,
                     const std::vector<std::string>& options, const std::string& what)
{
  std::string files[2];
  const char* const evaluators[2] = {"libnoise", "vector"};
  for (int e = 0; e < 2; ++e) {
    const std::string output = folder / (std::string(evaluators[e]) + extension);
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--quiet", "--evaluator", evaluators[e], project, output});
    const cli_test::RunResult run = RunRender(arguments, folder.Path());
    ASSERT_EQ(run.exitCode, 0) << what << " " << evaluators[e] << ": " << run.err;
    files[e] = ReadFile(output);
  }
  ASSERT_FALSE(files[0].empty()) << what;
  EXPECT_TRUE(files[0] == files[1]) << what << ": the files differ";
}

TEST(EvaluatorRender, EveryModuleOfTheProjectGivesTheSamePicture)
{
  Folder folder;
  std::size_t count = 0;
  const std::string project = SaveEveryModuleProject(folder, count);
  ASSERT_GT(count, texmill::ModuleTypeCount());
  for (std::size_t module = 0; module < count; ++module) {
    ExpectSameFiles(folder, project, ".png", {"--module", std::to_string(module), "--size", "24x17"},
                    "module " + std::to_string(module));
  }
}

TEST(EvaluatorRender, EverySurfaceAndOutputGivesTheSameFile)
{
  Folder folder;
  std::size_t count = 0;
  const std::string project = SaveEveryModuleProject(folder, count);
  struct Output
  {
    const char* extension;
    std::vector<std::string> options;
  };
  const Output outputs[] = {
    {".png", {}},
    {".png", {"--mode", "grayscale"}},
    {".png", {"--mode", "normals"}},
    {".ter", {}},
    {".raw", {}},
    {".r16", {}},
    {".png", {"--mode", "height"}},
    {".tif", {"--mode", "height"}},
  };
  const std::vector<std::vector<std::string>> surfaces = {
    {"--surface", "plane", "--no-seamless"},
    {"--surface", "plane", "--seamless"},
    {"--surface", "cylinder"},
    {"--surface", "sphere"},
  };
  for (const auto& surface : surfaces) {
    for (const Output& output : outputs) {
      std::vector<std::string> options = surface;
      options.insert(options.end(), output.options.begin(), output.options.end());
      std::string what;
      for (const std::string& o : options) {
        what += o + " ";
      }
      ExpectSameFiles(folder, project, output.extension, options, what + output.extension);
    }
  }
}

} // namespace
