#include "project/module_help.h"
#include "project/module_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace texmill;

namespace
{

// Every type the table knows: the type list's and Checkerboard.
std::vector<const ModuleType*> AllTypes()
{
  std::vector<const ModuleType*> types;
  for (std::size_t i = 0; i < ModuleTypeCount(); ++i) {
    types.push_back(&GetModuleType(i));
  }
  types.push_back(FindModuleType("Checkerboard"));
  return types;
}

// One line of one or more sentences.
void ExpectOneLine(const wxString& text)
{
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find('\n'), wxString::npos) << text;
  EXPECT_TRUE(text.EndsWith(".")) << text;
}

} // namespace

TEST(ModuleHelp, EveryTypeAndEachOfItsParameterItemsHasAHelpLine)
{
  std::set<wxString> typeLines;
  for (const ModuleType* type : AllTypes()) {
    ASSERT_NE(type, nullptr);
    SCOPED_TRACE(type->name);
    const wxString typeLine = ModuleTypeHelp(type->name);
    ExpectOneLine(typeLine);
    // A line copied from another entry and not rewritten says the wrong thing.
    EXPECT_TRUE(typeLines.insert(typeLine).second) << typeLine;

    for (std::size_t n = 0; n < type->paramCount; ++n) {
      const ParamSpec& param = type->params[n];
      SCOPED_TRACE(param.key);
      const wxString meaning = wxString::FromUTF8(param.help);
      ExpectOneLine(meaning);
      // What the item means, then the values it takes.
      const wxString line = ParameterHelp(*type, param);
      ExpectOneLine(line);
      EXPECT_TRUE(line.StartsWith(meaning + " ")) << line;
      EXPECT_GT(line.length(), meaning.length() + 1) << line;
    }
  }
}

TEST(ModuleHelp, TheValuesAParameterTakesFollowItsBounds)
{
  const struct
  {
    const char* type;
    const char* key;
    const char* line;
  } cases[] = {
      {"Perlin", "OctaveCount", "How many octaves are added together. An integer from 1 to 30."},
      {"Voronoi", "Seed", "The seed of the random values: another seed, another pattern. An integer from 0."},
      {"Turbulence", "Roughness",
       "How many octaves of turbulence are added: more, rougher. An integer from 1 to 30."},
      {"Select", "UpperBound", "The upper bound. A real number above the lower bound."},
      {"Terrace", "ControlPoints", "The control points. Distinct values, at least 2 of them."},
      {"Curve", "ControlPoints", "The control points. Input and output values in pairs, at least 4 pairs (8 values)."},
      {"Add", "SourceModule", "A module above this one that this one reads. One of the modules above, as \"index "
                              "label\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.key);
    const ModuleType* type = FindModuleType(c.type);
    ASSERT_NE(type, nullptr);
    const ParamSpec* param = nullptr;
    for (std::size_t n = 0; n < type->paramCount && param == nullptr; ++n) {
      if (wxString(type->params[n].key) == c.key) {
        param = &type->params[n];
      }
    }
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(ParameterHelp(*type, *param), c.line);
  }
}

TEST(ModuleHelp, AnUnknownTypeHasNone)
{
  for (const char* name : {"", "perlin", "Modules", "Generator: Perlin"}) {
    EXPECT_TRUE(ModuleTypeHelp(name).empty()) << name;
  }
  EXPECT_EQ(ModuleTypeHelp("Cache"), "Keeps the source's last value, for a source read several times.");
}
