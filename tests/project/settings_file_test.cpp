#include "project/settings_file.h"
#include "project/default_project.h"
#include "project/memory_tree.h"

#include <wx/xml/xml.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace texmill;
namespace fs = std::filesystem;

namespace
{

// Every item, one a line: depth, label, "*" when bold, "+" when expanded.
std::string Dump(const ProjectTree& tree)
{
  std::string out;
  struct Walker
  {
    const ProjectTree& tree;
    std::string& out;
    void Walk(TreeItem item, int depth)
    {
      for (; item.IsOk(); item = tree.GetNextSibling(item)) {
        out += std::string(static_cast<std::size_t>(depth), ' ') + tree.GetLabel(item).utf8_string();
        out += tree.IsBold(item) ? "*" : "";
        out += tree.IsExpanded(item) ? "+" : "";
        out += "\n";
        Walk(tree.GetFirstChild(item), depth + 1);
      }
    }
  } walker{tree, out};
  walker.Walk(tree.GetRoot(), 0);
  return out;
}

// Every element of an XML document, one a line: depth, name, attributes.
std::string DumpXml(const wxXmlNode* node, int depth = 0)
{
  std::string out;
  for (; node != nullptr; node = node->GetNext()) {
    if (node->GetType() != wxXML_ELEMENT_NODE) {
      out += std::string(static_cast<std::size_t>(depth), ' ') + "(other node)\n";
      continue;
    }
    out += std::string(static_cast<std::size_t>(depth), ' ') + node->GetName().utf8_string();
    for (const wxXmlAttribute* a = node->GetAttributes(); a != nullptr; a = a->GetNext()) {
      out += " " + a->GetName().utf8_string() + "=" + a->GetValue().utf8_string();
    }
    out += "\n" + DumpXml(node->GetChildren(), depth + 1);
  }
  return out;
}

std::vector<std::string> Entries(const ColourListView& list)
{
  std::vector<std::string> entries;
  for (unsigned i = 0; i < list.GetCount(); ++i) {
    entries.push_back(list.GetString(i).utf8_string());
  }
  return entries;
}

class SettingsFile : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string pattern = (fs::temp_directory_path() / "texmill-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override
  {
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
  }

  wxString Path(const char* name) const { return wxString::FromUTF8((m_dir / name).string()); }

  wxString Write(const char* name, const std::string& content) const
  {
    std::ofstream(m_dir / name, std::ios::binary) << content;
    return Path(name);
  }

  std::string Read(const char* name) const
  {
    std::ifstream in(m_dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The default project with the two default colour entries.
  void FillDefault(MemoryTree& tree, MemoryColourList& colours)
  {
    FillDefaultProject(tree, false);
    colours.Append("-1.0=rgba(255,255,255,255)");
    colours.Append("1.0=rgba(0,0,0,255)");
  }

  // Loads with a label check that accepts every label.
  LoadSettingsResult Load(const wxString& path, MemoryTree& tree, MemoryColourList& colours,
                          SeamlessSetting& seamless)
  {
    return LoadSettingsFile(
        path, [](const wxString&) { return true; }, tree, colours, seamless);
  }

  fs::path m_dir;
};

const char* const kDefaultXml = "TexmillSettings Data=Project Default 512x512 Surface=Plane\n"
                                " Item Data=Modules\n"
                                "  Item Data=Perlin\n"
                                "   Item Data=Frequency=1.0\n"
                                "   Item Data=Lacunarity=2.0\n"
                                "   Item Data=OctaveCount=6\n"
                                "   Item Data=Persistence=0.5\n"
                                "   Item Data=Quality=QUALITY_BEST\n"
                                "   Item Data=Seed=0\n"
                                " Item Data=Renderer\n"
                                "  Item Data=LightAzimuth=45.0\n"
                                "  Item Data=LightBrightness=1.0\n"
                                "  Item Data=LightColor=rgba(255,255,255,0)\n"
                                "  Item Data=LightContrast=1.0\n"
                                "  Item Data=LightElev=45.0\n"
                                "  Item Data=LightIntensity=1.0\n"
                                "  Item Data=PlanarVedodir\n"
                                "   Item Data=EnableSeamless=false\n"
                                "   Item Data=LowerXBound=-1.0\n"
                                "   Item Data=UpperXBound=1.0\n"
                                "   Item Data=LowerZBound=-1.0\n"
                                "   Item Data=UpperZBound=1.0\n"
                                "  Item Data=SphericalVedodir\n"
                                "   Item Data=SouthLatBound=-90.0\n"
                                "   Item Data=NorthLatBound=90.0\n"
                                "   Item Data=WestLonBound=-180.0\n"
                                "   Item Data=EastLonBound=180.0\n"
                                "  Item Data=CylindricalVedodir\n"
                                "   Item Data=LowerAngleBound=-180.0\n"
                                "   Item Data=UpperAngleBound=180.0\n"
                                "   Item Data=LowerHeightBound=-10.0\n"
                                "   Item Data=UpperHeightBound=10.0\n"
                                " ColorItem Color=-1.0=rgba(255,255,255,255)\n"
                                " ColorItem Color=1.0=rgba(0,0,0,255)\n";

} // namespace

TEST_F(SettingsFile, SavesTheDefaultProjectElementByElement)
{
  MemoryTree tree;
  MemoryColourList colours;
  FillDefault(tree, colours);
  ASSERT_TRUE(SaveSettingsFile(Path("default.xml"), tree, colours, texmill::RenderSurface::Plane));

  const std::string text = Read("default.xml");
  EXPECT_EQ(text.substr(0, text.find('\n')), "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  // One blank per level.
  EXPECT_NE(text.find("\n <Item Data=\"Modules\">\n  <Item Data=\"Perlin\">\n   <Item Data=\"Frequency=1.0\"/>\n"),
            std::string::npos)
      << text;

  wxXmlDocument doc;
  ASSERT_TRUE(doc.Load(Path("default.xml")));
  EXPECT_EQ(DumpXml(doc.GetRoot()), kDefaultXml);
}

// Loading what was saved gives the same project, with boldness taken from
// the structure and the tree collapsed but for the root and its first two
// children.
TEST_F(SettingsFile, SaveThenLoadGivesTheSameProject)
{
  for (bool comma : {false, true}) {
    SCOPED_TRACE(comma ? "comma" : "point");
    MemoryTree tree;
    MemoryColourList colours;
    FillDefaultProject(tree, comma);
    colours.Append("-1.0=rgba(255,255,255,255)");
    colours.Append(wxString::FromUTF8("0,5=rgba(1,2,3,4) <&\"'>"));
    colours.Append("1.0=rgba(0,0,0,255)");
    TreeItem perlin = tree.GetFirstChild(tree.GetFirstChild(tree.GetRoot()));
    tree.AppendItem(perlin, wxString::FromUTF8(" Größe=<a & \"b\" 'c'>\tx\ny "));
    tree.AppendItem(perlin, "");
    tree.Expand(perlin);
    tree.Collapse(tree.GetRoot());
    ASSERT_TRUE(SaveSettingsFile(Path("project.xml"), tree, colours, texmill::RenderSurface::Plane));

    MemoryTree loaded;
    MemoryColourList loadedColours;
    loadedColours.Append("old entry");
    SeamlessSetting seamless = SeamlessSetting::Checked;
    ASSERT_EQ(Load(Path("project.xml"), loaded, loadedColours, seamless), LoadSettingsResult::Loaded);
    EXPECT_EQ(seamless, SeamlessSetting::Unchecked);
    EXPECT_TRUE(loaded.IsBlue(loaded.GetRoot()));
    EXPECT_EQ(Entries(loadedColours), Entries(colours));

    // Same labels and boldness; only the root, Modules and Renderer open.
    tree.CollapseAll();
    tree.Expand(tree.GetRoot());
    tree.Expand(tree.GetChild(tree.GetRoot(), 0));
    tree.Expand(tree.GetChild(tree.GetRoot(), 1));
    EXPECT_EQ(Dump(loaded), Dump(tree));
  }
}

// Boldness follows the file's structure, not what the saved tree showed.
TEST_F(SettingsFile, BoldnessComesFromChildren)
{
  MemoryTree tree;
  MemoryColourList colours;
  TreeItem root = tree.AddRoot("Project A 8x8");
  TreeItem modules = tree.AppendItem(root, "Modules");
  tree.SetBold(modules);
  TreeItem empty = tree.AppendItem(modules, "Perlin");
  tree.SetBold(empty);
  TreeItem plain = tree.AppendItem(root, "Renderer");
  tree.AppendItem(plain, "LightAzimuth=45.0");
  ASSERT_TRUE(SaveSettingsFile(Path("bold.xml"), tree, colours, texmill::RenderSurface::Plane));

  MemoryTree loaded;
  MemoryColourList loadedColours;
  SeamlessSetting seamless = SeamlessSetting::Unchanged;
  ASSERT_EQ(Load(Path("bold.xml"), loaded, loadedColours, seamless), LoadSettingsResult::Loaded);
  EXPECT_EQ(Dump(loaded), "Project A 8x8*+\n"
                          " Modules*+\n"
                          "  Perlin\n"
                          " Renderer*+\n"
                          "  LightAzimuth=45.0\n");
  EXPECT_EQ(seamless, SeamlessSetting::Unchanged);
}

// Foreign content: element names are not looked at, a Color attribute makes
// a colour entry at any depth, other nodes become items labelled by their
// Data or "NULL", and layout whitespace is ignored.
TEST_F(SettingsFile, ReadsForeignContentAsItComes)
{
  const wxString path = Write("foreign.xml", "<?xml version=\"1.0\"?>\n"
                                             "<Anything>\n"
                                             "  <Item Data=\"Modules\">\n"
                                             "    <Item Data=\"Perlin\">\n"
                                             "      <ColorItem Color=\"0.5=rgba(1,2,3,4)\"><Item Data=\"dropped\"/></ColorItem>\n"
                                             "    </Item>\n"
                                             "    <Other/>\n"
                                             "    <!-- a comment -->\n"
                                             "    some text\n"
                                             "    <x Data=\"\">   </x>\n"
                                             "  </Item>\n"
                                             "  <ColorItem Color=\"-1.0=rgba(255,255,255,255)\" Data=\"ignored\"/>\n"
                                             "  <Item Data='Ren>der/'/>\n"
                                             "</Anything>\n");
  SettingsDescription settings;
  ASSERT_TRUE(ReadSettingsFile(path, settings));
  EXPECT_EQ(settings.projectLabel, "NULL");

  MemoryTree tree;
  MemoryColourList colours;
  colours.Append("old");
  ApplySettings(settings, tree, colours);
  EXPECT_EQ(Dump(tree), "NULL*+\n"
                        " Modules*+\n"
                        "  Perlin*\n"
                        "  NULL\n"
                        "  NULL\n"
                        "  NULL\n"
                        "  \n"
                        " Ren>der/+\n");
  EXPECT_EQ(Entries(colours), (std::vector<std::string>{"0.5=rgba(1,2,3,4)", "-1.0=rgba(255,255,255,255)"}));
}

TEST_F(SettingsFile, SeamlessFollowsTheLastExactItem)
{
  const struct
  {
    const char* name;
    const char* items;
    SeamlessSetting expected;
  } cases[] = {
      {"absent", "<Item Data='Seed=0'/>", SeamlessSetting::Unchanged},
      {"false", "<Item Data='EnableSeamless=false'/>", SeamlessSetting::Unchecked},
      {"true, nested anywhere", "<Item Data='Modules'><Item><Item Data='EnableSeamless=true'/></Item></Item>",
       SeamlessSetting::Checked},
      {"last wins", "<Item Data='EnableSeamless=true'/><Item Data='EnableSeamless=false'/>",
       SeamlessSetting::Unchecked},
      {"not exact", "<Item Data='EnableSeamless=True'/><Item Data='EnableSeamless=true '/>",
       SeamlessSetting::Unchanged},
      {"colour entries do not count", "<ColorItem Color='x' Data='EnableSeamless=true'/>",
       SeamlessSetting::Unchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString path =
        Write("seamless.xml", std::string("<TexmillSettings Data='Project A 8x8'>") + c.items + "</TexmillSettings>");
    MemoryTree tree;
    MemoryColourList colours;
    SeamlessSetting seamless =
        c.expected == SeamlessSetting::Checked ? SeamlessSetting::Unchecked : SeamlessSetting::Checked;
    ASSERT_EQ(Load(path, tree, colours, seamless), LoadSettingsResult::Loaded);
    EXPECT_EQ(seamless, c.expected);
  }
}

TEST_F(SettingsFile, LabelIsCheckedBeforeAnythingChanges)
{
  const wxString path = Write("label.xml", "<TexmillSettings Data='Projekt X 512x512'><Item Data='Modules'/>"
                                           "<ColorItem Color='1.0=rgba(0,0,0,255)'/></TexmillSettings>");
  MemoryTree tree;
  MemoryColourList colours;
  FillDefault(tree, colours);
  const std::string before = Dump(tree);
  wxString seen;
  SeamlessSetting seamless = SeamlessSetting::Unchanged;
  EXPECT_EQ(LoadSettingsFile(
                path,
                [&](const wxString& label) {
                  seen = label;
                  return false;
                },
                tree, colours, seamless),
            LoadSettingsResult::BadLabel);
  EXPECT_EQ(seen, "Projekt X 512x512");
  EXPECT_EQ(Dump(tree), before);
  EXPECT_EQ(colours.GetCount(), 2u);
}

// What is wrong with a refused file, in words: where the XML breaks, which
// attribute is missing or wrong, why the file cannot be read.
TEST_F(SettingsFile, RefusalsSayWhatIsWrong)
{
  const struct
  {
    const char* name;
    std::string content; ///< "-": no such file
    LoadSettingsResult result;
    const char* problem;
  } cases[] = {
    {"mismatched", "<TexmillSettings Data='Project A 8x8'>\n <Item Data='Modules'>\n</TexmillSettings>\n",
     LoadSettingsResult::LoadFailed, "line 3, column 3: mismatched tag"},
    {"bad attribute", "<TexmillSettings Data='Project A 8x8'>\n <Item Data=Modules/>\n</TexmillSettings>",
     LoadSettingsResult::LoadFailed, "line 2, column 13: not well-formed (invalid token)"},
    {"not XML", "Project A 8x8", LoadSettingsResult::LoadFailed, "line 1, column 1: syntax error"},
    {"cut short", "<TexmillSettings Data='Project A 8x8'>\n <Item Data='Modules'>", LoadSettingsResult::LoadFailed,
     "line 2, column 23: the file ends inside an element"},
    {"empty", "", LoadSettingsResult::LoadFailed, "the file is empty"},
    {"missing", "-", LoadSettingsResult::LoadFailed, "there is no such file"},
    {"over a limit", "<TexmillSettings Data='" + std::string(kSettingsMaxRunLength + 1, 'a') + "'/>",
     LoadSettingsResult::LoadFailed, "an attribute is longer than 64 KiB"},
    {"no label", "<Settings><Item Data='Modules'/></Settings>", LoadSettingsResult::BadLabel,
     "the root element Settings has no Data attribute"},
    {"foreign label", "<TexmillSettings Data='Projekt X 8x8'/>", LoadSettingsResult::BadLabel,
     "the root element's Data attribute \"Projekt X 8x8\" is not a project label \"Project NAME WIDTHxHEIGHT\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString path = c.content == "-" ? Path("missing.xml") : Write("refused.xml", c.content);
    MemoryTree tree;
    MemoryColourList colours;
    FillDefault(tree, colours);
    SeamlessSetting seamless = SeamlessSetting::Unchanged;
    wxString refusal;
    wxString problem;
    EXPECT_EQ(LoadSettingsFile(
                  path, [](const wxString& label) { return label.StartsWith("Project "); }, tree, colours, seamless,
                  nullptr, &refusal, &problem),
              c.result);
    EXPECT_EQ(problem, c.problem);
  }
  EXPECT_EQ(SettingsRefusalMessage(kSettingsLoadFailedText, "/a/b.xml", "line 3, column 3: mismatched tag"),
            "Failed to load XML settings.\n\n/a/b.xml:\nline 3, column 3: mismatched tag.");
}

// Broken and hostile files are refused whole: the project stays as it was
// and the label check is never asked.
TEST_F(SettingsFile, BrokenFilesChangeNothing)
{
  const std::string head = "<TexmillSettings Data='Project A 8x8'>";
  const std::string tail = "</TexmillSettings>";
  std::string deep = head;
  for (int i = 0; i < 100000; ++i) {
    deep += "<Item>";
  }
  for (int i = 0; i < 100000; ++i) {
    deep += "</Item>";
  }
  deep += tail;
  std::string tooLarge = head + tail;
  tooLarge += std::string(kSettingsMaxFileSize, ' ');
  std::string wide = head;
  for (std::size_t i = 0; i < kSettingsMaxNodes; ++i) {
    wide += "<I/>";
  }
  wide += tail;
  std::string entities = "<!DOCTYPE t [<!ENTITY a '<Item><Item><Item></Item></Item></Item>'>]>" + head + "&a;&a;" + tail;
  // One past the longest run the parser takes in reasonable time.
  const std::string overRun(kSettingsMaxRunLength + 1, 'a');
  // Text broken into pieces at every line break: within the length limit,
  // over the budget for pieces.
  std::string brokenText = head + "<Item>";
  for (std::size_t k = 0; k < kSettingsMaxRunLength / 2; ++k) {
    brokenText += "a\n";
  }
  brokenText += "</Item>" + tail;

  const struct
  {
    const char* name;
    std::string content;
    // The limit the message names; none for a file that is no settings file.
    const char* limit = nullptr;
  } cases[] = {
      {"empty", ""},
      {"not XML", "Project Default 512x512\nModules\n"},
      {"declaration only", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"},
      {"unclosed", head + "<Item Data='Modules'>"},
      {"two roots", head + tail + head + tail},
      {"invalid UTF-8", head + "<Item Data='Gr\xF6\xDF" "e'/>" + tail},
      {"UTF-16", std::string("<\0T\0/\0>\0", 8)},
      {"nested 100000 deep", deep, "the elements are nested deeper than 256 levels"},
      {"over the size limit", tooLarge, "the file is larger than 32 MiB"},
      {"too many nodes", wide, "the file has more than 500000 elements, attributes and texts"},
      {"entities", entities},
      {"long attribute", head + "<Item Data='" + overRun + "'/>" + tail, "an attribute is longer than 64 KiB"},
      {"long label", "<TexmillSettings Data='Project " + overRun + " 8x8'>" + tail, "an attribute is longer than 64 KiB"},
      {"long colour", head + "<ColorItem Color=\"" + overRun + "\"/>" + tail, "an attribute is longer than 64 KiB"},
      {"long text", head + "<Item>" + overRun + "</Item>" + tail, "a text is longer than 64 KiB"},
      {"long layout", head + std::string(kSettingsMaxRunLength + 1, '\n') + tail, "a text is longer than 64 KiB"},
      {"long comment", head + "<!--" + overRun + "-->" + tail, "a comment is longer than 64 KiB"},
      {"long CDATA", head + "<![CDATA[" + overRun + "]]>" + tail, "a CDATA section is longer than 64 KiB"},
      {"long processing instruction", "<?p " + overRun + "?>" + head + tail, "a processing instruction is longer than 64 KiB"},
      {"long end tag", head + "<Item></Item" + std::string(kSettingsMaxRunLength + 1, ' ') + ">" + tail, "an end tag is longer than 64 KiB"},
      {"long tag", head + "<Item A='" + overRun.substr(2000) + "' B='" + overRun.substr(2000) + "'/>" + tail, "a tag is longer than 65 KiB"},
      {"text in many pieces", brokenText, "the texts are broken into too many lines and references"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const wxString path = Write("broken.xml", c.content);
    MemoryTree tree;
    MemoryColourList colours;
    FillDefault(tree, colours);
    const std::string before = Dump(tree);
    bool asked = false;
    SeamlessSetting seamless = SeamlessSetting::Unchanged;
    wxString refusal;
    EXPECT_EQ(LoadSettingsFile(
                  path,
                  [&](const wxString&) {
                    asked = true;
                    return true;
                  },
                  tree, colours, seamless, nullptr, &refusal),
              LoadSettingsResult::LoadFailed);
    EXPECT_EQ(refusal, c.limit ? wxString("Failed to load XML settings: ") + c.limit + "."
                               : wxString("Failed to load XML settings."));
    EXPECT_FALSE(asked);
    EXPECT_EQ(Dump(tree), before);
    EXPECT_EQ(colours.GetCount(), 2u);
  }

  MemoryTree tree;
  MemoryColourList colours;
  SeamlessSetting seamless = SeamlessSetting::Unchanged;
  EXPECT_EQ(Load(Path("missing.xml"), tree, colours, seamless), LoadSettingsResult::LoadFailed);
  EXPECT_EQ(Load(wxString::FromUTF8(m_dir.string()), tree, colours, seamless), LoadSettingsResult::LoadFailed);
}

// Runs of the longest length the limits let through still load.
TEST_F(SettingsFile, LongestRunsWithinTheLimitsLoad)
{
  const std::string run(kSettingsMaxRunLength, 'a');
  const std::string text = "<?p " + run.substr(3) + "?><TexmillSettings Data='Project " + run.substr(16) +
                           " 8x8'>" + std::string(kSettingsMaxRunLength, '\n') + "<Item Data='" + run +
                           "'><!--" + run + "--></Item><Item>" + run + "</Item><ColorItem Color='" + run +
                           "'/></TexmillSettings>";
  MemoryTree tree;
  MemoryColourList colours;
  SeamlessSetting seamless = SeamlessSetting::Unchanged;
  ASSERT_EQ(Load(Write("long.xml", text), tree, colours, seamless), LoadSettingsResult::Loaded);
  EXPECT_EQ(tree.GetLabel(tree.GetChild(tree.GetRoot(), 0)), wxString(run));
  EXPECT_EQ(tree.GetLabel(tree.GetChild(tree.GetRoot(), 1)), "NULL");
  ASSERT_EQ(colours.GetCount(), 1u);
  EXPECT_EQ(colours.GetString(0), wxString(run));
}

// Real projects are shallow, but a deep one within the limit still loads.
TEST_F(SettingsFile, DeepButBoundedNestingLoads)
{
  std::string text = "<TexmillSettings Data='Project A 8x8'>";
  const std::size_t levels = kSettingsMaxDepth - 1;
  for (std::size_t i = 0; i < levels; ++i) {
    text += "<Item Data='x'>";
  }
  for (std::size_t i = 0; i < levels; ++i) {
    text += "</Item>";
  }
  text += "</TexmillSettings>";
  MemoryTree tree;
  MemoryColourList colours;
  SeamlessSetting seamless = SeamlessSetting::Unchanged;
  ASSERT_EQ(Load(Write("deep.xml", text), tree, colours, seamless), LoadSettingsResult::Loaded);
  EXPECT_EQ(tree.GetCount(), levels + 1);
}

TEST_F(SettingsFile, SaveReportsFailure)
{
  MemoryTree tree;
  MemoryColourList colours;
  EXPECT_FALSE(SaveSettingsFile(Path("noroot.xml"), tree, colours, texmill::RenderSurface::Plane));
  EXPECT_FALSE(fs::exists(m_dir / "noroot.xml"));

  FillDefault(tree, colours);
  EXPECT_FALSE(SaveSettingsFile(Path("no/such/folder.xml"), tree, colours, texmill::RenderSurface::Plane));
  EXPECT_FALSE(SaveSettingsFile(wxString::FromUTF8(m_dir.string()), tree, colours, texmill::RenderSurface::Plane));
  EXPECT_TRUE(fs::is_directory(m_dir));
  // The file opens but the writes fail.
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(SaveSettingsFile("/dev/full", tree, colours, texmill::RenderSurface::Plane));
  }
}

// The surface travels with the project; a file without it, or with a name
// this program does not know, leaves the surface as it is.
TEST_F(SettingsFile, SurfaceIsAnAttributeOfTheRootElement)
{
  const struct
  {
    RenderSurface surface;
    const char* written;
  } cases[] = {
      {RenderSurface::Plane, "Plane"},
      {RenderSurface::Cylinder, "Cylinder"},
      {RenderSurface::Sphere, "Sphere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    MemoryTree tree;
    MemoryColourList colours;
    FillDefault(tree, colours);
    ASSERT_TRUE(SaveSettingsFile(Path("surface.xml"), tree, colours, c.surface));
    wxXmlDocument doc;
    ASSERT_TRUE(doc.Load(Path("surface.xml")));
    EXPECT_EQ(doc.GetRoot()->GetAttribute("Surface"), c.written);

    MemoryTree loaded;
    MemoryColourList loadedColours;
    SeamlessSetting seamless = SeamlessSetting::Unchanged;
    std::optional<RenderSurface> surface;
    ASSERT_EQ(LoadSettingsFile(
                  Path("surface.xml"), [](const wxString&) { return true; }, loaded, loadedColours, seamless,
                  &surface),
              LoadSettingsResult::Loaded);
    EXPECT_EQ(surface, c.surface);
  }

  for (const char* root : {"<TexmillSettings Data=\"Project Old 8x8\">",
                           "<TexmillSettings Data=\"Project Odd 8x8\" Surface=\"Torus\">",
                           "<TexmillSettings Data=\"Project Odd 8x8\" Surface=\"sphere\">"}) {
    SCOPED_TRACE(root);
    Write("old.xml", std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + root +
                         "<Item Data=\"Modules\"><Item Data=\"Perlin\"/></Item></TexmillSettings>\n");
    MemoryTree loaded;
    MemoryColourList loadedColours;
    SeamlessSetting seamless = SeamlessSetting::Unchanged;
    std::optional<RenderSurface> surface = RenderSurface::Sphere;
    ASSERT_EQ(LoadSettingsFile(
                  Path("old.xml"), [](const wxString&) { return true; }, loaded, loadedColours, seamless, &surface),
              LoadSettingsResult::Loaded);
    EXPECT_FALSE(surface.has_value());
    EXPECT_EQ(loaded.GetLabel(loaded.GetFirstChild(loaded.GetFirstChild(loaded.GetRoot()))), "Perlin");
  }
}
