#include "render/colour_list.h"

#include "project/memory_tree.h"

#include <gtest/gtest.h>

#include <clocale>
#include <vector>

using namespace texmill;

namespace
{

const wxString kWhite = "-1.0=rgba(255,255,255,255)";
const wxString kBlack = "1.0=rgba(0,0,0,255)";

std::vector<wxString> Entries(const ColourListView& list)
{
  std::vector<wxString> out;
  for (unsigned i = 0; i < list.GetCount(); ++i) {
    out.push_back(list.GetString(i));
  }
  return out;
}

void SetEntries(MemoryColourList& list, const std::vector<wxString>& entries)
{
  list.Clear();
  for (const wxString& e : entries) {
    list.Append(e);
  }
}

class ColourListTest : public ::testing::Test
{
protected:
  void SetUp() override { ResetColourList(list, false); }

  MemoryStatus status;
  ValueReaders readers{status};
  MemoryColourList list;
};

class ChooserStub : public ColourChooser
{
public:
  bool ChooseColour(unsigned char& red, unsigned char& green, unsigned char& blue) override
  {
    ++calls;
    offered = {red, green, blue};
    if (!ok) {
      return false;
    }
    red = chosen[0];
    green = chosen[1];
    blue = chosen[2];
    return true;
  }

  bool ok = true;
  std::vector<unsigned char> chosen = {255, 0, 0};
  std::vector<unsigned char> offered;
  int calls = 0;
};

} // namespace

struct RgbaCase
{
  const char* text;
  long red, green, blue, alpha;
};

TEST_F(ColourListTest, RgbaReaderTakesFourByteIntegers)
{
  const RgbaCase cases[] = {
      {"rgba(1,2,3,4)", 1, 2, 3, 4},
      {"rgba(255,255,255,0)", 255, 255, 255, 0},
      {"rgba( 7, 8,9 ,10)", 7, 8, 9, 10}, // blanks around a number are fine
      {"rgba(007,0,0,255)", 7, 0, 0, 255},
  };
  for (const RgbaCase& c : cases) {
    SCOPED_TRACE(c.text);
    const RgbaValues v = ReadRgbaColour(c.text, readers);
    EXPECT_EQ(v.red, c.red);
    EXPECT_EQ(v.green, c.green);
    EXPECT_EQ(v.blue, c.blue);
    EXPECT_EQ(v.alpha, c.alpha);
  }
  EXPECT_TRUE(status.GetHistory().empty());
}

TEST_F(ColourListTest, RgbaReaderRefusesValuesOutsideByteRange)
{
  for (const char* text : {"rgba(0,0,0,300)", "rgba(-1,0,0,0)", "rgba(0,256,0,0)", "rgba(0,0,99999999999999999999,0)",
                           // Not four integers between "rgba(" and ")".
                           "red", "", "rgba(1,2,3)", "255,0,0,255", "rgba(x,0,0,255)", "rgba(1,+2,3,4)",
                           "rgba(1,2,3,4,5)", "rgba(1,2,3,4", "rgba(1,2,3,4) ", "RGBA(1,2,3,4)", "rgba(1.0,2,3,4)",
                           "rgba(1,,3,4)", "rgb(1,2,3,4)", "xrgba(1,2,3,4)"}) {
    SCOPED_TRACE(text);
    const std::size_t linesBefore = status.GetHistory().size();
    const RgbaValues v = ReadRgbaColour(text, readers);
    EXPECT_FALSE(v.IsValid());
    EXPECT_EQ(v.red, -1);
    EXPECT_EQ(v.green, -1);
    EXPECT_EQ(v.blue, -1);
    EXPECT_EQ(v.alpha, -1);
    EXPECT_EQ(status.GetHistory().size(), linesBefore + 1);
    EXPECT_EQ(status.GetStatusText(), wxString("Error: Bad render color. Failed to parse color values from \"") +
                                          text + "\". Color ignored.");
  }
}

struct AddCase
{
  const char* typed;
  std::vector<wxString> list;  // list afterwards
  const char* lastLine;        // status line afterwards, "" for none
  bool changed;
};

