/*
 * Turns in-memory project trees into libnoise module graphs and checks the result code, the built
 * modules, the status line and the item reported at fault. A test fills a default project, adds or
 * edits module items, may select one, and then builds. The fixture keeps tree, readers, names and
 * graph together; table tests make a fresh tree and status for a row but reuse the fixture's names
 * and graph, so a row also shows that a build replaces what the last one left. Failed builds are
 * expected to leave the tree as it was.
 */
#include "render/module_graph.h"
#include "render/render_plan.h"
#include "project/default_project.h"
#include "project/memory_tree.h"

#include "print_wx.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <vector>

using namespace texmill;
using namespace noise::module;

namespace
{

// Starts from the default project, whose Modules section holds one Perlin in slot 0. A module a
// test appends takes the next slot, and that number is what its SourceModule lines must use.
class Graph : public ::testing::Test
{
protected:
  void SetUp() override { FillDefaultProject(tree, false); }

  // Relies on the default project putting the Modules section first under the root. It is looked
  // up afresh at each call, so it stays right after a test has changed the tree.
  TreeItem Modules() const { return tree.GetFirstChild(tree.GetRoot()); }

  // Appends the parameters in the order given, which matters because the builder reads children by
  // place. Bold does not affect building: the table tests append modules without it and they build
  // as well.
  TreeItem AddModule(const wxString& label, std::initializer_list<const char*> params = {})
  {
    TreeItem item = tree.AppendItem(Modules(), label);
    tree.SetBold(item);
    for (const char* p : params) {
      tree.AppendItem(item, wxString::FromUTF8(p));
    }
    return item;
  }

  // Walks the siblings in tree order. Tests compare the result after a failed build to show that
  // no module was removed, renamed or moved.
  std::vector<wxString> ModuleLabels() const
  {
    std::vector<wxString> labels;
    for (TreeItem m = tree.GetFirstChild(Modules()); m.IsOk(); m = tree.GetNextSibling(m)) {
      labels.push_back(tree.GetLabel(m));
    }
    return labels;
  }

  // Copies the names into a vector so that they can be compared in one step with a braced list.
  std::vector<wxString> Names() const { return std::vector<wxString>(names.begin(), names.end()); }

  GraphResult Build() { return BuildModuleGraph(tree, readers, names, graph); }

  // Returns the module in a slot as its concrete type. EXPECT is used since ASSERT needs a
  // function returning void, so the caller must pass a slot that holds a T; a test first checks
  // the module count or the build result.
  template <class T>
  const T& As(std::size_t slot) const
  {
    const T* m = dynamic_cast<const T*>(graph.GetModule(slot));
    EXPECT_NE(m, nullptr) << "slot " << slot;
    return *m;
  }

  MemoryTree tree;
  MemoryStatus status;
  // Built from status, so it has to stay declared after it: members are constructed in declaration
  // order.
  ValueReaders readers{status};
  wxArrayString names;
  ModuleGraph graph;
};

// The same fixture with comma-decimal defaults and a German numeric locale. It replaces Graph's
// SetUp instead of calling it, so the tree is filled once, with comma texts.
class CommaGraph : public Graph
{
protected:
  void SetUp() override
  {
    FillDefaultProject(tree, true);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 locale missing";
  }
  // The locale is process-wide; left at German it would change how numbers are read and written in
  // the tests that run afterwards.
  void TearDown() override { std::setlocale(LC_NUMERIC, "C"); }
};

// Checks the six values of the default project's Perlin. dynamic_cast passes null through, so a
// missing target fails here like a wrong type. ASSERT leaves this helper alone, not the test that
// called it.
void ExpectDefaultPerlin(const Module* m)
{
  const Perlin* p = dynamic_cast<const Perlin*>(m);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetFrequency(), 1.0);
  EXPECT_EQ(p->GetLacunarity(), 2.0);
  EXPECT_EQ(p->GetOctaveCount(), 6);
  EXPECT_EQ(p->GetPersistence(), 0.5);
  EXPECT_EQ(p->GetNoiseQuality(), noise::QUALITY_BEST);
  EXPECT_EQ(p->GetSeed(), 0);
}

// A plain C string, so whatever it is added to must already be a wxString; that is why the
// expected messages below are wrapped before the plus sign.
const char* const kRenderStopped = ". Render stopped.";

} // namespace

TEST_F(Graph, DefaultProjectBuildsOnePerlin)
{
  // A leftover name from an earlier render. The build has to clear the array first, or the list
  // would read stale, Perlin instead of just Perlin.
  names.Add("stale");
  EXPECT_EQ(Build(), GraphResult::Built);
  ASSERT_EQ(graph.GetModuleCount(), 1u);
  ExpectDefaultPerlin(graph.GetTarget());
  EXPECT_EQ(graph.GetTarget(), graph.GetModule(0));
  EXPECT_EQ(Names(), std::vector<wxString>{"Perlin"});
  EXPECT_TRUE(status.GetHistory().empty());
}

TEST_F(CommaGraph, CommaDefaultsBuildTheSameUnderADecimalCommaLocale)
{
  // The decimal-comma build writes its Curve and Terrace defaults with ";".
  AddModule("Curve", {"SourceModule=0 Perlin", "ControlPoints=-1,0;-1,0;-0,5;-0,5;0,5;0,5;1,0;1,0"});
  AddModule("Terrace", {"SourceModule=1 Curve", "ControlPoints=-1,0;1,0", "InvertTerraces=true"});
  EXPECT_EQ(Build(), GraphResult::Built) << status.GetStatusText();
  ASSERT_EQ(graph.GetModuleCount(), 3u);
  ExpectDefaultPerlin(graph.GetModule(0));
  // Semicolons separate the values here and commas are decimal signs: eight numbers make four
  // input and output pairs. The Terrace takes its two numbers singly, as two points.
  EXPECT_EQ(As<Curve>(1).GetControlPointCount(), 4);
  EXPECT_EQ(As<Terrace>(2).GetControlPointCount(), 2);
}

TEST_F(Graph, EmptyModulesSectionEndsQuietly)
{
  // Removes the default Perlin, the section's one child. An empty section is a result of its own,
  // not a failure, so no status line is written.
  tree.Delete(tree.GetFirstChild(Modules()));
  EXPECT_EQ(Build(), GraphResult::Empty);
  EXPECT_EQ(graph.GetModuleCount(), 0u);
  EXPECT_TRUE(status.GetHistory().empty());

  // Goes further: a root with no sections at all must also count as empty.
  tree.DeleteAllItems();
  tree.AddRoot("Project Default 512x512");
  EXPECT_EQ(Build(), GraphResult::Empty);
}

