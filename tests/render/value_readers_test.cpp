#include "render/value_readers.h"
#include "project/memory_tree.h"

#include "print_wx.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace texmill;

namespace
{

const char* const kDoublePrefix = "Error: Bad module parameter. Failed to parse double value from \"";
const char* const kBoundsPrefix = "Error: Bad module parameter. Value parsed from \"";
const char* const kSourcePrefix = "Error: Bad module parameter. Failed to parse source module from \"";
const char* const kLocatePrefix =
    "Error: Bad source module setting. Could not locate correct source module for \"";

wxString DoubleLine(const wxString& v) { return kDoublePrefix + v + "\". Render stopped."; }
wxString BoundsLine(const wxString& v) { return kBoundsPrefix + v + "\" is out of bounds. Render stopped."; }
wxString SourceLine(const wxString& v) { return kSourcePrefix + v + "\". Render stopped."; }
wxString LocateLine(const wxString& v) { return kLocatePrefix + v + "\". Render stopped."; }
wxString CountLine(int n)
{
  return wxString::Format("Error: Bad module parameter. The control point array requires %d values. "
                          "Render stopped.",
                          n);
}

class Readers : public ::testing::Test
{
protected:
  MemoryStatus status;
  ValueReaders readers{status};
};

// Runs its tests under a decimal-comma numeric locale and restores "C".
class CommaReaders : public Readers
{
protected:
  void SetUp() override
  {
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 locale missing";
  }
  void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

} // namespace

TEST(ValueOf, TakesTextAfterFirstEqualsOrWholeLabel)
{
  EXPECT_EQ(ValueReaders::ValueOf("Frequency=1.0"), "1.0");
  EXPECT_EQ(ValueReaders::ValueOf("a=b=c"), "b=c");
  EXPECT_EQ(ValueReaders::ValueOf("no key"), "no key");
  EXPECT_EQ(ValueReaders::ValueOf("Key="), "");
  EXPECT_EQ(ValueReaders::ValueOf("=  x "), "  x ");
}

TEST_F(Readers, ParseDouble)
{
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char* label;
    double expected; // 0.0 on failure
    const char* failValue; // null when the read succeeds
  } cases[] = {
      {"Frequency=1.0", 1.0, nullptr},
      {"Frequency= 2.5", 2.5, nullptr},     // leading blank skipped by strtod
      {"Frequency=2.5 ", 0.0, "2.5 "},      // trailing blank is not
      {"Frequency=2.5x", 0.0, "2.5x"},
      {"-0.75", -0.75, nullptr},            // no "=": the whole label
      {"Frequency=", 0.0, ""},
      {"Frequency=   ", 0.0, "   "},
      {"Frequency=1,0", 1.0, nullptr},      // either separator, also under "C"
      {"Frequency=1,000.5", 0.0, "1,000.5"}, // no grouping
      {"Frequency=1.000,5", 0.0, "1.000,5"},
      {"Frequency=1,5,0", 0.0, "1,5,0"},
      {"Bias=b=3", 0.0, "b=3"},             // only the first "=" separates
      {"Frequency=inf", inf, nullptr},
      {"Frequency=-Infinity", -inf, nullptr},
      {"Frequency=0x1p4", 16.0, nullptr},
      {"Frequency=1e999", 0.0, "1e999"},    // ERANGE
      {"Frequency=1.5\xC3\xA9", 0.0, "1.5\xC3\xA9"},
  };
  for (const Case& c : cases) {
    MemoryStatus fresh;
    ValueReaders r(fresh);
    const wxString label = wxString::FromUTF8(c.label);
    const Reading<double> d = r.ParseDouble(label);
    EXPECT_EQ(d.value, c.expected) << c.label;
    EXPECT_EQ(d.ok, c.failValue == nullptr) << c.label;
    EXPECT_EQ(fresh.GetStatusText(), c.failValue ? DoubleLine(wxString::FromUTF8(c.failValue)) : "")
        << c.label;
  }
  // NaN compares unequal to itself, so it gets its own check.
  const Reading<double> nan = readers.ParseDouble("ConstValue=nan");
  EXPECT_TRUE(std::isnan(nan.value));
  EXPECT_TRUE(nan.ok);
}