TEST_F(ColourListTest, AddPointInsertsSortedOrRefuses)
{
  const AddCase cases[] = {
      {"0.5=rgba(255, 0,0,255)", {kWhite, "0.5=rgba(255,0,0,255)", kBlack}, "", true},
      // Equal positions go after the existing entry.
      {"1.0=rgba(1,2,3,4)", {kWhite, kBlack, "1.0=rgba(1,2,3,4)"}, "", true},
      {"-1.0=rgba(9,9,9,9)", {kWhite, "-1.0=rgba(9,9,9,9)", kBlack}, "", true},
      {"1.5=rgba(0,0,0,255)", {kWhite, kBlack},
       "Error: Failed to parse color from \"1.5=rgba(0,0,0,255)\". Color ignored.", false},
      {"nan=rgba(0,0,0,255)", {kWhite, kBlack},
       "Error: Failed to parse color from \"nan=rgba(0,0,0,255)\". Color ignored.", false},
      {"abc", {kWhite, kBlack}, "Error: Failed to parse color from \"abc\". Color ignored.", false},
      // The command's own line replaces the colour reader's.
      {"0.2=rgba(0,0,0,300)", {kWhite, kBlack},
       "Error: Failed to parse color from \"0.2=rgba(0,0,0,300)\". Color ignored.", false},
      {"x=rgba(0,0,0,255)", {kWhite, kBlack},
       "Error: Failed to parse color position from \"x=rgba(0,0,0,255)\". Color ignored.", false},
      // Only "rgba(" four integers ")" is a colour.
      {"0.5=red", {kWhite, kBlack}, "Error: Failed to parse color from \"0.5=red\". Color ignored.", false},
      {"0.5=rgba(1,2,3)", {kWhite, kBlack}, "Error: Failed to parse color from \"0.5=rgba(1,2,3)\". Color ignored.",
       false},
      // Either decimal separator in the position.
      {"0,5=rgba(1,2,3,4)", {kWhite, "0,5=rgba(1,2,3,4)", kBlack}, "", true},
      {"0.5 =rgba(0,0,0,255)", {kWhite, kBlack},
       "Error: Failed to parse color position from \"0.5 =rgba(0,0,0,255)\". Color ignored.", false},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.typed);
    MemoryStatus lineSink;
    ValueReaders caseReaders(lineSink);
    ResetColourList(list, false);
    const AddPointResult result = AddColourPoint(list, c.typed, caseReaders);
    EXPECT_EQ(Entries(list), c.list);
    EXPECT_EQ(lineSink.GetStatusText(), wxString(c.lastLine));
    EXPECT_EQ(result.changed, c.changed);
    EXPECT_EQ(result.resetEntry, !c.changed);
  }
}

TEST_F(ColourListTest, AddPointReadsUnreadableListPositionsAsZero)
{
  SetEntries(list, {kWhite, "bad=rgba(1,1,1,1)", kBlack});
  AddColourPoint(list, "-0.5=rgba(2,2,2,2)", readers);
  EXPECT_EQ(Entries(list), (std::vector<wxString>{kWhite, "-0.5=rgba(2,2,2,2)", "bad=rgba(1,1,1,1)", kBlack}));
}

struct RemoveCase
{
  unsigned entries;
  int selection;
  unsigned remaining;
  bool changed;
};

TEST_F(ColourListTest, RemoveSetsChangedOnlyAboveTwoEntries)
{
  const RemoveCase cases[] = {
      {3, 1, 2, false},
      {4, 0, 3, true},
      {3, -1, 3, true}, // nothing selected: nothing deleted, still more than two
      {2, -1, 2, false},
      {1, 0, 0, false},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries << " entries, selection " << c.selection);
    list.Clear();
    for (unsigned i = 0; i < c.entries; ++i) {
      list.Append(wxString::Format("0.%u=rgba(0,0,0,255)", i));
    }
    list.SetSelection(c.selection);
    EXPECT_EQ(RemoveColourPoint(list), c.changed);
    EXPECT_EQ(list.GetCount(), c.remaining);
  }
}