TEST_F(Graph, FirstModuleMustBeAGeneratorAndStaysWhenItIsNot)
{
  // The labels fail for different reasons. Abs and Curve need a source, perlin is spelled in the
  // wrong case, and Checkerboard needs no source in libnoise but is still not accepted in first
  // place.
  for (const char* first : {"Abs", "Checkerboard", "perlin", "Curve"}) {
    SCOPED_TRACE(first);
    MemoryStatus st;
    ValueReaders r(st);
    MemoryTree t;
    FillDefaultProject(t, false);
    TreeItem modules = t.GetFirstChild(t.GetRoot());
    // Inserted at position 0, so the valid Perlin moves to second place. Having a generator
    // further down does not help; the first module decides.
    TreeItem bad = t.InsertItem(modules, 0, first);
    t.AppendItem(bad, "SourceModule=0 Perlin");
    EXPECT_EQ(BuildModuleGraph(t, r, names, graph), GraphResult::NotGenerator);
    EXPECT_EQ(st.GetStatusText(), "Error: Please add a generator module first.");
    EXPECT_EQ(graph.GetModuleCount(), 0u);
    EXPECT_EQ(graph.GetFault(), bad);
    // Nothing is deleted: the user puts a generator first.
    ASSERT_EQ(t.GetChildCount(modules), 2u);
    EXPECT_EQ(t.GetLabel(t.GetFirstChild(modules)), first);
    // The recursive count covers two modules, the one line added to the first and Perlin's six
    // parameters, 9 in all, so a removed parameter would show as well.
    EXPECT_EQ(t.GetChildCount(modules, true), 2u + 1u + 6u);
  }
  for (const char* generator : {"Billow", "Const", "Cylinders", "RidgedMulti", "Spheres", "Voronoi"}) {
    MemoryTree t;
    FillDefaultProject(t, false);
    // Relabels the Perlin item but keeps its six parameter lines, which need not suit the new
    // type. For that reason the check below asks just that the result is not NotGenerator.
    t.SetLabel(t.GetFirstChild(t.GetFirstChild(t.GetRoot())), generator);
    MemoryStatus st;
    ValueReaders r(st);
    // Parameters may fail, but the generator check itself passes.
    EXPECT_NE(BuildModuleGraph(t, r, names, graph), GraphResult::NotGenerator) << generator;
  }
}

TEST_F(Graph, BuildingStopsAtTheSelectedModule)
{
  // Fills slot 1; the Abs below it gets slot 2 and reads slot 1. Selecting child 1 must therefore
  // build two of the three modules.
  AddModule("ScaleBias", {"SourceModule=0 Perlin", "Bias=0.5", "Scale=2.0"});
  TreeItem abs = AddModule("Abs", {"SourceModule=1 ScaleBias"});
  tree.SelectItem(tree.GetChild(Modules(), 1));

  EXPECT_EQ(Build(), GraphResult::Built);
  ASSERT_EQ(graph.GetModuleCount(), 2u);
  EXPECT_EQ(graph.GetTarget(), graph.GetModule(1));
  const ScaleBias& sb = As<ScaleBias>(1);
  // Compares addresses: the source must be the very module in slot 0, not another Perlin with
  // equal settings.
  EXPECT_EQ(&sb.GetSourceModule(0), graph.GetModule(0));
  EXPECT_EQ(sb.GetBias(), 0.5);
  EXPECT_EQ(sb.GetScale(), 2.0);
  EXPECT_EQ(Names(), (std::vector<wxString>{"Perlin", "ScaleBias"}));

  // Modules below the selection are not read: a broken Abs goes unnoticed.
  tree.SetLabel(tree.GetFirstChild(abs), "SourceModule=9 Nothing");
  EXPECT_EQ(Build(), GraphResult::Built);
  EXPECT_EQ(graph.GetModuleCount(), 2u);
  EXPECT_TRUE(status.GetHistory().empty());

  // A parameter item selected: the module that holds it is the target.
  tree.SetLabel(tree.GetFirstChild(abs), "SourceModule=1 ScaleBias");
  // Selects the third parameter line of Perlin. The build climbs to the parent module and stops
  // there, so one module is built.
  tree.SelectItem(tree.GetChild(tree.GetFirstChild(Modules()), 2));
  EXPECT_EQ(Build(), GraphResult::Built);
  ASSERT_EQ(graph.GetModuleCount(), 1u);
  ExpectDefaultPerlin(graph.GetTarget());
  tree.SelectItem(tree.GetChild(tree.GetChild(Modules(), 1), 1));
  EXPECT_EQ(Build(), GraphResult::Built);
  ASSERT_EQ(graph.GetModuleCount(), 2u);
  EXPECT_EQ(graph.GetTarget(), graph.GetModule(1));
  // The line selected names module 1 as its source, yet the target is the Abs that owns the line,
  // in slot 2.
  tree.SelectItem(tree.GetFirstChild(abs));
  EXPECT_EQ(Build(), GraphResult::Built);
  ASSERT_EQ(graph.GetModuleCount(), 3u);
  EXPECT_EQ(graph.GetTarget(), graph.GetModule(2));
  EXPECT_EQ(&As<Abs>(2).GetSourceModule(0), graph.GetModule(1));

  // A section, a surface parameter or the root: every module, the last is the target.
  for (TreeItem other : {tree.GetRoot(), Modules(), tree.GetChild(tree.GetRoot(), 1),
                         tree.GetFirstChild(tree.GetChild(tree.GetChild(tree.GetRoot(), 1), 6))}) {
    // None of these items belongs to a module, so there is no place to stop and the build runs to
    // the end of the section.
    tree.SelectItem(other);
    EXPECT_EQ(Build(), GraphResult::Built);
    EXPECT_EQ(graph.GetModuleCount(), 3u) << tree.GetLabel(other);
  }
}