TEST_F(Readers, ParseBoundedInt)
{
  struct Case
  {
    const char* label;
    int lower, upper;
    int expected;
    const char* failValue;
  } cases[] = {
      {"OctaveCount=6", 1, 30, 6, nullptr},
      {"OctaveCount=6x", 1, 30, 6, nullptr},     // trailing text not checked
      {"OctaveCount=1", 1, 30, 1, nullptr},
      {"OctaveCount=30", 1, 30, 30, nullptr},
      {"OctaveCount=31", 1, 30, 1, "31"},
      {"OctaveCount=0", 1, 30, 1, "0"},
      {"OctaveCount=", 1, 30, 1, ""},            // empty reads 0
      {"OctaveCount=abc", 1, 30, 1, "abc"},
      {"Seed=", 0, INT_MAX, 0, nullptr},
      {"Seed=-1", 0, INT_MAX, 1, "-1"},
      {"Seed= +42", 0, INT_MAX, 42, nullptr},
      {"Seed=99999999999", 0, INT_MAX, INT_MAX, nullptr},   // saturates
      {"Seed=-99999999999", INT_MIN, 0, INT_MIN, nullptr},
      {"Seed=-99999999999", 0, INT_MAX, 1, "-99999999999"},
      // 2^32 + 1 must not wrap to 1 on its way into an int.
      {"Seed=4294967297", 0, 10, 1, "4294967297"},
      {"Seed=12\xC3\xA9", 0, INT_MAX, 12, nullptr},       // a character the "C" locale cannot encode
      {"-3", -5, 5, -3, nullptr},
  };
  for (const Case& c : cases) {
    MemoryStatus fresh;
    ValueReaders r(fresh);
    const Reading<int> n = r.ParseBoundedInt(wxString::FromUTF8(c.label), c.lower, c.upper);
    EXPECT_EQ(n.value, c.expected) << c.label;
    EXPECT_EQ(n.ok, c.failValue == nullptr) << c.label;
    EXPECT_EQ(fresh.GetStatusText(), c.failValue ? BoundsLine(c.failValue) : "") << c.label;
  }
}

TEST_F(Readers, ParseQualityAndBool)
{
  const wxString qualityLine = "Error: Bad module parameter. Failed to parse quality from \"";
  const wxString boolLine = "Error: Bad module parameter. Failed to parse boolean value from \"";
  struct QualityCase
  {
    const char* label;
    int expected;
    bool fails;
  } qualities[] = {
      {"Quality=QUALITY_FAST", 0, false}, {"Quality=QUALITY_STD", 1, false},
      {"Quality=QUALITY_BEST", 2, false}, {"Quality=quality_std", 0, true},
      {"Quality=QUALITY_BEST ", 0, true}, {"Quality=2", 0, true},
      {"Quality=", 0, true},
  };
  for (const QualityCase& c : qualities) {
    MemoryStatus fresh;
    ValueReaders r(fresh);
    const Reading<int> quality = r.ParseQuality(c.label);
    EXPECT_EQ(quality.value, c.expected) << c.label;
    EXPECT_EQ(quality.ok, !c.fails) << c.label;
    EXPECT_EQ(fresh.GetStatusText(),
              c.fails ? qualityLine + ValueReaders::ValueOf(c.label) + "\". Render stopped." : "")
        << c.label;
  }
  struct BoolCase
  {
    const char* label;
    bool expected;
    bool fails;
  } bools[] = {
      {"InvertTerraces=true", true, false},  {"InvertTerraces=True", true, false},
      {"InvertTerraces=false", false, false}, {"InvertTerraces=False", false, false},
      {"InvertTerraces=TRUE", false, true},  {"InvertTerraces=1", false, true},
      {"InvertTerraces=yes", false, true},   {"InvertTerraces=", false, true},
      {"InvertTerraces=true ", false, true},
  };
  for (const BoolCase& c : bools) {
    MemoryStatus fresh;
    ValueReaders r(fresh);
    const Reading<bool> flag = r.ParseBool(c.label);
    EXPECT_EQ(flag.value, c.expected) << c.label;
    EXPECT_EQ(flag.ok, !c.fails) << c.label;
    EXPECT_EQ(fresh.GetStatusText(),
              c.fails ? boolLine + ValueReaders::ValueOf(c.label) + "\". Render stopped." : "")
        << c.label;
  }
}