TEST_F(ColourListTest, DoubleClickReplacesRgbKeepingPositionTextAndAlpha)
{
  SetEntries(list, {"-1.0=rgba(255,255,255,128)", kBlack});
  list.SetSelection(0);
  ChooserStub chooser;
  EXPECT_TRUE(EditColourPoint(list, chooser, readers));
  EXPECT_EQ(chooser.offered, (std::vector<unsigned char>{255, 255, 255}));
  EXPECT_EQ(list.GetString(0), "-1.0=rgba(255,0,0,128)");

  chooser.ok = false;
  list.SetSelection(1);
  EXPECT_FALSE(EditColourPoint(list, chooser, readers));
  EXPECT_EQ(list.GetString(1), kBlack);
}

TEST_F(ColourListTest, DoubleClickRefusesBadEntriesWithoutOpeningTheChooser)
{
  struct Case
  {
    const char* entry;
    const char* line;
  };
  const Case cases[] = {
      {"x=rgba(0,0,0,255)", "Error: Failed to parse color position from \"x=rgba(0,0,0,255)\". Color ignored."},
      {"2.0=rgba(0,0,0,255)", "Error: Failed to parse color from \"2.0=rgba(0,0,0,255)\". Color ignored."},
      {"0.0=rgba(0,0,0,256)", "Error: Failed to parse color from \"0.0=rgba(0,0,0,256)\". Color ignored."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    SetEntries(list, {c.entry, kBlack});
    list.SetSelection(0);
    ChooserStub chooser;
    EXPECT_FALSE(EditColourPoint(list, chooser, readers));
    EXPECT_EQ(chooser.calls, 0);
    EXPECT_EQ(status.GetStatusText(), c.line);
    EXPECT_EQ(list.GetString(0), c.entry);
  }
  list.SetSelection(-1);
  ChooserStub chooser;
  EXPECT_FALSE(EditColourPoint(list, chooser, readers));
  EXPECT_EQ(chooser.calls, 0);
}

struct GradientCase
{
  const char* name;
  std::vector<wxString> entries;
  std::vector<noise::utils::GradientPoint> expected;
};

TEST_F(ColourListTest, GradientTakesOneReadablePointPerDistinctPosition)
{
  using noise::utils::Color;
  const Color a(10, 20, 30, 255), b(40, 50, 60, 255), c(70, 80, 90, 100);
  const GradientCase cases[] = {
      {"defaults", {kWhite, kBlack}, {{-1.0, Color(255, 255, 255, 255)}, {1.0, Color(0, 0, 0, 255)}}},
      {"adjacent repeat", {"0.0=rgba(10,20,30,255)", "0.0=rgba(40,50,60,255)", "0.5=rgba(70,80,90,100)"},
       {{0.0, a}, {0.5, c}}},
      {"repeat further down", {"0.0=rgba(10,20,30,255)", "0.5=rgba(40,50,60,255)", "0.0=rgba(70,80,90,100)"},
       {{0.0, a}, {0.5, b}}},
      {"positions outside -1..1", {"-3=rgba(10,20,30,255)", "7.5=rgba(40,50,60,255)"}, {{-3.0, a}, {7.5, b}}},
      {"refused colour left out", {"-1.0=rgba(0,0,0,300)", "0.0=rgba(10,20,30,255)", "1.0=rgba(40,50,60,255)"},
       {{0.0, a}, {1.0, b}}},
      {"refused colour does not take its position",
       {"0.0=rgba(0,0,0,300)", "0.0=rgba(10,20,30,255)", "1.0=rgba(40,50,60,255)"}, {{0.0, a}, {1.0, b}}},
      {"unreadable position is 0", {"oops=rgba(10,20,30,255)", "1.0=rgba(40,50,60,255)"}, {{0.0, a}, {1.0, b}}},
      {"non-finite positions left out",
       {"inf=rgba(0,0,0,0)", "nan=rgba(0,0,0,0)", "0.0=rgba(10,20,30,255)", "1.0=rgba(40,50,60,255)"},
       {{0.0, a}, {1.0, b}}},
      {"one distinct position", {"0.5=rgba(10,20,30,255)", "0.5=rgba(40,50,60,255)"}, {{0.5, a}}},
      {"colour name left out", {"-1.0=rgba(10,20,30,255)", "0.5=red", "1.0=rgba(40,50,60,255)"},
       {{-1.0, a}, {1.0, b}}},
      {"either separator", {"-0,5=rgba(10,20,30,255)", "0.5=rgba(40,50,60,255)"}, {{-0.5, a}, {0.5, b}}},
      {"out of order, first of a position wins",
       {"1.0=rgba(40,50,60,255)", "-1.0=rgba(10,20,30,255)", "0.0=rgba(70,80,90,100)", "-1.0=rgba(0,0,0,0)",
        "1=rgba(0,0,0,0)"},
       {{-1.0, a}, {0.0, c}, {1.0, b}}},
  };
  for (const GradientCase& gc : cases) {
    SCOPED_TRACE(gc.name);
    SetEntries(list, gc.entries);
    noise::utils::TextureRenderer renderer;
    wxString notes;
    GradientFill fill;
    ASSERT_NO_THROW(fill = FillGradient(list, renderer, readers, false, notes));
    EXPECT_FALSE(fill.reset);
    EXPECT_EQ(notes, "");
    EXPECT_EQ(Entries(list), gc.entries);
    ASSERT_EQ(fill.points, static_cast<int>(gc.expected.size()));
    const noise::utils::GradientColor& gradient = renderer.GetGradient();
    ASSERT_EQ(gradient.GetPointCount(), fill.points);
    for (int i = 0; i < fill.points; ++i) {
      EXPECT_EQ(gradient.GetPointArray()[i].pos, gc.expected[i].pos) << i;
      EXPECT_TRUE(gradient.GetPointArray()[i].color == gc.expected[i].color) << i;
    }
  }
}

TEST_F(ColourListTest, GradientResetsAShortListWithANote)
{
  for (const std::vector<wxString>& entries : {std::vector<wxString>{}, std::vector<wxString>{"0.0=rgba(1,1,1,1)"}}) {
    SetEntries(list, entries);
    noise::utils::TextureRenderer renderer;
    wxString notes = " Earlier.";
    const GradientFill fill = FillGradient(list, renderer, readers, false, notes);
    EXPECT_TRUE(fill.reset);
    EXPECT_EQ(fill.points, 2);
    EXPECT_EQ(Entries(list), (std::vector<wxString>{kWhite, kBlack}));
    EXPECT_EQ(notes, " Earlier. Please set at least 2 render colors. Render colors reset to default.");
  }
}

// Under a decimal-comma locale, with the defaults written with commas.
class ColourListCommaTest : public ColourListTest
{
protected:
  void SetUp() override
  {
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    ResetColourList(list, true);
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

TEST_F(ColourListCommaTest, DefaultsAndPositionsUseTheDecimalComma)
{
  EXPECT_EQ(Entries(list), (std::vector<wxString>{"-1,0=rgba(255,255,255,255)", "1,0=rgba(0,0,0,255)"}));
  EXPECT_EQ(DefaultEntryText(true), "0,0=rgba(128,128,128,255)");
  EXPECT_EQ(DefaultEntryText(false), "0.0=rgba(128,128,128,255)");

  // Either separator; the entry keeps the position as typed.
  AddPointResult result = AddColourPoint(list, "0.5=rgba(0,0,0,255)", readers);
  EXPECT_TRUE(result.changed);
  result = AddColourPoint(list, "0,25=rgba(0,0,0,255)", readers);
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(Entries(list), (std::vector<wxString>{"-1,0=rgba(255,255,255,255)", "0,25=rgba(0,0,0,255)",
                                                  "0.5=rgba(0,0,0,255)", "1,0=rgba(0,0,0,255)"}));
  EXPECT_TRUE(status.GetHistory().empty()) << status.GetStatusText();

  // The reset list is readable in the same locale.
  list.Clear();
  noise::utils::TextureRenderer renderer;
  wxString notes;
  EXPECT_EQ(FillGradient(list, renderer, readers, true, notes).points, 2);
  EXPECT_TRUE(status.GetHistory().empty()) << status.GetStatusText();
  EXPECT_EQ(renderer.GetGradient().GetPointArray()[0].pos, -1.0);
}