TEST_F(Graph, EveryTypeAppliesItsParameters)
{
  // Slots 0 to 3 are sources for the module under test (slot 4).
  struct Case
  {
    const char* label;
    std::initializer_list<const char*> params;
    // Gets the graph along with the module, since source links can be checked just by comparing
    // addresses with the graph's slots.
    std::function<void(const Module&, const ModuleGraph&)> check;
  };
  auto src = [](const ModuleGraph& g, std::size_t i) { return g.GetModule(i); };
  const Case cases[] = {
      {"Billow",
       {"Frequency=2.0", "Lacunarity=2.5", "OctaveCount=3", "Persistence=0.25", "Quality=QUALITY_FAST", "Seed=7"},
       [](const Module& m, const ModuleGraph&) {
         // Casting to a reference throws std::bad_cast on a wrong type, so the test fails there
         // and the getters below are not reached.
         const Billow& b = dynamic_cast<const Billow&>(m);
         EXPECT_EQ(b.GetFrequency(), 2.0);
         EXPECT_EQ(b.GetLacunarity(), 2.5);
         EXPECT_EQ(b.GetOctaveCount(), 3);
         EXPECT_EQ(b.GetPersistence(), 0.25);
         EXPECT_EQ(b.GetNoiseQuality(), noise::QUALITY_FAST);
         EXPECT_EQ(b.GetSeed(), 7);
       }},
      {"Checkerboard", {}, [](const Module& m, const ModuleGraph&) {
         EXPECT_NE(dynamic_cast<const Checkerboard*>(&m), nullptr);
       }},
      {"Const", {"ConstValue=0.75"}, [](const Module& m, const ModuleGraph&) {
         EXPECT_EQ(dynamic_cast<const Const&>(m).GetConstValue(), 0.75);
       }},
      {"Cylinders", {"Frequency=3.0"}, [](const Module& m, const ModuleGraph&) {
         EXPECT_EQ(dynamic_cast<const Cylinders&>(m).GetFrequency(), 3.0);
       }},
      {"Perlin",
       {"Frequency=1.5", "Lacunarity=3.0", "OctaveCount=30", "Persistence=0.75", "Quality=QUALITY_STD",
        "Seed=2147483647"},
       [](const Module& m, const ModuleGraph&) {
         // Thirty octaves is libnoise's upper limit and the seed is the largest 32-bit int; both
         // must arrive unchanged. Forty octaves is refused in the reader failure test.
         const Perlin& p = dynamic_cast<const Perlin&>(m);
         EXPECT_EQ(p.GetFrequency(), 1.5);
         EXPECT_EQ(p.GetLacunarity(), 3.0);
         EXPECT_EQ(p.GetOctaveCount(), 30);
         EXPECT_EQ(p.GetPersistence(), 0.75);
         EXPECT_EQ(p.GetNoiseQuality(), noise::QUALITY_STD);
         EXPECT_EQ(p.GetSeed(), 2147483647);
       }},
      {"RidgedMulti", {"Frequency=0.5", "Lacunarity=2.25", "OctaveCount=4", "Quality=QUALITY_FAST", "Seed=9"},
       [](const Module& m, const ModuleGraph&) {
         const RidgedMulti& r = dynamic_cast<const RidgedMulti&>(m);
         EXPECT_EQ(r.GetFrequency(), 0.5);
         EXPECT_EQ(r.GetLacunarity(), 2.25);
         EXPECT_EQ(r.GetOctaveCount(), 4);
         EXPECT_EQ(r.GetNoiseQuality(), noise::QUALITY_FAST);
         EXPECT_EQ(r.GetSeed(), 9);
       }},
      {"Spheres", {"Frequency=4.0"}, [](const Module& m, const ModuleGraph&) {
         EXPECT_EQ(dynamic_cast<const Spheres&>(m).GetFrequency(), 4.0);
       }},
      {"Voronoi", {"EnableDistance=false", "Displacement=2.0", "Frequency=4.0", "Seed=5"},
       [](const Module& m, const ModuleGraph&) {
         const Voronoi& v = dynamic_cast<const Voronoi&>(m);
         EXPECT_FALSE(v.IsDistanceEnabled());
         EXPECT_EQ(v.GetDisplacement(), 2.0);
         EXPECT_EQ(v.GetFrequency(), 4.0);
         EXPECT_EQ(v.GetSeed(), 5);
       }},
      {"Displace", {"SourceModule=3 Spheres", "SourceModule=2 Cylinders", "SourceModule=1 Const", "SourceModule=0 Perlin"},
       [src](const Module& m, const ModuleGraph& g) {
         // The sources are listed as 3, 2, 1, 0, so a link that went to its place by slot number
         // instead of line order would show. The first line is the source, the next three displace
         // X, Y and Z.
         const Displace& d = dynamic_cast<const Displace&>(m);
         EXPECT_EQ(&d.GetSourceModule(0), src(g, 3));
         EXPECT_EQ(&d.GetXDisplaceModule(), src(g, 2));
         EXPECT_EQ(&d.GetYDisplaceModule(), src(g, 1));
         EXPECT_EQ(&d.GetZDisplaceModule(), src(g, 0));
       }},
      {"RotatePoint", {"SourceModule=1 Const", "RotateX=10.0", "RotateY=20.0", "RotateZ=30.0"},
       [src](const Module& m, const ModuleGraph& g) {
         const RotatePoint& r = dynamic_cast<const RotatePoint&>(m);
         EXPECT_EQ(&r.GetSourceModule(0), src(g, 1));
         EXPECT_EQ(r.GetXAngle(), 10.0);
         EXPECT_EQ(r.GetYAngle(), 20.0);
         EXPECT_EQ(r.GetZAngle(), 30.0);
       }},
      {"ScalePoint", {"SourceModule=2 Cylinders", "ScaleX=1.5", "ScaleY=2.5", "ScaleZ=3.5"},
       [src](const Module& m, const ModuleGraph& g) {
         const ScalePoint& s = dynamic_cast<const ScalePoint&>(m);
         EXPECT_EQ(&s.GetSourceModule(0), src(g, 2));
         EXPECT_EQ(s.GetXScale(), 1.5);
         EXPECT_EQ(s.GetYScale(), 2.5);
         EXPECT_EQ(s.GetZScale(), 3.5);
       }},
      {"TranslatePoint", {"SourceModule=0 Perlin", "TranslateX=-1.0", "TranslateY=-2.0", "TranslateZ=-3.0"},
       [src](const Module& m, const ModuleGraph& g) {
         const TranslatePoint& t = dynamic_cast<const TranslatePoint&>(m);
         EXPECT_EQ(&t.GetSourceModule(0), src(g, 0));
         EXPECT_EQ(t.GetXTranslation(), -1.0);
         EXPECT_EQ(t.GetYTranslation(), -2.0);
         EXPECT_EQ(t.GetZTranslation(), -3.0);
       }},
      {"Turbulence", {"SourceModule=0 Perlin", "Frequency=2.0", "Power=0.5", "Roughness=4", "Seed=11"},
       [src](const Module& m, const ModuleGraph& g) {
         const Turbulence& t = dynamic_cast<const Turbulence&>(m);
         EXPECT_EQ(&t.GetSourceModule(0), src(g, 0));
         EXPECT_EQ(t.GetFrequency(), 2.0);
         EXPECT_EQ(t.GetPower(), 0.5);
         EXPECT_EQ(t.GetRoughnessCount(), 4);
         EXPECT_EQ(t.GetSeed(), 11);
       }},
      {"Abs", {"SourceModule=1 Const"}, [src](const Module& m, const ModuleGraph& g) {
         EXPECT_EQ(&dynamic_cast<const Abs&>(m).GetSourceModule(0), src(g, 1));
       }},
      {"Clamp", {"SourceModule=0 Perlin", "LowerBound=-0.5", "UpperBound=0.25"},
       [src](const Module& m, const ModuleGraph& g) {
         const Clamp& c = dynamic_cast<const Clamp&>(m);
         EXPECT_EQ(&c.GetSourceModule(0), src(g, 0));
         EXPECT_EQ(c.GetLowerBound(), -0.5);
         EXPECT_EQ(c.GetUpperBound(), 0.25);
       }},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=1.0,0.5,-1.0,-1.0,-0.5,-0.25,0.5,0.0"},
       [src](const Module& m, const ModuleGraph& g) {
         // The points are written with inputs 1, -1, -0.5, 0.5 and come back as -1, -0.5, 0.5, 1.
         // Index 1 is thus the pair (-0.5, -0.25), and the pair written first ends up at index 3.
         const Curve& c = dynamic_cast<const Curve&>(m);
         EXPECT_EQ(&c.GetSourceModule(0), src(g, 0));
         ASSERT_EQ(c.GetControlPointCount(), 4);
         // Pairs are (input, output) in list order; libnoise sorts by input.
         EXPECT_EQ(c.GetControlPointArray()[0].inputValue, -1.0);
         EXPECT_EQ(c.GetControlPointArray()[1].outputValue, -0.25);
         EXPECT_EQ(c.GetControlPointArray()[3].inputValue, 1.0);
         EXPECT_EQ(c.GetControlPointArray()[3].outputValue, 0.5);
       }},
      {"Exponent", {"SourceModule=0 Perlin", "Exponent=3.0"}, [](const Module& m, const ModuleGraph&) {
         EXPECT_EQ(dynamic_cast<const Exponent&>(m).GetExponent(), 3.0);
       }},
      {"Invert", {"SourceModule=3 Spheres"}, [src](const Module& m, const ModuleGraph& g) {
         EXPECT_EQ(&dynamic_cast<const Invert&>(m).GetSourceModule(0), src(g, 3));
       }},
      {"ScaleBias", {"SourceModule=0 Perlin", "Bias=-0.5", "Scale=0.125"}, [](const Module& m, const ModuleGraph&) {
         const ScaleBias& s = dynamic_cast<const ScaleBias&>(m);
         EXPECT_EQ(s.GetBias(), -0.5);
         EXPECT_EQ(s.GetScale(), 0.125);
       }},
      {"Terrace", {"SourceModule=0 Perlin", "ControlPoints=0.5,-1.0,1.0", "InvertTerraces=false"},
       [](const Module& m, const ModuleGraph&) {
         // Written as 0.5, -1, 1 and held sorted, so the middle point is 0.5. InvertTerraces is
         // given as false to show that the value is read, not merely the line's presence.
         const Terrace& t = dynamic_cast<const Terrace&>(m);
         ASSERT_EQ(t.GetControlPointCount(), 3);
         EXPECT_EQ(t.GetControlPointArray()[1], 0.5);
         EXPECT_FALSE(t.IsTerracesInverted());
       }},
      {"Add", {"SourceModule=2 Cylinders", "SourceModule=0 Perlin"}, [src](const Module& m, const ModuleGraph& g) {
         EXPECT_EQ(&dynamic_cast<const Add&>(m).GetSourceModule(0), src(g, 2));
         EXPECT_EQ(&m.GetSourceModule(1), src(g, 0));
       }},
      {"Max", {"SourceModule=1 Const", "SourceModule=2 Cylinders"}, [src](const Module& m, const ModuleGraph& g) {
         EXPECT_EQ(&dynamic_cast<const Max&>(m).GetSourceModule(0), src(g, 1));
         EXPECT_EQ(&m.GetSourceModule(1), src(g, 2));
       }},
      {"Min", {"SourceModule=1 Const", "SourceModule=2 Cylinders"}, [src](const Module& m, const ModuleGraph& g) {
         EXPECT_EQ(&dynamic_cast<const Min&>(m).GetSourceModule(0), src(g, 1));
         EXPECT_EQ(&m.GetSourceModule(1), src(g, 2));
       }},
      {"Multiply", {"SourceModule=1 Const", "SourceModule=2 Cylinders"}, [src](const Module& m, const ModuleGraph& g) {
         EXPECT_EQ(&dynamic_cast<const Multiply&>(m).GetSourceModule(0), src(g, 1));
         EXPECT_EQ(&m.GetSourceModule(1), src(g, 2));
       }},
      {"Power", {"SourceModule=3 Spheres", "SourceModule=1 Const"}, [src](const Module& m, const ModuleGraph& g) {
         EXPECT_EQ(&dynamic_cast<const Power&>(m).GetSourceModule(0), src(g, 3));
         EXPECT_EQ(&m.GetSourceModule(1), src(g, 1));
       }},
      {"Blend", {"SourceModule=0 Perlin", "SourceModule=1 Const", "SourceModule=3 Spheres"},
       [src](const Module& m, const ModuleGraph& g) {
         // The third source line is the control module; the first two are the modules that are
         // blended.
         const Blend& b = dynamic_cast<const Blend&>(m);
         EXPECT_EQ(&b.GetSourceModule(0), src(g, 0));
         EXPECT_EQ(&b.GetSourceModule(1), src(g, 1));
         EXPECT_EQ(&b.GetControlModule(), src(g, 3));
       }},
      {"Select",
       {"SourceModule=0 Perlin", "SourceModule=1 Const", "SourceModule=2 Cylinders", "EdgeFalloff=0.5",
        "LowerBound=-0.25", "UpperBound=0.25"},
       [src](const Module& m, const ModuleGraph& g) {
         // Lines go by place: two inputs, the control, then the falloff ahead of the bounds. The
         // bounds -0.25 and 0.25 are 0.5 apart, so the falloff of 0.5 is cut to 0.25.
         const Select& s = dynamic_cast<const Select&>(m);
         EXPECT_EQ(&s.GetSourceModule(0), src(g, 0));
         EXPECT_EQ(&s.GetSourceModule(1), src(g, 1));
         EXPECT_EQ(&s.GetControlModule(), src(g, 2));
         EXPECT_EQ(s.GetLowerBound(), -0.25);
         EXPECT_EQ(s.GetUpperBound(), 0.25);
         EXPECT_EQ(s.GetEdgeFalloff(), 0.25); // limited to half the range
       }},
      {"Cache", {"SourceModule=2 Cylinders"}, [src](const Module& m, const ModuleGraph& g) {
         EXPECT_EQ(&dynamic_cast<const Cache&>(m).GetSourceModule(0), src(g, 2));
       }},
  };
  // A row dropped by mistake fails here instead of quietly leaving a module type untested.
  ASSERT_EQ(std::size(cases), 28u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryTree t;
    FillDefaultProject(t, false);
    TreeItem modules = t.GetFirstChild(t.GetRoot());
    // Adds slots 1 to 3 after the default Perlin in slot 0. Four different types are used so that
    // a link to the wrong slot cannot pass unnoticed.
    for (auto [label, param] : {std::pair{"Const", "ConstValue=0.25"}, std::pair{"Cylinders", "Frequency=1.0"},
                                std::pair{"Spheres", "Frequency=1.0"}}) {
      t.AppendItem(t.AppendItem(modules, label), param);
    }
    TreeItem item = t.AppendItem(modules, c.label);
    for (const char* p : c.params) {
      t.AppendItem(item, p);
    }
    // Children beyond those the type reads are ignored.
    t.AppendItem(item, "Extra=not a number");
    t.SelectItem(item);
    MemoryStatus st;
    ValueReaders r(st);
    ASSERT_EQ(BuildModuleGraph(t, r, names, graph), GraphResult::Built) << st.GetStatusText();
    EXPECT_TRUE(st.GetHistory().empty());
    ASSERT_EQ(graph.GetModuleCount(), 5u);
    ASSERT_EQ(graph.GetTarget(), graph.GetModule(4));
    // Runs after the assertions on count and target, because the row's function takes the target
    // by reference and it must not be null.
    c.check(*graph.GetTarget(), graph);
    // Every source a type needs is connected: libnoise would abort otherwise.
    graph.GetTarget()->GetValue(0.25, 0.5, 0.75);
  }
}