TEST_F(Readers, ParseSourceModule)
{
  wxArrayString names;
  names.Add("Perlin");
  names.Add("ScaleBias");
  names.Add("Abs");
  struct Case
  {
    const char* label;
    int built;
    int expected;
    wxString failLine;
  } cases[] = {
      {"SourceModule=0 Perlin", 1, 0, ""},
      {"SourceModule=1 ScaleBias", 2, 1, ""},
      {"SourceModule=Perlin", 1, 0, ""},                  // no space: index 0
      {"SourceModule=abc Perlin", 2, 0, ""},              // index text reads 0
      {"SourceModule=0 Billow", 1, 0, LocateLine("0 Billow")},
      {"SourceModule=0 Perlin ", 1, 0, LocateLine("0 Perlin ")},
      {"SourceModule=0  Perlin", 1, 0, LocateLine("0  Perlin")},
      {"SourceModule=0 perlin", 1, 0, LocateLine("0 perlin")},
      {"SourceModule=1 ScaleBias", 1, 0, SourceLine("1 ScaleBias")},  // its own position
      {"SourceModule=-1 Abs", 2, 0, SourceLine("-1 Abs")},
      {"SourceModule=", 2, 0, SourceLine("")},
      {"", 2, 0, SourceLine("")},
      // Saturated, not wrapped to 0.
      {"SourceModule=4294967296 Perlin", 2, 0, SourceLine("4294967296 Perlin")},
      // The built count bounds the index, not the length of the name list.
      {"SourceModule=2 Abs", 2, 0, SourceLine("2 Abs")},
  };
  for (const Case& c : cases) {
    MemoryStatus fresh;
    ValueReaders r(fresh);
    const Reading<int> index = r.ParseSourceModule(c.label, names, c.built);
    EXPECT_EQ(index.value, c.expected) << c.label;
    EXPECT_EQ(index.ok, c.failLine.empty()) << c.label;
    EXPECT_EQ(fresh.GetStatusText(), c.failLine) << c.label;
  }
}

