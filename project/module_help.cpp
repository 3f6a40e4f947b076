#include "project/module_help.h"

#include <wx/intl.h>

#include <climits>
#include <cstring>
#include <iterator>

namespace texmill
{

namespace
{

struct Help
{
  const char* name;
  const char* text;
};

const Help kTypeHelp[] = {
  {"Billow", "Billowy, cloud-like noise: the absolute value of each Perlin octave."},
  {"Checkerboard", "A checkerboard of unit cubes, -1 and 1."},
  {"Const", "The same value everywhere."},
  {"Cylinders", "Concentric cylinders around the y axis."},
  {"Perlin", "Perlin noise: octaves of coherent noise added together."},
  {"RidgedMulti", "Ridged multifractal noise, for mountain ridges."},
  {"Spheres", "Concentric spheres around the origin."},
  {"Voronoi", "Voronoi cells, each with a value of its own."},
  {"Displace", "Moves the points of the first source by the other three sources' values (x, y, z)."},
  {"RotatePoint", "Rotates the source's input points around the origin."},
  {"ScalePoint", "Scales the source's input points on each axis."},
  {"TranslatePoint", "Moves the source's input points on each axis."},
  {"Turbulence", "Moves the source's input points by random amounts."},
  {"Abs", "The absolute value of the source."},
  {"Clamp", "Holds the source within a lower and an upper bound."},
  {"Curve", "Maps the source through a curve through its control points."},
  {"Exponent", "Maps the source, scaled to 0 to 1, by an exponential curve."},
  {"Invert", "The source with its sign reversed."},
  {"ScaleBias", "The source times a scale, plus a bias."},
  {"Terrace", "Maps the source to terraces at its control points."},
  {"Add", "The sum of the two sources."},
  {"Max", "The larger of the two sources."},
  {"Min", "The smaller of the two sources."},
  {"Multiply", "The product of the two sources."},
  {"Power", "The first source raised to the power of the second."},
  {"Blend", "Blends the first two sources, weighted by the third."},
  {"Select", "The first or the second source, chosen by where the third lies within the bounds."},
  {"Cache", "Keeps the source's last value, for a source read several times."},
};

const Help kKeyHelp[] = {
  {"SourceModule", "A module above this one that this one reads."},
  {"Frequency", "How many features fit in one unit of space."},
  {"Lacunarity", "The frequency of each octave over the one before."},
  {"OctaveCount", "How many octaves are added together."},
  {"Persistence", "The amplitude of each octave over the one before."},
  {"Quality", "How smoothly the noise is made: faster or finer."},
  {"Seed", "The seed of the random values: another seed, another pattern."},
  {"ConstValue", "The value given everywhere."},
  {"EnableDistance", "Adds the distance to the nearest cell's centre to the value."},
  {"Displacement", "The range of the cells' random values."},
  {"RotateX", "Rotation around the x axis, in degrees."},
  {"RotateY", "Rotation around the y axis, in degrees."},
  {"RotateZ", "Rotation around the z axis, in degrees."},
  {"ScaleX", "Scale of the x coordinate."},
  {"ScaleY", "Scale of the y coordinate."},
  {"ScaleZ", "Scale of the z coordinate."},
  {"TranslateX", "Moves the x coordinate by this much."},
  {"TranslateY", "Moves the y coordinate by this much."},
  {"TranslateZ", "Moves the z coordinate by this much."},
  {"Power", "How far the input points move."},
  {"Roughness", "How many octaves of turbulence are added: more, rougher."},
  {"LowerBound", "The lower bound."},
  {"UpperBound", "The upper bound."},
  {"ControlPoints", "The control points."},
  {"Exponent", "The exponent of the curve."},
  {"Bias", "Added after the scale."},
  {"Scale", "The source is multiplied by this."},
  {"InvertTerraces", "Turns the terraces' curves upside down."},
  {"EdgeFalloff", "Width of the smooth transition at the bounds."},
};

const char* Find(const Help* table, std::size_t count, const char* name)
{
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strcmp(table[i].name, name) == 0) {
      return table[i].text;
    }
  }
  return "";
}

wxString RangeText(const ParamSpec& param)
{
  switch (param.kind) {
  case ParamKind::Source:
    return _("One of the modules above, as \"index label\".");
  case ParamKind::Real:
    return _("A real number.");
  case ParamKind::UpperBound:
    return _("A real number above the lower bound.");
  case ParamKind::Int:
    return param.upper == INT_MAX ? wxString::Format(_("An integer from %d."), param.lower)
                                 : wxString::Format(_("An integer from %d to %d."), param.lower, param.upper);
  case ParamKind::Quality:
    return _("QUALITY_FAST, QUALITY_STD or QUALITY_BEST.");
  case ParamKind::Bool:
    return _("true or false.");
  case ParamKind::CurvePoints:
    return wxString::Format(_("Input and output values in pairs, at least %d values."), param.lower);
  case ParamKind::TerracePoints:
    return wxString::Format(_("Distinct values, at least %d of them."), param.lower);
  }
  return wxString();
}

} // namespace

wxString ModuleTypeHelp(const wxString& typeName)
{
  return wxString::FromUTF8(Find(kTypeHelp, std::size(kTypeHelp), typeName.utf8_str()));
}

wxString ParameterHelp(const ModuleType&, const ParamSpec& param)
{
  const wxString meaning = wxString::FromUTF8(Find(kKeyHelp, std::size(kKeyHelp), param.key));
  return meaning.empty() ? RangeText(param) : meaning + " " + RangeText(param);
}

} // namespace texmill