TEST_F(Graph, MissingChildrenReadAsEmptyLabels)
{
  // A missing sixth child (Seed) reads as seed 0.
  TreeItem perlin = tree.GetFirstChild(Modules());
  // Gives the first Perlin a seed other than 0. A second Perlin that picked up its neighbour's
  // seed would then come out as 3, not 0.
  tree.SetLabel(tree.GetChild(perlin, 5), "Seed=3");
  TreeItem second = AddModule("Perlin", {"Frequency=1.0", "Lacunarity=2.0", "OctaveCount=6", "Persistence=0.5",
                                         "Quality=QUALITY_BEST"});
  EXPECT_EQ(Build(), GraphResult::Built);
  ASSERT_EQ(graph.GetModuleCount(), 2u);
  EXPECT_EQ(As<Perlin>(1).GetSeed(), 0);

  // A missing fifth (Quality) fails on the empty value; the module is at
  // fault, having no such item.
  tree.Delete(tree.GetChild(second, 4));
  EXPECT_EQ(Build(), GraphResult::ModuleFailed);
  EXPECT_EQ(status.GetStatusText(),
            wxString("Error: Bad module parameter. Failed to parse quality from \"\"") + kRenderStopped);
  EXPECT_EQ(ModuleLabels(), (std::vector<wxString>{"Perlin", "Perlin"}));
  EXPECT_EQ(graph.GetFault(), second);
}