TEST_F(Readers, ParseControlPoints)
{
  struct Case
  {
    const char* label;
    int minCount;
    std::vector<double> expected;
    wxString lastLine; // empty when nothing fails
  } cases[] = {
      {"ControlPoints=-1.0,1.0", 2, {-1.0, 1.0}, ""},
      {"ControlPoints=-1.0,1.0", 4, {-1.0, 1.0}, CountLine(4)},
      {"ControlPoints=-1.0,-1.0,-0.5,-0.5,0.5,0.5,1.0,1.0", 4,
       {-1.0, -1.0, -0.5, -0.5, 0.5, 0.5, 1.0, 1.0}, ""},
      {"ControlPoints=-1.0,,1.0", 1, {-1.0}, DoubleLine("")},
      {"ControlPoints=-1.0,,1.0", 2, {-1.0}, CountLine(2)},
      {"ControlPoints=1.0,", 1, {1.0}, DoubleLine("")},
      // The pieces after a failure are still read and report their own errors.
      {"ControlPoints=1.0,x,2.0,y", 1, {1.0}, DoubleLine("y")},
      {"ControlPoints=", 2, {}, CountLine(2)},
      {"ControlPoints= 0.5 ,1", 1, {}, CountLine(1)},
      // Semicolons replace commas as separators when present.
      {"ControlPoints=-1.0;1.0", 2, {-1.0, 1.0}, ""},
      {"ControlPoints=0.5;1,0", 2, {0.5, 1.0}, ""},
      {"ControlPoints=0.5;1,0,0", 1, {0.5}, DoubleLine("1,0,0")},
      // A piece is read whole: a further "=" does not make it a key.
      {"ControlPoints=0.5,a=1", 1, {0.5}, DoubleLine("a=1")},
  };
  for (const Case& c : cases) {
    MemoryStatus fresh;
    ValueReaders r(fresh);
    const Reading<std::vector<double>> points = r.ParseControlPoints(c.label, c.minCount);
    EXPECT_EQ(points.value, c.expected) << c.label;
    EXPECT_EQ(points.ok, c.lastLine.empty()) << c.label;
    EXPECT_EQ(fresh.GetStatusText(), c.lastLine) << c.label;
  }
  // Each failing piece shows its own line before the count line replaces it.
  EXPECT_FALSE(readers.ParseControlPoints("ControlPoints=a,,b", 2).ok);
  const std::vector<wxString> expected = {DoubleLine("a"), DoubleLine(""), DoubleLine("b"), CountLine(2)};
  EXPECT_EQ(status.GetHistory(), expected);

  // A long list comes back whole and in order, with either separator.
  for (const char* separator : {",", ";"}) {
    std::string label = "ControlPoints=";
    for (int i = 0; i < 100000; ++i) {
      label += (i > 0 ? separator : "") + std::to_string(i);
    }
    MemoryStatus fresh;
    ValueReaders r(fresh);
    const Reading<std::vector<double>> read = r.ParseControlPoints(wxString(label), 2);
    const std::vector<double>& values = read.value;
    ASSERT_EQ(values.size(), 100000u) << separator;
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[54321], 54321.0);
    EXPECT_EQ(values.back(), 99999.0);
    EXPECT_TRUE(read.ok);
  }
}

TEST_F(Readers, ParseProjectLabel)
{
  struct Case
  {
    const char* label;
    bool accepted;
    const char* name;
    unsigned width, height;
    wxString line; // status line left behind
  } cases[] = {
      {"Project My Vedodir 1024x768", true, "My Vedodir", 1024, 768, ""},
      {"Project Default 512x512", true, "Default", 512, 512, ""},
      {"Project  64x32", true, "", 64, 32, ""},                  // adjacent spaces: empty name
      {"Project 640x480", true, "640x480", 640, 480, ""},        // one space: name is the rest
      // The size is the last word alone; an "x" before it does not count.
      {"Project box 300", false, "", 0, 0, ""},
      {"Project x 32767X65535", false, "", 0, 0, ""},
      {"Project x y 8x4", true, "x y", 8, 4, ""},
      {"Project A 12abcx7", true, "A", 12, 7, ""},
      // A size beyond what can be held is refused as written.
      {"Project A 99999999999x0", false, "", 0, 0,
       "Error: An image of 99999999999x0 pixels cannot be made; width and height must lie between 1 and 32767. "
       "Render stopped."},
      {"Project A 8x4294967296", false, "", 0, 0,
       "Error: An image of 8x4294967296 pixels cannot be made; width and height must lie between 1 and 32767. "
       "Render stopped."},
      {"Project Default 512-512", false, "", 0, 0, ""},
      {"Projekt Default 512x512", false, "", 0, 0, ""},
      {"Project Test 256X256", false, "", 0, 0, ""},
      {"Project", false, "", 0, 0, ""},
      {"project Default 512x512", false, "", 0, 0, ""},
      // A negative size rejects the label instead of becoming 1 pixel.
      {"Project Default -5x512", false, "", 0, 0, BoundsLine("-5")},
      {"Project Default 512x-1", false, "", 0, 0, BoundsLine("-1")},
  };
  for (const Case& c : cases) {
    MemoryStatus fresh;
    ValueReaders r(fresh);
    const std::optional<ProjectLabel> out = r.ParseProjectLabel(c.label);
    EXPECT_EQ(out.has_value(), c.accepted) << c.label;
    if (c.accepted && out) {
      EXPECT_EQ(out->name, c.name) << c.label;
      EXPECT_EQ(out->width, c.width) << c.label;
      EXPECT_EQ(out->height, c.height) << c.label;
    }
    EXPECT_EQ(fresh.GetStatusText(), c.line) << c.label;
    EXPECT_EQ(fresh.GetHistory().size(), c.line.empty() ? 0u : 1u) << c.label;
  }
}

