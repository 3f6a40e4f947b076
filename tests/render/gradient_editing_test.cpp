#include "render/gradient_editing.h"

#include "project/memory_tree.h"

#include <gtest/gtest.h>

#include <vector>

using namespace texmill;

namespace
{

void SetEntries(MemoryColourList& list, const std::vector<wxString>& entries)
{
  list.Clear();
  for (const wxString& e : entries) {
    list.Append(e);
  }
}

std::vector<wxString> Entries(const ColourListView& list)
{
  std::vector<wxString> out;
  for (unsigned i = 0; i < list.GetCount(); ++i) {
    out.push_back(list.GetString(i));
  }
  return out;
}

bool SameColour(const noise::utils::Color& a, const noise::utils::Color& b)
{
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

const wxString kWhite = "-1.0=rgba(255,255,255,255)";
const wxString kBlack = "1.0=rgba(0,0,0,255)";

} // namespace

// The bar draws the render's own gradient: whatever the list holds (unsorted,
// repeated or unreadable entries from a file), the colour at each place is
// the one the texture renderer gets from the list, and reading it for the
// bar writes no status line.
TEST(GradientEditing, BarGradientIsTheRendersGradient)
{
  const std::vector<std::vector<wxString>> lists = {
    {kWhite, kBlack},
    {kWhite, "-0.25=rgba(255,0,0,128)", "0.5=rgba(0,0,255,0)", kBlack},
    // Repeated positions: the first wins; out of order; beyond -1 to 1.
    {"0.5=rgba(10,20,30,40)", "0.5=rgba(99,99,99,99)", "-2.0=rgba(1,2,3,4)", "1.5=rgba(200,100,0,255)"},
    // Bad colours are left out; a comma position reads too.
    {kWhite, "0,25=rgba(0,255,0,255)", "0.3=rgba(1,2,3,999)", "0.4=red", kBlack},
  };
  for (const std::vector<wxString>& entries : lists) {
    MemoryColourList list;
    SetEntries(list, entries);
    MemoryStatus status;
    ValueReaders readers(status);
    noise::utils::TextureRenderer renderer;
    wxString notes;
    FillGradient(list, renderer, readers, false, notes);
    const std::size_t renderLines = status.GetHistory().size();

    noise::utils::GradientColor bar;
    BuildGradient(list, bar);
    EXPECT_EQ(status.GetHistory().size(), renderLines) << entries[0];
    ASSERT_EQ(bar.GetPointCount(), renderer.GetGradient().GetPointCount()) << entries[0];
    for (int i = -110; i <= 110; ++i) {
      const double position = i / 100.0;
      EXPECT_TRUE(SameColour(GradientColourAt(bar, position), renderer.GetGradient().GetColor(position)))
        << entries[0] << " at " << position;
    }
  }
}

// One marker per entry that reads, in list order, also outside -1 to 1 and
// at a repeated position; an entry that does not read has none.
TEST(GradientEditing, MarkersForEveryReadableEntry)
{
  MemoryColourList list;
  SetEntries(list, {kWhite, "x=rgba(1,2,3,4)", "0,5=rgba(1,2,3,4)", "0.5=rgba(5,6,7,8)", "0.6=rgba(1,2,3)",
                    "nan=rgba(1,2,3,4)", "1.5=rgba(9,9,9,9)"});
  const std::vector<GradientMarker> markers = ReadGradientMarkers(list);
  struct Expected
  {
    unsigned entry;
    double position;
    long red, alpha;
  };
  const std::vector<Expected> expected = {{0, -1.0, 255, 255}, {2, 0.5, 1, 4}, {3, 0.5, 5, 8}, {6, 1.5, 9, 9}};
  ASSERT_EQ(markers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(markers[i].entry, expected[i].entry);
    EXPECT_EQ(markers[i].position, expected[i].position);
    EXPECT_EQ(markers[i].colour.red, expected[i].red);
    EXPECT_EQ(markers[i].colour.alpha, expected[i].alpha);
  }
}

// Columns and positions: the strip's ends are -1 and 1, a marker beyond
// them sits at the end, and a press takes the nearest marker within reach.
TEST(GradientEditing, ScaleAndHitTesting)
{
  const GradientScale scale(5, 205); // 100 columns for each unit
  EXPECT_EQ(scale.PositionAt(5), -1.0);
  EXPECT_EQ(scale.PositionAt(205), 1.0);
  EXPECT_DOUBLE_EQ(scale.PositionAt(130), 0.25);
  EXPECT_EQ(scale.PositionAt(0), -1.0);
  EXPECT_EQ(scale.PositionAt(300), 1.0);
  EXPECT_EQ(scale.ColumnOf(-1.0), 5);
  EXPECT_EQ(scale.ColumnOf(0.5), 155);
  EXPECT_EQ(scale.ColumnOf(-3.0), 5);
  EXPECT_EQ(scale.ColumnOf(7.0), 205);

  MemoryColourList list;
  // Columns 5, 105, 105 (a repeated position), 110, 205 (beyond 1).
  SetEntries(list, {kWhite, "0.0=rgba(1,1,1,255)", "0.0=rgba(2,2,2,255)", "0.05=rgba(3,3,3,255)",
                    "3.0=rgba(4,4,4,255)"});
  const std::vector<GradientMarker> markers = ReadGradientMarkers(list);
  struct Case
  {
    int x;
    int selectedEntry;
    int marker; // index into markers, -1 none
  };
  const Case cases[] = {
    {5, -1, 0},   {10, -1, 0},   {11, -1, -1}, {100, -1, 1}, {105, -1, 1}, {105, 2, 2}, {103, 2, 2},
    {108, -1, 3}, {107, 2, 2},   {115, -1, 3}, {116, -1, -1}, {60, -1, -1}, {205, -1, 4}, {200, 0, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MarkerAt(markers, scale, c.x, c.selectedEntry), c.marker) << "x " << c.x << " selected "
                                                                        << c.selectedEntry;
  }
}

TEST(GradientEditing, PositionsAreWrittenInHundredthsWithTheBuildsSeparator)
{
  struct Case
  {
    double position;
    const char* point;
    const char* comma;
  };
  const Case cases[] = {
    {0.25, "0.25", "0,25"},   {-1.0, "-1.0", "-1,0"},  {1.0, "1.0", "1,0"},    {0.0, "0.0", "0,0"},
    {-0.001, "0.0", "0,0"},   {0.1234, "0.12", "0,12"}, {-0.666, "-0.67", "-0,67"}, {0.5, "0.5", "0,5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GradientPositionText(c.position, false), c.point) << c.position;
    EXPECT_EQ(GradientPositionText(c.position, true), c.comma) << c.position;
  }
}

// A point added on the bar takes the gradient's colour at its place, alpha
// included, and goes where "Add Point" would put it.
TEST(GradientEditing, AddTakesTheGradientsColourThere)
{
  struct Case
  {
    std::vector<wxString> entries;
    double position;
    bool comma;
    int index;
    wxString added;
  };
  const std::vector<Case> cases = {
    {{kWhite, kBlack}, 0.0, false, 1, "0.0=rgba(127,127,127,255)"},
    {{kWhite, kBlack}, 0.5, true, 1, "0,5=rgba(63,63,63,255)"},
    {{"-1.0=rgba(255,0,0,0)", "0.0=rgba(255,0,0,255)", kBlack}, -0.5, false, 1, "-0.5=rgba(255,0,0,127)"},
    {{"-1.0=rgba(255,0,0,0)", "0.0=rgba(255,0,0,255)", kBlack}, 0.504, false, 2, "0.5=rgba(127,0,0,255)"},
    // With no gradient at all, the entry box's grey.
    {{}, 0.25, false, 0, "0.25=rgba(128,128,128,255)"},
    // A single point colours the whole bar.
    {{"0.5=rgba(1,2,3,4)"}, -0.5, false, 0, "-0.5=rgba(1,2,3,4)"},
    // Beyond the last point: its colour.
    {{kWhite, "0.5=rgba(1,2,3,4)"}, 0.75, false, 2, "0.75=rgba(1,2,3,4)"},
  };
  for (const Case& c : cases) {
    MemoryColourList list;
    SetEntries(list, c.entries);
    MemoryStatus status;
    ValueReaders readers(status);
    EXPECT_EQ(AddGradientPoint(list, c.position, c.comma, readers), c.index) << c.added;
    ASSERT_EQ(list.GetCount(), c.entries.size() + 1) << c.added;
    EXPECT_EQ(list.GetString(static_cast<unsigned>(c.index)), c.added);
    EXPECT_TRUE(status.GetHistory().empty()) << c.added;
  }
}

// A move writes the new position and keeps the list sorted, so the entry
// may change places; a position another entry holds, or an entry that does
// not read, leaves the list as it is.
TEST(GradientEditing, MoveKeepsTheListSorted)
{
  const std::vector<wxString> four = {kWhite, "-0.5=rgba(1,1,1,255)", "0,5=rgba(2,2,2,128)", kBlack};
  struct Case
  {
    const char* what;
    unsigned entry;
    double position;
    bool comma;
    unsigned index;
    std::vector<wxString> after;
  };
  const std::vector<Case> cases = {
    {"within its neighbours", 1, -0.2, false, 1, {kWhite, "-0.2=rgba(1,1,1,255)", four[2], kBlack}},
    {"past the next", 1, 0.75, true, 2, {kWhite, four[2], "0,75=rgba(1,1,1,255)", kBlack}},
    {"past two to the start", 2, -1.0 + 0.01, false, 1, {kWhite, "-0.99=rgba(2,2,2,128)", four[1], kBlack}},
    {"an end point inwards", 3, 0.9, false, 3, {kWhite, four[1], four[2], "0.9=rgba(0,0,0,255)"}},
    {"onto another's position", 1, 0.5, false, 1, four},
    {"to where it is", 2, 0.501, true, 2, four},
    {"no such entry", 4, 0.0, false, 4, four},
  };
  for (const Case& c : cases) {
    MemoryColourList list;
    SetEntries(list, four);
    EXPECT_EQ(MoveGradientPoint(list, c.entry, c.position, c.comma), c.index) << c.what;
    EXPECT_EQ(Entries(list), c.after) << c.what;
  }

  MemoryColourList unreadable;
  SetEntries(unreadable, {kWhite, "x=rgba(1,1,1,255)", kBlack});
  EXPECT_EQ(MoveGradientPoint(unreadable, 1, 0.5, false), 1u);
  EXPECT_EQ(unreadable.GetString(1), "x=rgba(1,1,1,255)");
}

TEST(GradientEditing, RecolourKeepsThePositionAsWritten)
{
  MemoryColourList list;
  SetEntries(list, {kWhite, "0,50=rgba( 1, 2,3,4)", "x=rgba(1,1,1,255)", kBlack});
  RgbaValues red;
  red.red = 255;
  red.green = 0;
  red.blue = 0;
  red.alpha = 40;
  EXPECT_TRUE(RecolourGradientPoint(list, 1, red));
  EXPECT_EQ(list.GetString(1), "0,50=rgba(255,0,0,40)");
  EXPECT_FALSE(RecolourGradientPoint(list, 1, red)); // no change
  EXPECT_FALSE(RecolourGradientPoint(list, 2, red)); // no marker
  EXPECT_EQ(list.GetString(2), "x=rgba(1,1,1,255)");
  EXPECT_FALSE(RecolourGradientPoint(list, 9, red));
  EXPECT_FALSE(RecolourGradientPoint(list, 0, RgbaValues()));
  EXPECT_EQ(list.GetString(0), kWhite);
}

// Each column is the gradient's colour there over the checker: fully
// transparent shows the checker alone, opaque the colour alone.
TEST(GradientEditing, StripLaysAlphaOverAChecker)
{
  MemoryColourList list;
  SetEntries(list, {"-1.0=rgba(255,0,0,0)", "-0.5=rgba(255,0,0,0)", "1.0=rgba(0,0,255,255)"});
  noise::utils::GradientColor gradient;
  BuildGradient(list, gradient);
  const GradientScale scale(0, 100);
  const int height = 20;
  const std::vector<unsigned char> pixels = DrawGradientStrip(gradient, scale, height);
  ASSERT_EQ(pixels.size(), 101u * height * 3);
  auto pixel = [&](int x, int y) { return &pixels[(static_cast<std::size_t>(y) * 101 + x) * 3]; };

  // Transparent on the left quarter: the checker, light at the top left.
  struct Square
  {
    int x, y, value;
  };
  for (const Square& s : {Square{0, 0, 255}, Square{5, 5, 255}, Square{0, 6, 204}, Square{6, 0, 204},
                          Square{6, 6, 255}, Square{11, 12, 204}, Square{12, 12, 255}, Square{24, 0, 255}}) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(pixel(s.x, s.y)[c], s.value) << s.x << "," << s.y;
    }
  }
  // Opaque at the right end: the colour on every row.
  for (int y = 0; y < height; ++y) {
    EXPECT_EQ(pixel(100, y)[0], 0);
    EXPECT_EQ(pixel(100, y)[2], 255);
  }
  // Half way: alpha about 128 over either square.
  for (int y : {0, 6}) {
    const noise::utils::Color colour = gradient.GetColor(0.0);
    const int back = y == 0 ? 255 : 204; // column 50 is in an even square
    const double a = colour.alpha / 255.0;
    EXPECT_NEAR(pixel(50, y)[0], colour.red * a + back * (1 - a), 0.5);
    EXPECT_NEAR(pixel(50, y)[2], colour.blue * a + back * (1 - a), 0.5);
  }
}