TEST_F(Graph, AReaderFailureEndsTheBuildAndNamesTheItemAtFault)
{
  // Rows cover out-of-range counts, unreadable texts, bad source links and short point lists. Two
  // source rows differ: "0 Billow" names an existing slot with the wrong type, while "1 Abs"
  // points at the module itself, which is not built yet when its line is read.
  struct Case
  {
    const char* label;
    std::initializer_list<const char*> params;
    wxString line;
    int fault; // the parameter item at fault, -1 for the module item
  } cases[] = {
      {"Perlin", {"Frequency=1.0", "Lacunarity=2.0", "OctaveCount=40", "Persistence=0.5", "Quality=QUALITY_BEST", "Seed=0"},
       wxString("Error: Bad module parameter. Value parsed from \"40\" is out of bounds") + kRenderStopped, 2},
      {"Turbulence", {"SourceModule=0 Perlin", "Frequency=1.0", "Power=1.0", "Roughness=0", "Seed=0"},
       wxString("Error: Bad module parameter. Value parsed from \"0\" is out of bounds") + kRenderStopped, 3},
      {"Const", {"ConstValue=1.0.0"},
       wxString("Error: Bad module parameter. Failed to parse double value from \"1.0.0\"") + kRenderStopped, 0},
      {"Perlin", {"Frequency=abc", "Lacunarity=2.0", "OctaveCount=6", "Persistence=0.5", "Quality=QUALITY_BEST", "Seed=0"},
       wxString("Error: Bad module parameter. Failed to parse double value from \"abc\"") + kRenderStopped, 0},
      {"Voronoi", {"EnableDistance=TRUE", "Displacement=1.0", "Frequency=1.0", "Seed=0"},
       wxString("Error: Bad module parameter. Failed to parse boolean value from \"TRUE\"") + kRenderStopped, 0},
      {"RidgedMulti", {"Frequency=1.0", "Lacunarity=2.0", "OctaveCount=6", "Quality=BEST", "Seed=0"},
       wxString("Error: Bad module parameter. Failed to parse quality from \"BEST\"") + kRenderStopped, 3},
      {"Abs", {"SourceModule=0 Billow"},
       wxString("Error: Bad source module setting. Could not locate correct source module for \"0 Billow\"") +
           kRenderStopped,
       -1},
      {"Abs", {"SourceModule=1 Abs"},
       wxString("Error: Bad module parameter. Failed to parse source module from \"1 Abs\"") + kRenderStopped, -1},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=-1.0,1.0"},
       "Error: Bad module parameter. The control point array requires 4 values. Render stopped.", 1},
      {"Terrace", {"SourceModule=0 Perlin", "ControlPoints=1.0", "InvertTerraces=true"},
       "Error: Bad module parameter. The control point array requires 2 values. Render stopped.", 1},
      // The module is read to its end; the last failure's line stays, and
      // its item: here the missing Scale, so the module item.
      {"ScaleBias", {"SourceModule=7 X", "Bias=a"},
       wxString("Error: Bad module parameter. Failed to parse double value from \"\"") + kRenderStopped, -1},
      {"ScaleBias", {"SourceModule=7 X", "Bias=a", "Scale=1.0"},
       wxString("Error: Bad module parameter. Failed to parse double value from \"a\"") + kRenderStopped, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryTree t;
    FillDefaultProject(t, false);
    TreeItem modules = t.GetFirstChild(t.GetRoot());
    TreeItem item = t.AppendItem(modules, c.label);
    for (const char* p : c.params) {
      t.AppendItem(item, p);
    }
    // A valid module after the broken one. It must not be built, and it must still be in the tree
    // afterwards, which makes three children in the section.
    t.AppendItem(t.AppendItem(modules, "Abs"), "SourceModule=0 Perlin");
    MemoryStatus st;
    ValueReaders r(st);
    EXPECT_EQ(BuildModuleGraph(t, r, names, graph), GraphResult::ModuleFailed);
    EXPECT_EQ(st.GetStatusText(), c.line);
    EXPECT_EQ(graph.GetModuleCount(), 0u);
    // An index picks the offending parameter line. For -1 the module item itself is expected, as
    // for a bad source link or a parameter line that is absent.
    EXPECT_EQ(graph.GetFault(), c.fault < 0 ? item : t.GetChild(item, static_cast<std::size_t>(c.fault)));
    // Nothing is deleted, nothing changes.
    ASSERT_EQ(t.GetChildCount(modules), 3u);
    EXPECT_EQ(t.GetLabel(t.GetChild(modules, 0)), "Perlin");
    EXPECT_EQ(t.GetLabel(t.GetChild(modules, 1)), c.label);
    EXPECT_EQ(t.GetLabel(t.GetChild(modules, 2)), "Abs");
    ASSERT_EQ(t.GetChildCount(item), c.params.size());
    std::size_t n = 0;
    // Compares the texts as well as their number, so a build that rewrote a bad value to a default
    // would be caught.
    for (const char* p : c.params) {
      EXPECT_EQ(t.GetLabel(t.GetChild(item, n++)), wxString(p));
    }
  }
}

