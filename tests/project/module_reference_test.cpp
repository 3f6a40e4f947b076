#include "project/module_reference.h"

#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/module_help.h"
#include "project/module_types.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using texmill::ReferenceEntry;

TEST(ModuleReference, EveryOfferedTypeHeadsItsParametersWithHelpAndDefaults)
{
  const std::vector<ReferenceEntry> entries = texmill::ModuleReferenceEntries(false);
  std::size_t i = 0;
  for (std::size_t n = 0; n < texmill::ModuleTypeCount(); ++n) {
    const texmill::ModuleType& type = texmill::GetModuleType(n);
    ASSERT_LT(i, entries.size());
    EXPECT_EQ(entries[i].typeName, type.name);
    EXPECT_TRUE(entries[i].key.empty()) << type.name;
    EXPECT_FALSE(entries[i].text.empty()) << type.name << " has no help";
    EXPECT_EQ(entries[i].text, texmill::ModuleTypeHelp(type.name));
    ++i;
    for (std::size_t p = 0; p < type.paramCount; ++p, ++i) {
      ASSERT_LT(i, entries.size());
      EXPECT_EQ(entries[i].typeName, type.name);
      EXPECT_EQ(entries[i].key, type.params[p].key);
      EXPECT_EQ(entries[i].param, p);
      EXPECT_EQ(entries[i].text, texmill::ParameterHelp(type, type.params[p]));
      EXPECT_EQ(entries[i].defaultValue,
                type.params[p].defaultValue != nullptr ? wxString(type.params[p].defaultValue) : wxString());
    }
  }
  EXPECT_EQ(i, entries.size()) << "nothing but the types and their parameters";

  // The ranges come along: OctaveCount's bounds, Frequency's default.
  const auto octaves = std::find_if(entries.begin(), entries.end(), [](const ReferenceEntry& e) {
    return e.typeName == "Perlin" && e.key == "OctaveCount";
  });
  ASSERT_NE(octaves, entries.end());
  EXPECT_TRUE(octaves->text.Contains("from 1 to 30")) << octaves->text;
  EXPECT_EQ(octaves->defaultValue, "6");
}

TEST(ModuleReference, DefaultsFollowTheDecimalComma)
{
  for (const ReferenceEntry& entry : texmill::ModuleReferenceEntries(true)) {
    if (entry.typeName == "Perlin" && entry.key == "Frequency") {
      EXPECT_EQ(entry.defaultValue, "1,0");
      return;
    }
  }
  FAIL() << "no Perlin Frequency entry";
}

TEST(ModuleReference, OpensAtTheSelectedModuleOrParameter)
{
  const std::vector<ReferenceEntry> entries = texmill::ModuleReferenceEntries(false);
  texmill::MemoryTree tree;
  texmill::FillDefaultProject(tree, false);
  const texmill::TreeItem modules = tree.GetFirstChild(tree.GetRoot());
  const texmill::TreeItem perlin = tree.GetFirstChild(modules);
  // A Select reading the Perlin three times: its third source line is the
  // third SourceModule entry, not the first.
  const texmill::TreeItem select = tree.AppendItem(modules, "Select");
  for (int i = 0; i < 3; ++i) {
    tree.AppendItem(select, "SourceModule=0 Perlin");
  }
  tree.AppendItem(select, "EdgeFalloff=0.0");
  const texmill::TreeItem unknown = tree.AppendItem(modules, "Frobnicate");
  tree.AppendItem(unknown, "Seed=1");

  struct Case
  {
    const char* what;
    texmill::TreeItem item;
    const char* type; // nullptr: no entry
    const char* key;
    std::size_t param;
  };
  const Case cases[] = {
    {"module", perlin, "Perlin", "", 0},
    {"parameter", tree.GetChild(perlin, 2), "Perlin", "OctaveCount", 2},
    {"third source", tree.GetChild(select, 2), "Select", "SourceModule", 2},
    {"falloff", tree.GetChild(select, 3), "Select", "EdgeFalloff", 3},
    {"unknown type", unknown, nullptr, "", 0},
    {"parameter of an unknown type", tree.GetChild(unknown, 0), nullptr, "", 0},
    {"root", tree.GetRoot(), nullptr, "", 0},
    {"section", modules, nullptr, "", 0},
    {"renderer line", tree.GetChild(tree.GetChild(tree.GetRoot(), 1), 0), nullptr, "", 0},
    {"nothing", texmill::TreeItem(), nullptr, "", 0},
  };
  for (const Case& c : cases) {
    const std::size_t at = texmill::ReferenceEntryFor(entries, tree, c.item);
    if (c.type == nullptr) {
      EXPECT_EQ(at, entries.size()) << c.what;
      continue;
    }
    ASSERT_LT(at, entries.size()) << c.what;
    EXPECT_EQ(entries[at].typeName, c.type) << c.what;
    EXPECT_EQ(entries[at].key, c.key) << c.what;
    EXPECT_EQ(entries[at].param, c.param) << c.what;
  }

  // A parameter moved out of its place is still found by its key.
  tree.AppendItem(perlin, "Frequency=2.0");
  const std::size_t moved = texmill::ReferenceEntryFor(entries, tree, tree.GetChild(perlin, 6));
  ASSERT_LT(moved, entries.size());
  EXPECT_EQ(entries[moved].key, "Frequency");
}

} // namespace
