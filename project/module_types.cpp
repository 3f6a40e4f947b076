#include "project/module_types.h"

#include "project/default_project.h"

#include <climits>
#include <iterator>

namespace texmill
{

namespace
{

using K = ParamKind;
using C = ModuleCategory;

constexpr ParamSpec kSource = {K::Source, "SourceModule", nullptr};
constexpr ParamSpec kSeed = {K::Int, "Seed", "0", 0, INT_MAX};

// Billow and Perlin read the same six parameters.
constexpr ParamSpec kFractalParams[] = {{K::Real, "Frequency", "1.0"},
                                    {K::Real, "Lacunarity", "2.0"},
                                    {K::Int, "OctaveCount", "6", 1, kMaxOctaves},
                                    {K::Real, "Persistence", "0.5"},
                                    {K::Quality, "Quality", "QUALITY_BEST"},
                                    kSeed};
constexpr ParamSpec kConstParams[] = {{K::Real, "ConstValue", "0.0"}};
constexpr ParamSpec kFrequencyParams[] = {{K::Real, "Frequency", "1.0"}};
constexpr ParamSpec kRidgedMultiParams[] = {{K::Real, "Frequency", "1.0"},
                                        {K::Real, "Lacunarity", "2.0"},
                                        {K::Int, "OctaveCount", "6", 1, kMaxOctaves},
                                        {K::Quality, "Quality", "QUALITY_BEST"},
                                        kSeed};
constexpr ParamSpec kVoronoiParams[] = {{K::Bool, "EnableDistance", "true"},
                                    {K::Real, "Displacement", "1.0"},
                                    {K::Real, "Frequency", "1.0"},
                                    kSeed};
constexpr ParamSpec kOneSource[] = {kSource};
constexpr ParamSpec kTwoSources[] = {kSource, kSource};
constexpr ParamSpec kThreeSources[] = {kSource, kSource, kSource};
constexpr ParamSpec kFourSources[] = {kSource, kSource, kSource, kSource};
constexpr ParamSpec kRotatePointParams[] = {
    kSource, {K::Real, "RotateX", "0.0"}, {K::Real, "RotateY", "0.0"}, {K::Real, "RotateZ", "0.0"}};
constexpr ParamSpec kScalePointParams[] = {
    kSource, {K::Real, "ScaleX", "1.0"}, {K::Real, "ScaleY", "1.0"}, {K::Real, "ScaleZ", "1.0"}};
constexpr ParamSpec kTranslatePointParams[] = {
    kSource, {K::Real, "TranslateX", "0.0"}, {K::Real, "TranslateY", "0.0"}, {K::Real, "TranslateZ", "0.0"}};
constexpr ParamSpec kTurbulenceParams[] = {kSource,
                                       {K::Real, "Frequency", "1.0"},
                                       {K::Real, "Power", "1.0"},
                                       {K::Int, "Roughness", "3", 1, kMaxOctaves},
                                       kSeed};
constexpr ParamSpec kClampParams[] = {kSource, {K::Real, "LowerBound", "-1.0"}, {K::UpperBound, "UpperBound", "1.0"}};
constexpr ParamSpec kCurveParams[] = {kSource,
                                  {K::CurvePoints, "ControlPoints", "-1.0,-1.0,-0.5,-0.5,0.5,0.5,1.0,1.0", 4}};
constexpr ParamSpec kExponentParams[] = {kSource, {K::Real, "Exponent", "1.0"}};
constexpr ParamSpec kScaleBiasParams[] = {kSource, {K::Real, "Bias", "0.0"}, {K::Real, "Scale", "1.0"}};
constexpr ParamSpec kTerraceParams[] = {
    kSource, {K::TerracePoints, "ControlPoints", "-1.0,1.0", 2}, {K::Bool, "InvertTerraces", "true"}};
constexpr ParamSpec kSelectParams[] = {kSource,
                                   kSource,
                                   kSource,
                                   {K::Real, "EdgeFalloff", "0.0"},
                                   {K::Real, "LowerBound", "-1.0"},
                                   {K::UpperBound, "UpperBound", "1.0"}};

template <std::size_t N>
constexpr ModuleType Type(const char* listText, const char* name, ModuleCategory category, const ParamSpec (&params)[N],
                bool offered = true)
{
  int sources = 0;
  while (static_cast<std::size_t>(sources) < N && params[sources].kind == K::Source) {
    ++sources;
  }
  return ModuleType{listText, name, category, params, N, sources, N - static_cast<std::size_t>(sources), offered};
}

constexpr ModuleType Type(const char* listText, const char* name, ModuleCategory category, bool offered = true)
{
  return ModuleType{listText, name, category, nullptr, 0, 0, 0, offered};
}

// The type list, in the order the user sees it.
constexpr ModuleType kCatalogue[] = {
    Type("Generator: Billow", "Billow", C::Generator, kFractalParams),
    Type("Generator: Const", "Const", C::Generator, kConstParams),
    Type("Generator: Cylinders", "Cylinders", C::Generator, kFrequencyParams),
    Type("Generator: Perlin", "Perlin", C::Generator, kFractalParams),
    Type("Generator: RidgedMulti", "RidgedMulti", C::Generator, kRidgedMultiParams),
    Type("Generator: Spheres", "Spheres", C::Generator, kFrequencyParams),
    Type("Generator: Voronoi", "Voronoi", C::Generator, kVoronoiParams),
    Type("Transformer: Displace (4 source modules required)", "Displace", C::Transformer, kFourSources),
    Type("Transformer: RotatePoint (1 source module required)", "RotatePoint", C::Transformer, kRotatePointParams),
    Type("Transformer: ScalePoint (1 source module required)", "ScalePoint", C::Transformer, kScalePointParams),
    Type("Transformer: TranslatePoint (1 source module required)", "TranslatePoint", C::Transformer,
         kTranslatePointParams),
    Type("Transformer: Turbulence (1 source module required)", "Turbulence", C::Transformer, kTurbulenceParams),
    Type("Modifier: Abs (1 source module required)", "Abs", C::Modifier, kOneSource),
    Type("Modifier: Clamp (1 source module required)", "Clamp", C::Modifier, kClampParams),
    Type("Modifier: Curve (1 source module required)", "Curve", C::Modifier, kCurveParams),
    Type("Modifier: Exponent (1 source module required)", "Exponent", C::Modifier, kExponentParams),
    Type("Modifier: Invert (1 source module required)", "Invert", C::Modifier, kOneSource),
    Type("Modifier: ScaleBias (1 source module required)", "ScaleBias", C::Modifier, kScaleBiasParams),
    Type("Modifier: Terrace (1 source module required)", "Terrace", C::Modifier, kTerraceParams),
    Type("Combiner: Add (2 source modules required)", "Add", C::Combiner, kTwoSources),
    Type("Combiner: Max (2 source modules required)", "Max", C::Combiner, kTwoSources),
    Type("Combiner: Min (2 source modules required)", "Min", C::Combiner, kTwoSources),
    Type("Combiner: Multiply (2 source modules required)", "Multiply", C::Combiner, kTwoSources),
    Type("Combiner: Power (2 source modules required)", "Power", C::Combiner, kTwoSources),
    Type("Selector: Blend (3 source modules required)", "Blend", C::Selector, kThreeSources),
    Type("Selector: Select (3 source modules required)", "Select", C::Selector, kSelectParams),
    Type("Miscellaneous: Cache (1 source module required)", "Cache", C::Miscellaneous, kOneSource),
};

// Known to the graph builder but not offered: the first-module check refuses
// it, and the list texts stay the fixed 27.
constexpr ModuleType kCheckerboard = Type("Generator: Checkerboard", "Checkerboard", C::Generator, false);

} // namespace

std::size_t ModuleTypeCount() { return std::size(kCatalogue); }

const ModuleType& GetModuleType(std::size_t n) { return kCatalogue[n]; }

wxArrayString ModuleListTexts()
{
  wxArrayString texts;
  for (const ModuleType& type : kCatalogue) {
    texts.Add(type.listText);
  }
  return texts;
}

const ModuleType* FindModuleType(const wxString& name)
{
  for (const ModuleType& type : kCatalogue) {
    if (name == type.name) {
      return &type;
    }
  }
  if (name == kCheckerboard.name) {
    return &kCheckerboard;
  }
  return nullptr;
}

bool IsFirstModuleType(const wxString& name)
{
  const ModuleType* type = FindModuleType(name);
  return type != nullptr && type->offered && type->category == ModuleCategory::Generator;
}

wxArrayString DefaultModuleLines(const ModuleType& type, bool decimalComma)
{
  wxArrayString lines;
  for (std::size_t i = static_cast<std::size_t>(type.sourceCount); i < type.paramCount; ++i) {
    wxString line = wxString::FromUTF8(type.params[i].key) + "=" + wxString::FromUTF8(type.params[i].defaultValue);
    if (decimalComma) {
      // A comma already separates list values; it must not be confused with
      // the decimal commas about to be written.
      line.Replace(",", ";");
      line = DefaultText(line.utf8_str(), true);
    }
    lines.Add(line);
  }
  return lines;
}

} // namespace texmill