TEST_F(Graph, LibraryLimitsFailTheModuleInsteadOfAborting)
{
  // The message quotes the bounds as the project wrote them, so 1.0 stays "1.0" and is not printed
  // back as 1. Equal bounds are refused too, and a NaN is below nothing, so it falls under the
  // same message.
  const wxString bounds = "Error: Bad module parameter. Lower bound \"%s\" is not below upper bound \"%s\". Render stopped.";
  const wxString fewPoints =
      "Error: Bad module parameter. The curve requires at least 4 control points (8 values). Render stopped.";
  const wxString odd =
      "Error: Bad module parameter. The control point array requires an even number of values. Render stopped.";
  // Concerns inputs alone; two points may share an output. Infinity equals itself, so two points
  // at inf count as repeated.
  const wxString curveRepeat =
      "Error: Bad module parameter. The control point input values must differ. Render stopped.";
  // NaN does not compare equal even to itself, so a search for repeats would miss it. It needs a
  // check and a message of its own.
  const wxString curveNaN =
      "Error: Bad module parameter. A control point input value is not a number. Render stopped.";
  const wxString terraceRepeat = "Error: Bad module parameter. The control point values must differ. Render stopped.";
  const wxString terraceNaN = "Error: Bad module parameter. A control point value is not a number. Render stopped.";
  // One point over the most libnoise is given.
  auto pointList = [](int values) {
    // Writes 0, 1, 2 and so on after the parameter name; three values give ControlPoints=0,1,2. As
    // the numbers all differ, a long list can fail on its length but not on repeats.
    std::string list = "ControlPoints=";
    for (int i = 0; i < values; ++i) {
      list += (i > 0 ? "," : "") + std::to_string(i);
    }
    return list;
  };
  // Two values make a curve point, so this is 2050 values for 1025 points when the limit is 1024.
  // Adding 2 keeps the count even, and the odd-count message cannot get in first.
  const std::string longCurve = pointList(2 * kMaxControlPoints + 2);
  // A terrace point is a single value, so one more than the limit is enough. Both strings must
  // outlive the table, whose rows hold pointers into them.
  const std::string longTerrace = pointList(kMaxControlPoints + 1);
  const wxString curveLong =
      "Error: Bad module parameter. The curve takes at most 1024 control points (2048 values). Render stopped.";
  const wxString terraceLong =
      "Error: Bad module parameter. The terrace takes at most 1024 control points. Render stopped.";
  struct Case
  {
    const char* label;
    // Holds bare pointers, not copies. Literals live for the whole program, but the two generated
    // lists have to stay in scope until the loop is done.
    std::initializer_list<const char*> params;
    wxString line;
  } cases[] = {
      {"Clamp", {"SourceModule=0 Perlin", "LowerBound=0.5", "UpperBound=0.5"}, wxString::Format(bounds, "0.5", "0.5")},
      {"Clamp", {"SourceModule=0 Perlin", "LowerBound=1.0", "UpperBound=-1.0"}, wxString::Format(bounds, "1.0", "-1.0")},
      {"Clamp", {"SourceModule=0 Perlin", "LowerBound=nan", "UpperBound=1.0"}, wxString::Format(bounds, "nan", "1.0")},
      {"Clamp", {"SourceModule=0 Perlin", "LowerBound=-1.0", "UpperBound=nan"}, wxString::Format(bounds, "-1.0", "nan")},
      {"Select",
       {"SourceModule=0 Perlin", "SourceModule=0 Perlin", "SourceModule=0 Perlin", "EdgeFalloff=0.0", "LowerBound=2",
        "UpperBound=1"},
       wxString::Format(bounds, "2", "1")},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=-1.0,-1.0,1.0,1.0"}, fewPoints},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=-1,-1,0,0,1,1"}, fewPoints},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=-1,-1,0,0,1,1,2"}, odd},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=-1,-1,0,0,1,1,2,2,3"}, odd},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=-1,-1,0,0,0,1,1,1"}, curveRepeat},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=inf,0,-1,-1,0,0,inf,1"}, curveRepeat},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=-1,-1,nan,0,0.5,0.5,1,1"}, curveNaN},
      {"Terrace", {"SourceModule=0 Perlin", "ControlPoints=-1.0,0.0,-1.0", "InvertTerraces=true"}, terraceRepeat},
      {"Terrace", {"SourceModule=0 Perlin", "ControlPoints=nan,0.0", "InvertTerraces=true"}, terraceNaN},
      {"Curve", {"SourceModule=0 Perlin", longCurve.c_str()}, curveLong},
      {"Terrace", {"SourceModule=0 Perlin", longTerrace.c_str(), "InvertTerraces=true"}, terraceLong},
  };
  for (const Case& c : cases) {
    // Adds the last parameter to the trace because many rows share the label Curve; the label
    // alone would not tell which row failed.
    SCOPED_TRACE(c.label + std::string(" ") + c.params.begin()[c.params.size() - 1]);
    MemoryTree t;
    FillDefaultProject(t, false);
    TreeItem modules = t.GetFirstChild(t.GetRoot());
    TreeItem item = t.AppendItem(modules, c.label);
    for (const char* p : c.params) {
      t.AppendItem(item, p);
    }
    MemoryStatus st;
    ValueReaders r(st);
    EXPECT_EQ(BuildModuleGraph(t, r, names, graph), GraphResult::ModuleFailed);
    EXPECT_EQ(st.GetStatusText(), c.line);
    EXPECT_EQ(graph.GetModuleCount(), 0u);
    EXPECT_EQ(t.GetChildCount(modules), 2u);
    // Bounds out of order are the module's fault, bad points their item's.
    EXPECT_EQ(graph.GetFault(), wxString(c.label) == "Clamp" || wxString(c.label) == "Select" ? item
                                                                                            : t.GetChild(item, 1));
  }

  // Just inside the limits the modules build and can be evaluated.
  AddModule("Clamp", {"SourceModule=0 Perlin", "LowerBound=-inf", "UpperBound=inf"});
  // The bounds lie a hair apart but in order, which is enough. The huge falloff is accepted
  // because it is limited to half the range and is not treated as an error.
  AddModule("Select", {"SourceModule=0 Perlin", "SourceModule=1 Clamp", "SourceModule=0 Perlin", "EdgeFalloff=1e300",
                       "LowerBound=0", "UpperBound=1e-300"});
  // Inputs come in falling order, which is fine as long as they differ. The NaN is an output
  // value, and the ban on NaN applies to inputs.
  AddModule("Curve", {"SourceModule=2 Select", "ControlPoints=3,0,2,0,1,0,0,nan"});
  // Two infinities of opposite sign are different values, so they pass as two points. The spelling
  // False is read here, whereas TRUE is refused in the reader failure test.
  AddModule("Terrace", {"SourceModule=3 Curve", "ControlPoints=-inf,inf", "InvertTerraces=False"});
  // Exactly 2048 values, so 1024 points: the largest curve that is accepted. The terrace list
  // below holds 1024 values for the same number of points.
  const std::string fullCurve = pointList(2 * kMaxControlPoints);
  const std::string fullTerrace = pointList(kMaxControlPoints);
  AddModule("Curve", {"SourceModule=4 Terrace", fullCurve.c_str()});
  AddModule("Terrace", {"SourceModule=5 Curve", fullTerrace.c_str(), "InvertTerraces=true"});
  ASSERT_EQ(Build(), GraphResult::Built) << status.GetStatusText();
  ASSERT_EQ(graph.GetModuleCount(), 7u);
  EXPECT_EQ(As<Curve>(5).GetControlPointCount(), kMaxControlPoints);
  EXPECT_EQ(As<Terrace>(6).GetControlPointCount(), kMaxControlPoints);
  // The last terrace draws on the chain of modules before it, so one evaluation passes through the
  // limit cases as well.
  graph.GetTarget()->GetValue(0.1, 0.2, 0.3);
}

