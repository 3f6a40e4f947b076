// module_types.h: what Texmill knows about each module type: its list
// text, category, help line and parameter items in order (sources first)
// with their readers, bounds, default values and help lines. The entries
// themselves are in module_type_table.h; the catalogue, the default project,
// the parameter panel and the module-graph builder all read them, the graph
// builder adding the noise library's setters (render/module_binding.cpp),
// which the compiler checks against the entries.

#ifndef TEXMILL_PROJECT_MODULE_TYPES_H
#define TEXMILL_PROJECT_MODULE_TYPES_H

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <cstddef>

namespace texmill
{

enum class ModuleCategory
{
  Generator,
  Transformer,
  Modifier,
  Combiner,
  Selector,
  Miscellaneous
};

/// How a parameter item is read.
enum class ParamKind
{
  Source,        ///< "index name" of a module above
  Real,          ///< one real number
  Int,           ///< leading integer within [lower, upper]
  Quality,       ///< QUALITY_FAST, QUALITY_STD or QUALITY_BEST
  Bool,          ///< true/True or false/False
  UpperBound,    ///< a real that must lie above the real read just before
  CurvePoints,   ///< input/output pairs, at least lower values
  TerracePoints  ///< distinct values, at least lower of them
};

/// One parameter item of a module type.
struct ParamSpec
{
  ParamKind kind = ParamKind::Real;
  const char* key = "";               ///< key of the default line; "SourceModule" for sources
  const char* defaultValue = nullptr; ///< written with decimal points; null for sources
  int lower = 0;                      ///< Int: lower bound; points: the fewest values
  int upper = 0;                      ///< Int: upper bound
  const char* help = "";              ///< one line: what the parameter does
  /// A source's part in its module, shown instead of the key ("Control");
  /// null where the sources have no parts of their own.
  const char* role = nullptr;
};

/// Most parameter items a type has (Billow, Perlin and Select have six).
constexpr std::size_t kMaxParams = 6;

/// One module type. The texts are plain ASCII.
struct ModuleType
{
  const char* listText; ///< entry of the type list, e.g. "Generator: Billow"
  const char* name;     ///< type name and module item label, e.g. "Billow"
  ModuleCategory category;
  const char* help;                          ///< one line: what a module of the type does
  std::array<ParamSpec, kMaxParams> params;  ///< the parameter items in tree order
  std::size_t paramCount;                    ///< how many of params are the type's
  int sourceCount;                           ///< 0 to 4: the leading Source parameters
  std::size_t defaultLineCount;              ///< the parameters after the sources
  bool offered;                              ///< in the type list, and may start a project
};

/// The largest octave count (and Turbulence roughness) the noise library
/// takes.
constexpr int kMaxOctaves = 30;

/// The fewest control points a Curve takes: the noise library cannot
/// evaluate one with fewer.
constexpr int kFewestCurvePoints = 4;

/// Number of types the type list offers.
std::size_t ModuleTypeCount();

/// The n-th type of the type list (n < ModuleTypeCount()), in list order.
const ModuleType& GetModuleType(std::size_t n);

/// The list texts of all offered types, in list order.
wxArrayString ModuleListTexts();

/// The type with exactly this name (case-sensitive), or nullptr. Also knows
/// "Checkerboard", a generator without parameters that the type list does
/// not offer.
const ModuleType* FindModuleType(const wxString& name);

/// Whether a module of this label may be the first of a project: an offered
/// generator (so not Checkerboard).
bool IsFirstModuleType(const wxString& name);

/// What a source of a type is called where the user reads it: its role
/// ("Control"), else "Source" for a type's only source and "Source 2" for
/// the second of several.
wxString SourceName(const ModuleType& type, std::size_t index);

/// The default lines of a type in the build's number format. With
/// decimalComma every real number gets a decimal comma, and a list of
/// control points is separated by ";" instead of "," so that the
/// control-point reader can still tell the values apart.
wxArrayString DefaultModuleLines(const ModuleType& type, bool decimalComma);

} // namespace texmill

#endif
