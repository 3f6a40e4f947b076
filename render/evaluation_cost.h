// evaluation_cost.h: how many module evaluations one sample of a module
// graph costs, and where a Cache would save the most of them.

#ifndef TEXMILL_RENDER_EVALUATION_COST_H
#define TEXMILL_RENDER_EVALUATION_COST_H

#include "render/module_graph.h"

#include <wx/arrstr.h>
#include <wx/string.h>

namespace texmill
{

/// A module read through several links is evaluated once for each way
/// from the target down to it (libnoise keeps no value but a Cache's):
/// the counts multiply along the graph, and a few dozen modules can cost
/// more evaluations a sample than a render could ever make.
struct EvaluationCost
{
  /// Module evaluations for one sample of the target; a Cache's source is
  /// counted once (a sample reads it at one point). At most kMostCounted.
  double perSample = 0.0;
  /// The module (its index in the graph) after which a Cache would save
  /// the most evaluations; -1 when none would save any.
  int cacheAfter = -1;
};

/// Counts beyond this are kept at it.
constexpr double kMostCounted = 1e300;

/// Above this many module evaluations a sample, a render warns before it
/// builds the map: at the project's default size that is hours of work.
constexpr double kCostlyEvaluations = 1e6;

/// The cost of a sample of the graph's target; linear in the graph's size.
EvaluationCost EstimateEvaluationCost(const ModuleGraph& graph);

/// The most modules on one way from the graph's target down through its
/// sources, the target included: how deep libnoise's own evaluation of a
/// sample recurses. Linear in the graph's size.
std::size_t LongestSourceChain(const ModuleGraph& graph);

/// "Each cell needs about 1.1e12 module evaluations: put a Cache after 0
/// Perlin." for a graph whose cost is above kCostlyEvaluations, empty
/// otherwise; moduleNames are the module items' labels, by index.
wxString EvaluationCostWarning(const ModuleGraph& graph, const wxArrayString& moduleNames);

/// A count as "1.1e12": one decimal, the exponent of ten.
wxString EvaluationCountText(double count);

} // namespace texmill

#endif
