// Each kind of value read, written and read back, in both number formats,
// with the readers' lines as the status bar shows them.

#include "project/module_types.h"
#include "project/project.h"
#include "project/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace texmill;

namespace
{

const NumberFormat kFormats[] = {NumberFormat::Point(), NumberFormat::Comma()};

std::string Line(const StatusLine& line)
{
  return line.Text().utf8_string();
}

} // namespace

TEST(NumberFormatTest, WritesTheShortestTextThatReadsBackInEitherFormat)
{
  struct Case
  {
    double value;
    const char* point;
    const char* comma;
  };
  const Case cases[] = {
    {2.0, "2.0", "2,0"},       {-1.25, "-1.25", "-1,25"}, {0.1, "0.1", "0,1"},
    {1e-7, "1e-07", "1e-07"},  {1e300, "1e+300", "1e+300"}, {123456789.0, "123456789.0", "123456789,0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberFormat::Point().Real(c.value), c.point);
    EXPECT_EQ(NumberFormat::Comma().Real(c.value), c.comma);
    for (NumberFormat format : kFormats) {
      const ValueRead<double> read = ReadReal(KeyValueLabel("Frequency", format.Real(c.value)));
      EXPECT_TRUE(read.ok);
      EXPECT_EQ(read.value, c.value) << format.Real(c.value);
    }
  }
  EXPECT_EQ(NumberFormat::Point().Real(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(NumberFormat::Comma().Default("Frequency=1.0"), "Frequency=1,0");
  EXPECT_EQ(NumberFormat::FromComma(true), NumberFormat::Comma());
}

TEST(ValuesTest, EachKindReadsWritesAndReadsBack)
{
  for (NumberFormat format : kFormats) {
    SCOPED_TRACE(format.IsComma() ? "comma" : "point");
    const ValueRead<int> octaves = ReadBoundedInt(KeyValueLabel("OctaveCount", IntText(30)), 1, kMaxOctaves);
    EXPECT_TRUE(octaves.ok);
    EXPECT_EQ(octaves.value, 30);
    for (Quality q : {Quality::Fast, Quality::Standard, Quality::Best}) {
      const ValueRead<Quality> read = ReadQuality(KeyValueLabel("NoiseQuality", QualityText(q)));
      EXPECT_TRUE(read.ok);
      EXPECT_EQ(read.value, q);
    }
    for (bool b : {false, true}) {
      const ValueRead<bool> read = ReadBool(KeyValueLabel("EnableDistance", BoolText(b)));
      EXPECT_TRUE(read.ok);
      EXPECT_EQ(read.value, b);
    }
    const std::vector<double> points{-1.0, -0.5, 0.25, 1.0, 3.5, 1e-3, 2.0, 4.0};
    const ValueRead<std::vector<double>> read = ReadControlPoints(KeyValueLabel("ControlPoints", format.Points(points)), 8);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.value, points);
  }
  EXPECT_EQ(NumberFormat::Comma().Points({-1.0, 0.5}), "-1,0;0,5");
  EXPECT_EQ(NumberFormat::Point().Points({-1.0, 0.5}), "-1.0,0.5");
}

TEST(ValuesTest, RefusedValuesGiveTheReadersLinesAndSubstitutes)
{
  const ValueRead<double> real = ReadReal("Frequency=1.0.0");
  EXPECT_FALSE(real.ok);
  EXPECT_EQ(real.value, 0.0);
  EXPECT_EQ(Line(real.Line()), "Error: Bad module parameter. Failed to parse double value from \"1.0.0\". Render stopped.");

  const ValueRead<int> octaves = ReadBoundedInt("OctaveCount=31", 1, kMaxOctaves);
  EXPECT_FALSE(octaves.ok);
  EXPECT_EQ(octaves.value, 1);
  EXPECT_EQ(Line(octaves.Line()), "Error: Bad module parameter. Value parsed from \"31\" is out of bounds. Render stopped.");

  EXPECT_EQ(Line(ReadQuality("NoiseQuality=QUALITY_GOOD").Line()),
            "Error: Bad module parameter. Failed to parse quality from \"QUALITY_GOOD\". Render stopped.");
  EXPECT_EQ(Line(ReadBool("EnableDistance=TRUE").Line()),
            "Error: Bad module parameter. Failed to parse boolean value from \"TRUE\". Render stopped.");

  // Each bad piece shows its line, then the count; the last stays.
  const ValueRead<std::vector<double>> points = ReadControlPoints("ControlPoints=1,x,3", 4);
  EXPECT_FALSE(points.ok);
  EXPECT_EQ(points.value, (std::vector<double>{1.0}));
  ASSERT_EQ(points.lines.size(), 2u);
  EXPECT_EQ(Line(points.lines[0]), "Error: Bad module parameter. Failed to parse double value from \"x\". Render stopped.");
  EXPECT_EQ(Line(points.Line()), "Error: Bad module parameter. The control point array requires 4 values. Render stopped.");

  wxArrayString names;
  names.Add("Perlin");
  names.Add("Abs");
  EXPECT_TRUE(ReadSourceIndex("SourceModule=0 Perlin", names, 1).ok);
  EXPECT_EQ(Line(ReadSourceIndex("SourceModule=1 Abs", names, 1).Line()),
            "Error: Bad module parameter. Failed to parse source module from \"1 Abs\". Render stopped.");
  EXPECT_EQ(Line(ReadSourceIndex("SourceModule=0 Billow", names, 1).Line()),
            "Error: Bad source module setting. Could not locate correct source module for \"0 Billow\". Render stopped.");

  const auto label = ReadProjectLabelValue("Project My x Project 640x480");
  ASSERT_TRUE(label.value.has_value());
  EXPECT_EQ(label.value->name, "My x Project");
  EXPECT_EQ(label.value->height, 480u);
  EXPECT_EQ(Line(ReadProjectLabelValue("Project P 2147483647x5").Line()),
            "Error: An image of 2147483647x5 pixels cannot be made; width and height must lie between 1 and 32767. "
            "Render stopped.");
  EXPECT_FALSE(ReadProjectLabelValue("Project P -1x5").value.has_value());
}

TEST(ValuesTest, ControlPointRules)
{
  struct Case
  {
    bool curve;
    std::vector<double> values;
    const char* problem; // null when kept
  };
  const double nan = std::nan("");
  const Case cases[] = {
    {true, {-1, -1, 0, 0, 0.5, 0.5, 1, 1}, nullptr},
    {true, {-1, -1, 0, 0, 0.5, 0.5, 1}, "The control point array requires an even number of values."},
    {true, {-1, -1, 0, 0, 1, 1}, "The curve requires at least 4 control points (8 values)."},
    {true, {-1, -1, 0, 0, 0, 0.5, 1, 1}, "The control point input values must differ."},
    {true, {-1, -1, nan, 0, 0.5, 0.5, 1, 1}, "A control point input value is not a number."},
    {true, {-1, nan, 0, 0, 0.5, 0.5, 1, 1}, nullptr}, // outputs may be anything
    {false, {-1, 1}, nullptr},
    {false, {-1, 1, -1}, "The control point values must differ."},
    {false, {-1, nan}, "A control point value is not a number."},
    {false, {-1}, "The terrace requires at least 2 control points."},
    {false, {}, "The terrace requires at least 2 control points."},
  };
  for (const Case& c : cases) {
    const std::optional<StatusLine> problem = c.curve ? CurvePointsProblem(c.values) : TerracePointsProblem(c.values);
    if (c.problem == nullptr) {
      EXPECT_FALSE(problem.has_value());
    } else {
      ASSERT_TRUE(problem.has_value()) << c.problem;
      EXPECT_EQ(problem->message, wxString("Bad module parameter. ") + c.problem);
    }
  }
  EXPECT_TRUE(TerracePointsProblem(std::vector<double>(kMostControlPoints + 1, 0.0)).has_value());
}

// Every type's default lines read as their kinds and write back as they
// were, in both formats: the model and the type table agree.
TEST(ValuesTest, EveryTypesDefaultsReadAndWriteBackUnchanged)
{
  for (NumberFormat format : kFormats) {
    std::vector<ProjectItem> modules;
    for (std::size_t t = 0; t < ModuleTypeCount(); ++t) {
      const ModuleType& type = GetModuleType(t);
      ProjectItem module;
      module.text = type.name;
      for (int s = 0; s < type.sourceCount; ++s) {
        ProjectItem source;
        source.text = "SourceModule=0 Const";
        module.children.push_back(source);
      }
      for (const wxString& line : DefaultModuleLines(type, format.IsComma())) {
        ProjectItem item;
        item.text = line;
        module.children.push_back(item);
      }
      modules.push_back(module);
    }
    ProjectItem first;
    first.text = "Const";
    first.children.push_back(ProjectItem{});
    first.children.back().text = format.Default("ConstValue=0.0");
    modules.insert(modules.begin(), first);
    ProjectItem section;
    section.text = "Modules";
    section.children = modules;
    const Project project = Project::FromItems("Project P 8x8", {section}, {}, RenderSurface::Plane, false);

    for (std::size_t m = 0; m < project.GetModuleCount(); ++m) {
      const Module& module = project.GetModule(m);
      ASSERT_NE(module.type, nullptr);
      for (std::size_t n = 0; n < module.ParameterCount(); ++n) {
        const ProjectItem& item = module.Parameter(n);
        SCOPED_TRACE(item.text.utf8_string());
        EXPECT_TRUE(item.readable) << item.problem.Text();
        ASSERT_NE(item.param, nullptr);
        EXPECT_EQ(WriteParameter(project, *item.param, item.value, format), item.text);
      }
    }
  }
}