TEST(GraphLines, EveryLineGoesOutInItsPiecesAndTheWindowShowsItUnchanged)
{
  // The sinks tell a line that stops the render from one it goes on past
  // by its ending, never by its text: each line must come as message and
  // ending, and a noting sink must show it as it is.
  const struct
  {
    const char* label;
    std::initializer_list<const char*> params;
    // True puts the module ahead of the default Perlin, which brings up the missing generator
    // message. That is the row with a Bare ending; the others stop the render.
    bool first;
    StatusLine::End end;
  } cases[] = {
      {"Abs", {"SourceModule=0 Perlin"}, true, StatusLine::Bare},
      {"Clamp", {"SourceModule=0 Perlin", "LowerBound=1.0", "UpperBound=-1.0"}, false, StatusLine::RenderStopped},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=-1,-1,0,0,1,1"}, false, StatusLine::RenderStopped},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=-1,-1,0,0,1,1,2"}, false, StatusLine::RenderStopped},
      {"Curve", {"SourceModule=0 Perlin", "ControlPoints=-1,-1,nan,0,0.5,0.5,1,1"}, false,
       StatusLine::RenderStopped},
      {"Terrace", {"SourceModule=0 Perlin", "ControlPoints=-1.0,0.0,-1.0", "InvertTerraces=true"}, false,
       StatusLine::RenderStopped},
      {"Perlin",
       {"Frequency=abc", "Lacunarity=2.0", "OctaveCount=6", "Persistence=0.5", "Quality=QUALITY_BEST", "Seed=0"},
       false,
       StatusLine::RenderStopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label + std::string(" ") + c.params.begin()[c.params.size() - 1]);
    MemoryTree t;
    FillDefaultProject(t, false);
    const TreeItem modules = t.GetFirstChild(t.GetRoot());
    // Appended modules land after Perlin, so their source line "0 Perlin" is valid and the fault
    // lies in the parameter under test.
    const TreeItem item = c.first ? t.InsertItem(modules, 0, c.label) : t.AppendItem(modules, c.label);
    for (const char* p : c.params) {
      t.AppendItem(item, p);
    }
    MemoryStatus pieces;
    ValueReaders reading(pieces);
    wxArrayString names;
    ModuleGraph graph;
    EXPECT_NE(BuildModuleGraph(t, reading, names, graph), GraphResult::Built);
    // Stays valid for the checks below because the second build reports to a different status
    // object.
    const StatusLine& line = pieces.GetStatusLine();
    EXPECT_EQ(line.end, c.end);
    EXPECT_FALSE(line.message.empty());
    // The error prefix is not part of the message; a sink that wants the full line gets it from
    // Text().
    EXPECT_FALSE(line.message.StartsWith("Error"));
    // One entry, equal to the assembled line, shows that the failure was reported once and that
    // text and pieces agree.
    EXPECT_EQ(pieces.GetHistory(), std::vector<wxString>{line.Text()});

    MemoryStatus window;
    wxString notes;
    // Stands between the readers and the window and passes lines on. The same tree can be built
    // again because the failed build did not change it, so both runs meet the same fault.
    NotingStatus noting(window, notes);
    ValueReaders windowReading(noting);
    BuildModuleGraph(t, windowReading, names, graph);
    EXPECT_EQ(window.GetStatusText(), line.Text());
  }
}

TEST_F(Graph, AnUnknownLabelKeepsSourceIndicesAligned)
{
  // Has a bad number on purpose: if an unknown module's parameters were read, this build would
  // fail.
  AddModule("perlin", {"Frequency=x"}); // wrong case: builds nothing, reads nothing
  AddModule("Const", {"ConstValue=0.5"});
  // Index 2 counts the unknown module in slot 1. Were that module skipped without leaving a slot,
  // Const would be 1 and this link would break.
  AddModule("Abs", {"SourceModule=2 Const"});
  EXPECT_EQ(Build(), GraphResult::Built) << status.GetStatusText();
  EXPECT_TRUE(status.GetHistory().empty());
  EXPECT_EQ(Names(), (std::vector<wxString>{"Perlin", "perlin", "Const", "Abs"}));
  ASSERT_EQ(graph.GetModuleCount(), 4u);
  // The unknown module keeps an empty slot, so code that walks the graph by index has to expect
  // null.
  EXPECT_EQ(graph.GetModule(1), nullptr);
  EXPECT_EQ(graph.GetTarget(), graph.GetModule(3));
  EXPECT_EQ(&As<Abs>(3).GetSourceModule(0), graph.GetModule(2));

  // Selecting the unknown module renders the last module actually built.
  tree.SelectItem(tree.GetChild(Modules(), 1));
  EXPECT_EQ(Build(), GraphResult::Built);
  // Two slots, one of them empty, so the target falls back to Perlin in slot 0.
  EXPECT_EQ(graph.GetModuleCount(), 2u);
  EXPECT_EQ(graph.GetTarget(), graph.GetModule(0));

  // A source line naming the unknown module fails like a bad index.
  tree.SelectItem(tree.GetRoot());
  // Number and name both match the item in the tree, but there is no module behind them to
  // connect, so the link is refused.
  tree.SetLabel(tree.GetFirstChild(tree.GetChild(Modules(), 3)), "SourceModule=1 perlin");
  EXPECT_EQ(Build(), GraphResult::ModuleFailed);
  EXPECT_EQ(status.GetStatusText(),
            wxString("Error: Bad module parameter. Failed to parse source module from \"1 perlin\"") + kRenderStopped);
  EXPECT_EQ(ModuleLabels(), (std::vector<wxString>{"Perlin", "perlin", "Const", "Abs"}));
  EXPECT_EQ(graph.GetFault(), tree.GetChild(Modules(), 3));
}

