// module_binding.h: the noise library's side of the module-type table: for
// each type, how to make its module and which setter each of its parameter
// items calls. The compiler checks the binding against the table's entries.

#ifndef TEXMILL_RENDER_MODULE_BINDING_H
#define TEXMILL_RENDER_MODULE_BINDING_H

#include "project/module_types.h"

#include <libnoise/noise.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace texmill
{

/// What one parameter item gave, in the field its kind fills.
struct ParamValue
{
  double real = 0.0;                             ///< Real, UpperBound
  double lower = 0.0;                            ///< UpperBound: the lower bound read just before
  int integer = 0;                               ///< Int, Quality
  bool flag = false;                             ///< Bool
  const noise::module::Module* source = nullptr; ///< Source
  std::vector<double> points;                    ///< CurvePoints, TerracePoints
};

/// Sets what one parameter item gave on a module of the binding's type.
using ParamSetter = void (*)(noise::module::Module&, const ParamValue&);

struct ModuleBinding
{
  const char* name; ///< the table entry's type name
  std::unique_ptr<noise::module::Module> (*make)();
  /// One per parameter item of the entry, in its order.
  std::array<ParamSetter, kMaxParams> setters;
  std::size_t setterCount;
};

/// The binding of a type of the table; null only for a type that is not
/// the table's.
const ModuleBinding* FindBinding(const ModuleType& type);

} // namespace texmill

#endif
