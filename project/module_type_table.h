// module_type_table.h: the module-type table itself, one entry per type:
// its list text, category and help line, then its parameter items in tree
// order (sources first) with their kinds, bounds, defaults and help lines.
// It is a constant expression so that the graph builder's binding to the
// noise library's setters (render/module_binding.cpp) is checked against it
// when it compiles. Everything else reads it through module_types.h and
// module_help.h.

#ifndef TEXMILL_PROJECT_MODULE_TYPE_TABLE_H
#define TEXMILL_PROJECT_MODULE_TYPE_TABLE_H

#include "project/module_types.h"

#include <climits>
#include <cstddef>
#include <iterator>

namespace texmill::module_table
{

using C = ModuleCategory;

// One factory per kind of parameter item, so that an entry reads as what
// the user sees: key, default, bounds, help.

constexpr ParamSpec Real(const char* key, const char* value, const char* help)
{
  // The zeros fill lower and upper, which have no meaning for a real: RangeText does not read them
  // for this kind and says just "A real number."
  return {ParamKind::Real, key, value, 0, 0, help};
}

/// A real that must lie above the Real item just before it.
constexpr ParamSpec UpperBound(const char* key, const char* value, const char* help)
{
  // No bound is stored; the kind alone carries the rule. The item therefore has to stand right
  // behind its lower Real in the parameter list, as kUpperBound stands behind kLowerBound in Clamp
  // and Select.
  return {ParamKind::UpperBound, key, value, 0, 0, help};
}

// Both bounds are allowed values themselves. The default is text and is not compared with them
// here, so whoever changes one has to keep the other in step.
constexpr ParamSpec Int(const char* key, const char* value, int lower, int upper, const char* help)
{
  return {ParamKind::Int, key, value, lower, upper, help};
}

// The default is one of the names QUALITY_FAST, QUALITY_STD and QUALITY_BEST, held as text.
constexpr ParamSpec Quality(const char* key, const char* value, const char* help)
{
  return {ParamKind::Quality, key, value, 0, 0, help};
}

// The default is the word true or false as text, not a C++ bool, since defaults of all kinds share
// one text field.
constexpr ParamSpec Bool(const char* key, const char* value, const char* help)
{
  return {ParamKind::Bool, key, value, 0, 0, help};
}

/// Input/output pairs, at least fewest values.
constexpr ParamSpec CurvePoints(const char* key, const char* value, int fewest, const char* help)
{
  // fewest is stored in lower; the 0 in upper is a filler, not a maximum. It counts single values,
  // not pairs: Curve's 4 means two pairs. The help does not show this figure but takes its number
  // of pairs from kFewestCurvePoints.
  return {ParamKind::CurvePoints, key, value, fewest, 0, help};
}

/// Distinct values, at least fewest of them.
constexpr ParamSpec TerracePoints(const char* key, const char* value, int fewest, const char* help)
{
  // fewest is stored in lower, where RangeText reads it: Terrace's 2 gives "Distinct values, at
  // least 2 of them." As with curves, the 0 in upper sets no maximum.
  return {ParamKind::TerracePoints, key, value, fewest, 0, help};
}

// Type turns this into the entry's offered flag. Being a scoped enum, it does not let a bare bool
// or number slip into an entry's last place.
enum class Offered
{
  Yes,
  No ///< known to the graph builder, never in the type list
};

// The compiler deduces N from the braced parameter list, and the source and default line counts
// are derived from it, so no entry states a count that could drift from its list. An empty list
// has no length to deduce, hence the overload below.
template <std::size_t N>
constexpr ModuleType Type(const char* listText, const char* name, ModuleCategory category, const char* help,
                          const ParamSpec (&params)[N], Offered offered = Offered::Yes)
{
  // The loop below writes N slots of type.params, so a longer list has to stop the build here.
  static_assert(N <= kMaxParams, "a type with more parameter items needs a larger kMaxParams");
  // The two zeros hold the places of the source count and the default line count, which are worked
  // out below once the list is known.
  ModuleType type{listText, name, category, help, {}, N, 0, 0, offered == Offered::Yes};
  for (std::size_t i = 0; i < N; ++i) {
    // Copied one by one because a built-in array cannot be assigned as a whole.
    type.params[i] = params[i];
  }
  // Counts only the run of sources at the front, so a source listed after a value would be missed:
  // sources must come first. The bound is tested before the element is read, which matters for
  // types made of sources alone: Add has N = 2 and stops at 2 without touching params[2].
  while (static_cast<std::size_t>(type.sourceCount) < N && params[type.sourceCount].kind == ParamKind::Source) {
    ++type.sourceCount;
  }
  // What is left after the sources are the items with a default: Select has 6 items, 3 of them
  // sources, which leaves 3, while Add has 2 - 2 = 0.
  type.defaultLineCount = N - static_cast<std::size_t>(type.sourceCount);
  return type;
}

/// A type without parameter items.
constexpr ModuleType Type(const char* listText, const char* name, ModuleCategory category, const char* help,
                          Offered offered = Offered::Yes)
{
  // With no parameters, the parameter, source and default line counts are all 0. Checkerboard is
  // made this way.
  return ModuleType{listText, name, category, help, {}, 0, 0, 0, offered == Offered::Yes};
}

// Items that several types share.
inline constexpr ParamSpec kSource = {ParamKind::Source, "SourceModule", nullptr, 0, 0,
                                      "A module above this one that this one reads."};

/// A source with a part of its own in the module: the panel shows the role
/// where the file keeps the key "SourceModule".
constexpr ParamSpec RoleSource(const char* role, const char* help)
{
  // The null default says that a source has no value to start from, and ModuleReferenceEntries
  // leaves its default text empty. As all sources of a module share one key, their place in the
  // list tells them apart, so the order of the roles matters.
  return {ParamKind::Source, "SourceModule", nullptr, 0, 0, help, role};
}
// Type copies these shared items into each entry that lists them, so a default or help line
// changed here changes in all of those types at once.
inline constexpr ParamSpec kFrequency = Real("Frequency", "1.0", "How many features fit in one unit of space.");
inline constexpr ParamSpec kLacunarity = Real("Lacunarity", "2.0", "The frequency of each octave over the one before.");
// At least one octave is needed; the upper limit is the one Turbulence's Roughness uses too.
inline constexpr ParamSpec kOctaveCount =
    Int("OctaveCount", "6", 1, kMaxOctaves, "How many octaves are added together.");
// Billow and Perlin list this; RidgedMulti takes their other items but not this one.
inline constexpr ParamSpec kPersistence =
    Real("Persistence", "0.5", "The amplitude of each octave over the one before.");
inline constexpr ParamSpec kQuality =
    Quality("Quality", "QUALITY_BEST", "How smoothly the noise is made: faster or finer.");
// The upper bound INT_MAX makes the help name the lower bound only. Negative seeds are out of
// range.
inline constexpr ParamSpec kSeed =
    Int("Seed", "0", 0, INT_MAX, "The seed of the random values: another seed, another pattern.");
// List it directly before kUpperBound, which is measured against the Real item ahead of it. The
// defaults -1.0 and 1.0 keep that order.
inline constexpr ParamSpec kLowerBound = Real("LowerBound", "-1.0", "The lower bound.");
inline constexpr ParamSpec kUpperBound = UpperBound("UpperBound", "1.0", "The upper bound.");

/// Every type Texmill knows: first the type list's, in the order the user
/// sees them, then those it does not offer.
inline constexpr ModuleType kTypes[] = {
    Type("Generator: Billow", "Billow", C::Generator,
         "Billowy, cloud-like noise: the absolute value of each Perlin octave.",
         {kFrequency, kLacunarity, kOctaveCount, kPersistence, kQuality, kSeed}),
    Type("Generator: Const", "Const", C::Generator, "The same value everywhere.",
         {Real("ConstValue", "0.0", "The value given everywhere.")}),
    Type("Generator: Cylinders", "Cylinders", C::Generator, "Concentric cylinders around the y axis.", {kFrequency}),
    Type("Generator: Perlin", "Perlin", C::Generator, "Perlin noise: octaves of coherent noise added together.",
         {kFrequency, kLacunarity, kOctaveCount, kPersistence, kQuality, kSeed}),
    Type("Generator: RidgedMulti", "RidgedMulti", C::Generator, "Ridged multifractal noise, for mountain ridges.",
         {kFrequency, kLacunarity, kOctaveCount, kQuality, kSeed}),
    Type("Generator: Spheres", "Spheres", C::Generator, "Concentric spheres around the origin.", {kFrequency}),
    Type("Generator: Voronoi", "Voronoi", C::Generator, "Voronoi cells, each with a value of its own.",
         {Bool("EnableDistance", "true", "Adds the distance to the nearest cell's centre to the value."),
          Real("Displacement", "1.0", "The range of the cells' random values."), kFrequency, kSeed}),
    Type("Transformer: Displace (4 source modules required)", "Displace", C::Transformer,
         "Moves the points of the first source by the other three sources' values (x, y, z).",
         {RoleSource("Source", "The module whose points are moved."),
          RoleSource("X Displacement", "The module whose value moves each point along the x axis."),
          RoleSource("Y Displacement", "The module whose value moves each point along the y axis."),
          RoleSource("Z Displacement", "The module whose value moves each point along the z axis.")}),
    Type("Transformer: RotatePoint (1 source module required)", "RotatePoint", C::Transformer,
         "Rotates the source's input points around the origin.",
         {kSource, Real("RotateX", "0.0", "Rotation around the x axis, in degrees."),
          Real("RotateY", "0.0", "Rotation around the y axis, in degrees."),
          Real("RotateZ", "0.0", "Rotation around the z axis, in degrees.")}),
    Type("Transformer: ScalePoint (1 source module required)", "ScalePoint", C::Transformer,
         "Scales the source's input points on each axis.",
         {kSource, Real("ScaleX", "1.0", "Scale of the x coordinate."),
          Real("ScaleY", "1.0", "Scale of the y coordinate."), Real("ScaleZ", "1.0", "Scale of the z coordinate.")}),
    Type("Transformer: TranslatePoint (1 source module required)", "TranslatePoint", C::Transformer,
         "Moves the source's input points on each axis.",
         {kSource, Real("TranslateX", "0.0", "Moves the x coordinate by this much."),
          Real("TranslateY", "0.0", "Moves the y coordinate by this much."),
          Real("TranslateZ", "0.0", "Moves the z coordinate by this much.")}),
    Type("Transformer: Turbulence (1 source module required)", "Turbulence", C::Transformer,
         "Moves the source's input points by random amounts.",
         {kSource, kFrequency, Real("Power", "1.0", "How far the input points move."),
          Int("Roughness", "3", 1, kMaxOctaves, "How many octaves of turbulence are added: more, rougher."), kSeed}),
    Type("Modifier: Abs (1 source module required)", "Abs", C::Modifier, "The absolute value of the source.",
         {kSource}),
    Type("Modifier: Clamp (1 source module required)", "Clamp", C::Modifier,
         "Holds the source within a lower and an upper bound.", {kSource, kLowerBound, kUpperBound}),
    Type("Modifier: Curve (1 source module required)", "Curve", C::Modifier,
         "Maps the source through a curve through its control points.",
         {kSource, CurvePoints("ControlPoints", "-1.0,-1.0,-0.5,-0.5,0.5,0.5,1.0,1.0", 4, "The control points.")}),
    Type("Modifier: Exponent (1 source module required)", "Exponent", C::Modifier,
         "Maps the source, scaled to 0 to 1, by an exponential curve.",
         {kSource, Real("Exponent", "1.0", "The exponent of the curve.")}),
    Type("Modifier: Invert (1 source module required)", "Invert", C::Modifier,
         "The source with its sign reversed.", {kSource}),
    Type("Modifier: ScaleBias (1 source module required)", "ScaleBias", C::Modifier,
         "The source times a scale, plus a bias.",
         {kSource, Real("Bias", "0.0", "Added after the scale."),
          Real("Scale", "1.0", "The source is multiplied by this.")}),
    Type("Modifier: Terrace (1 source module required)", "Terrace", C::Modifier,
         "Maps the source to terraces at its control points.",
         {kSource, TerracePoints("ControlPoints", "-1.0,1.0", 2, "The control points."),
          Bool("InvertTerraces", "true", "Turns the terraces' curves upside down.")}),
    Type("Combiner: Add (2 source modules required)", "Add", C::Combiner, "The sum of the two sources.",
         {kSource, kSource}),
    Type("Combiner: Max (2 source modules required)", "Max", C::Combiner, "The larger of the two sources.",
         {kSource, kSource}),
    Type("Combiner: Min (2 source modules required)", "Min", C::Combiner, "The smaller of the two sources.",
         {kSource, kSource}),
    Type("Combiner: Multiply (2 source modules required)", "Multiply", C::Combiner,
         "The product of the two sources.", {kSource, kSource}),
    Type("Combiner: Power (2 source modules required)", "Power", C::Combiner,
         "The first source raised to the power of the second.", {kSource, kSource}),
    Type("Selector: Blend (3 source modules required)", "Blend", C::Selector,
         "Blends the first two sources, weighted by the third.",
         {RoleSource("Source 1", "The module taken where the control is -1."),
          RoleSource("Source 2", "The module taken where the control is 1."),
          RoleSource("Control", "The module whose value weights the two sources, from -1 to 1.")}),
    Type("Selector: Select (3 source modules required)", "Select", C::Selector,
         "The first or the second source, chosen by where the third lies within the bounds.",
         {RoleSource("Source 1", "The module taken outside the bounds."),
          RoleSource("Source 2", "The module taken within the bounds."),
          RoleSource("Control", "The module whose value, within the bounds or not, chooses the source."),
          Real("EdgeFalloff", "0.0", "Width of the smooth transition at the bounds."),
          kLowerBound, kUpperBound}),
    Type("Miscellaneous: Cache (1 source module required)", "Cache", C::Miscellaneous,
         "Keeps the source's last value, for a source read several times.", {kSource}),
    // The first-module check refuses it, and the type list stays the fixed 27.
    Type("Generator: Checkerboard", "Checkerboard", C::Generator, "A checkerboard of unit cubes, -1 and 1.",
         Offered::No),
};

// Measures the run of offered entries at the front, which is 27 here: Checkerboard, at index 27,
// ends it.
constexpr std::size_t CountOffered()
{
  std::size_t n = 0;
  // The size is tested first, so that the scan stays inside the table even if every entry were
  // offered.
  while (n < std::size(kTypes) && kTypes[n].offered) {
    ++n;
  }
  return n;
}

/// The leading entries that the type list offers.
inline constexpr std::size_t kOfferedCount = CountOffered();

// Complements CountOffered, which stops at the first entry not offered and cannot see an offered
// one behind it. With n equal to the table's size nothing is left to look at and the answer is
// true.
constexpr bool NoneOfferedAfter(std::size_t n)
{
  for (std::size_t i = n; i < std::size(kTypes); ++i) {
    if (kTypes[i].offered) {
      return false;
    }
  }
  return true;
}

// Lets the first kOfferedCount entries stand for the type list without a look at each flag. A new
// offered type has to go before Checkerboard: behind it the count would stay 27 and the build
// would stop here.
static_assert(NoneOfferedAfter(kOfferedCount), "the offered types come first, in list order");

// Compares by hand because std::strcmp cannot be used in a constant expression. Both texts must be
// non-null and end in a null character.
constexpr bool SameText(const char* a, const char* b)
{
  // The end of b needs no test of its own: its null character differs from whatever a still holds,
  // which ends the loop.
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  // The loop stops at the first difference or at the end of a, so the characters are equal only
  // when both texts ended together: "Scale" against "ScalePoint" stops at the null character and
  // 'P', which is false.
  return *a == *b;
}

/// The index of the entry with exactly this name, or the entry count;
/// usable in constant expressions.
constexpr std::size_t IndexOf(const char* name)
{
  // Case counts: "Const" gives 1, but "const" matches nothing and gives 28, the entry count.
  // Callers must compare the result with that count before using it as an index.
  std::size_t n = 0;
  while (n < std::size(kTypes) && !SameText(kTypes[n].name, name)) {
    ++n;
  }
  return n;
}

} // namespace texmill::module_table

#endif