TEST_F(Graph, AnEarlierFailureOutsideTheModulesDoesNotFailThem)
{
  // A size failure in the project label before the build, for example.
  EXPECT_FALSE(readers.ParseProjectLabel("Project Default -1x512"));
  // Makes sure that the readers really have reported an error before the build starts; without
  // that the check below would prove nothing.
  ASSERT_TRUE(status.GetStatusText().StartsWith("Error: "));
  // The same readers are used again. Success is judged by what happens while the modules are read,
  // not by an error noted earlier.
  EXPECT_EQ(Build(), GraphResult::Built);
  EXPECT_EQ(ModuleLabels(), std::vector<wxString>{"Perlin"});
}

TEST(ModuleTypes, TheGraphBuilderSetsEveryParameterOfEveryType)
{
  // Goes through the table of module types, so a type added there without support in the builder
  // fails here under its own name.
  for (std::size_t i = 0; i < ModuleTypeCount(); ++i) {
    EXPECT_TRUE(CanBuild(GetModuleType(i))) << GetModuleType(i).name;
  }
  // Checked by name as well, so it is covered whether or not the indexed table lists it.
  const ModuleType* checkerboard = FindModuleType("Checkerboard");
  ASSERT_NE(checkerboard, nullptr);
  EXPECT_TRUE(CanBuild(*checkerboard));
}

TEST(ModuleTypes, OnlyOfferedGeneratorsMayStartAProject)
{
  // The two ways of asking must agree for each listed type. Since Checkerboard is refused further
  // down, it cannot be listed as a Generator.
  for (std::size_t i = 0; i < ModuleTypeCount(); ++i) {
    const ModuleType& type = GetModuleType(i);
    EXPECT_EQ(IsFirstModuleType(type.name), type.category == ModuleCategory::Generator) << type.name;
  }
  EXPECT_FALSE(IsFirstModuleType("Checkerboard"));
  EXPECT_FALSE(IsFirstModuleType("perlin"));
}

// A source whose module was deleted: the render names the module and the
// source by its part, marks the line, and builds nothing.
TEST_F(Graph, AnUnlinkedSourceNamesItsModuleAndItsSource)
{
  // Each row loses one source at a different place. The message names it by its part: a lone
  // source is Source, the second of two is Source 2, and Select and Displace have names for their
  // special inputs.
  struct Case
  {
    const char* type;
    std::vector<const char*> lines;
    const char* message;
  };
  // The messages start with the module's slot and type. Perlin holds slot 0, so the module under
  // test is number 1.
  const std::vector<Case> cases = {
    {"Turbulence", {"SourceModule=(unlinked)", "Frequency=1.0", "Power=1.0", "Roughness=3", "Seed=0"},
     "Error: Bad source module setting. 1 Turbulence: Source lost its link when the module it read was deleted. "
     "Choose a module for it"},
    {"Select", {"SourceModule=0 Perlin", "SourceModule=0 Perlin", "SourceModule=(unlinked)", "EdgeFalloff=0.0",
                "LowerBound=-1.0", "UpperBound=1.0"},
     "Error: Bad source module setting. 1 Select: Control lost its link when the module it read was deleted. "
     "Choose a module for it"},
    {"Displace", {"SourceModule=0 Perlin", "SourceModule=(unlinked)", "SourceModule=0 Perlin",
                  "SourceModule=0 Perlin"},
     "Error: Bad source module setting. 1 Displace: X Displacement lost its link when the module it read was "
     "deleted. Choose a module for it"},
    {"Add", {"SourceModule=0 Perlin", "SourceModule=(unlinked)"},
     "Error: Bad source module setting. 1 Add: Source 2 lost its link when the module it read was deleted. "
     "Choose a module for it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MemoryTree t;
    FillDefaultProject(t, false);
    TreeItem module = t.AppendItem(t.GetFirstChild(t.GetRoot()), c.type);
    // Remembers the line without a link while the lines are added, because its place differs from
    // row to row and it is the item expected at fault.
    TreeItem unlinked;
    for (const char* line : c.lines) {
      TreeItem item = t.AppendItem(module, line);
      if (wxString(line) == "SourceModule=(unlinked)") {
        unlinked = item;
      }
    }
    MemoryStatus st;
    ValueReaders r(st);
    EXPECT_EQ(BuildModuleGraph(t, r, names, graph), GraphResult::ModuleFailed);
    EXPECT_EQ(st.GetStatusText(), wxString(c.message) + kRenderStopped);
    // The line itself is marked, not the module, unlike a link that names a wrong module, where
    // the fault is the module item.
    EXPECT_EQ(graph.GetFault(), unlinked);
    EXPECT_EQ(graph.GetModuleCount(), 0u);
  }
}

// The generator a module read was deleted and the module is first now: its
// lost link is what the render says, not the missing generator.
TEST_F(Graph, AFirstModuleThatLostItsSourceSaysSoInsteadOfAskingForAGenerator)
{
  // Leaves the section empty, so the Turbulence added next is first, gets slot 0 and is reported
  // as "0 Turbulence".
  tree.Delete(tree.GetFirstChild(Modules()));
  const TreeItem turbulence =
    AddModule("Turbulence", {"SourceModule=(unlinked)", "Frequency=1.0", "Power=1.0", "Roughness=3", "Seed=0"});
  // A first module that is no generator normally gives NotGenerator. The lost link is looked at
  // before that rule, so the result is ModuleFailed.
  EXPECT_EQ(Build(), GraphResult::ModuleFailed);
  EXPECT_EQ(status.GetStatusText(),
            wxString("Error: Bad source module setting. 0 Turbulence: Source lost its link when the module it read "
                     "was deleted. Choose a module for it") +
              kRenderStopped);
  // The fault is the source line, the first child, which is where a new module has to be chosen.
  EXPECT_EQ(graph.GetFault(), tree.GetFirstChild(turbulence));
}
