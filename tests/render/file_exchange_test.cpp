// A settings file written by either program (decimal point or decimal
// comma) opens and renders the same in the other, whatever the locale.

#include "project/catalogue.h"
#include "project/settings_file.h"
#include "render/render_job.h"
#include "render/value_readers.h"
#include "tests/support/memory_render_view.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace texmill;

namespace
{

// The default project, or one that also holds a module of every type.
void FillProject(MemoryRenderView& view, bool comma, bool allTypes)
{
  view.tree.SetLabel(view.tree.GetRoot(), "Project Exchange 8x8");
  if (!allTypes) {
    return;
  }
  for (std::size_t i = 0; i < ModuleTypeCount(); ++i) {
    texmill_test::ScriptedDialogs dialogs(i);
    ASSERT_EQ(AddModule(view.tree, dialogs, comma), AddModuleResult::Added) << GetModuleType(i).name;
  }
}

std::vector<TreeItem> ModuleItems(ProjectTree& tree)
{
  std::vector<TreeItem> items;
  for (TreeItem m = tree.GetFirstChild(tree.GetFirstChild(tree.GetRoot())); m.IsOk(); m = tree.GetNextSibling(m)) {
    items.push_back(m);
  }
  return items;
}

// Renders with the given module selected; the picture, or nothing after a
// line that is not "Done.".
std::vector<unsigned char> RenderModule(MemoryRenderView& view, bool comma, TreeItem module)
{
  view.tree.SelectItem(module);
  RenderState state;
  state.decimalComma = comma;
  RenderSelectedNode(texmill::RenderMode::Texture, state, view);
  EXPECT_EQ(view.status.GetStatusText(), "Done.") << view.tree.GetLabel(module);
  for (const wxString& line : view.status.GetHistory()) {
    EXPECT_FALSE(line.StartsWith("Error")) << line;
  }
  std::vector<unsigned char> picture = view.rgb;
  picture.insert(picture.end(), view.alpha.begin(), view.alpha.end());
  return picture;
}

struct Exchange
{
  bool writerComma;
  bool readerComma;
  const char* locale;
  bool allTypes;
};

class FileExchange : public ::testing::TestWithParam<Exchange>
{
protected:
  void SetUp() override
  {
    if (std::setlocale(LC_NUMERIC, GetParam().locale) == nullptr) {
      GTEST_SKIP() << "locale " << GetParam().locale << " is not installed";
    }
    m_path = ::testing::TempDir() + "texmill-exchange-" + std::to_string(::getpid()) + ".xml";
  }
  void TearDown() override
  {
    std::setlocale(LC_NUMERIC, "C");
    std::remove(m_path.c_str());
  }

  std::string m_path;
};

TEST_P(FileExchange, TheOtherProgramOpensAndRendersTheSame)
{
  const Exchange& c = GetParam();
  MemoryRenderView writer(c.writerComma);
  FillProject(writer, c.writerComma, c.allTypes);
  writer.surface = texmill::RenderSurface::Cylinder;
  ASSERT_TRUE(SaveSettingsFile(m_path, writer.tree, writer.colours, writer.surface));

  MemoryRenderView reader(c.readerComma);
  MemoryStatus loadStatus;
  ValueReaders readers(loadStatus);
  SeamlessSetting seamless = SeamlessSetting::Unchanged;
  std::optional<RenderSurface> surface;
  ASSERT_EQ(LoadSettingsFile(
              m_path,
              [&readers](const wxString& label) {
                return readers.ParseProjectLabel(label).has_value();
              },
              reader.tree, reader.colours, seamless, &surface),
            LoadSettingsResult::Loaded);
  ASSERT_TRUE(surface.has_value());
  reader.surface = *surface;
  EXPECT_EQ(reader.surface, RenderSurface::Cylinder);

  const std::vector<TreeItem> written = ModuleItems(writer.tree);
  const std::vector<TreeItem> read = ModuleItems(reader.tree);
  ASSERT_EQ(read.size(), written.size());
  ASSERT_EQ(written.size(), c.allTypes ? 1 + ModuleTypeCount() : 1u);
  for (std::size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(writer.tree.GetLabel(written[i]));
    EXPECT_EQ(RenderModule(reader, c.readerComma, read[i]), RenderModule(writer, c.writerComma, written[i]));
  }
  // Nothing was lost on the way.
  EXPECT_EQ(reader.tree.GetCount(), writer.tree.GetCount());
}

std::string ExchangeName(const ::testing::TestParamInfo<Exchange>& info)
{
  const Exchange& c = info.param;
  return std::string(c.writerComma ? "Comma" : "Point") + "To" + (c.readerComma ? "Comma" : "Point") +
         (std::string(c.locale) == "C" ? "UnderC" : "UnderDe") + (c.allTypes ? "AllTypes" : "Default");
}

INSTANTIATE_TEST_SUITE_P(Programs, FileExchange,
                         ::testing::Values(Exchange{true, false, "C", false}, Exchange{false, true, "C", false},
                                           Exchange{true, false, "de_DE.UTF-8", false},
                                           Exchange{false, true, "de_DE.UTF-8", false},
                                           Exchange{true, false, "C", true}, Exchange{false, true, "C", true},
                                           Exchange{true, false, "de_DE.UTF-8", true},
                                           Exchange{false, true, "de_DE.UTF-8", true}),
                         ExchangeName);

} // namespace