TEST_F(Readers, EachReadingSaysItsOwnOutcomeAndTheLastLineWins)
{
  EXPECT_FALSE(readers.ParseDouble("a=x").ok);
  // A success after a failure is a success, and leaves the line standing.
  EXPECT_TRUE(readers.ParseDouble("b=1.0").ok);
  EXPECT_EQ(status.GetStatusText(), DoubleLine("x"));
  EXPECT_FALSE(readers.ParseBool("c=maybe").ok);
  EXPECT_EQ(status.GetStatusText(),
            "Error: Bad module parameter. Failed to parse boolean value from \"maybe\". Render stopped.");
  EXPECT_EQ(status.GetHistory().size(), 2u);
}

namespace
{

// The same numbers whatever the locale: either separator, one of them.
void ExpectEitherSeparator(ValueReaders& readers, MemoryStatus& status)
{
  const struct
  {
    const char* label;
    double expected;
  } cases[] = {
      {"Frequency=1,0", 1.0}, {"Frequency=1.0", 1.0}, {"Persistence=0,5", 0.5}, {"Persistence=.5", 0.5},
      {"Bias=-2,25", -2.25},  {"Bias=,5", 0.5},        {"Scale=1e3", 1000.0},   {"Scale=1,5e-1", 0.15},
  };
  for (const auto& c : cases) {
    const Reading<double> d = readers.ParseDouble(c.label);
    EXPECT_EQ(d.value, c.expected) << c.label;
    EXPECT_TRUE(d.ok) << c.label << ": " << status.GetStatusText();
  }
  for (const char* bad : {"Frequency=1,000.5", "Frequency=1.0.0", "Frequency=1,,0", "Frequency=1 000"}) {
    const Reading<double> d = readers.ParseDouble(bad);
    EXPECT_EQ(d.value, 0.0) << bad;
    EXPECT_FALSE(d.ok) << bad;
    EXPECT_EQ(status.GetStatusText(), DoubleLine(ValueReaders::ValueOf(bad)));
  }
}

} // namespace

TEST_F(Readers, EitherDecimalSeparatorUnderThePointLocale)
{
  ExpectEitherSeparator(readers, status);
}

TEST_F(CommaReaders, EitherDecimalSeparatorUnderTheCommaLocale)
{
  ExpectEitherSeparator(readers, status);
}

TEST_F(CommaReaders, ControlPointsCutAtSemicolonsWhenPresent)
{
  const Reading<std::vector<double>> curve =
      readers.ParseControlPoints("ControlPoints=-1,0;-1,0;-0,5;-0,5;0,5;0,5;1,0;1,0", 4);
  EXPECT_EQ(curve.value, (std::vector<double>{-1.0, -1.0, -0.5, -0.5, 0.5, 0.5, 1.0, 1.0}));
  EXPECT_TRUE(curve.ok);
  const Reading<std::vector<double>> pair = readers.ParseControlPoints("ControlPoints=-1,0;1,0", 2);
  EXPECT_EQ(pair.value, (std::vector<double>{-1.0, 1.0}));
  EXPECT_TRUE(pair.ok);
  // Without a ";" every comma separates, decimal or not.
  const Reading<std::vector<double>> commas = readers.ParseControlPoints("ControlPoints=-1,0,1,0", 2);
  EXPECT_EQ(commas.value, (std::vector<double>{-1.0, 0.0, 1.0, 0.0}));
  EXPECT_TRUE(commas.ok);
  EXPECT_TRUE(status.GetHistory().empty());
}
