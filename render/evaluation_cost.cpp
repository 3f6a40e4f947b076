#include "render/evaluation_cost.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace texmill
{

using noise::module::Module;

namespace
{

const Module* SourceOrNull(const Module& m, int i)
{
  try {
    return &m.GetSourceModule(i);
  } catch (const noise::Exception&) {
    return nullptr;
  }
}

double Capped(double count)
{
  return std::min(count, kMostCounted);
}

} // namespace

EvaluationCost EstimateEvaluationCost(const ModuleGraph& graph)
{
  EvaluationCost cost;
  const std::size_t count = graph.GetModuleCount();
  std::unordered_map<const Module*, std::size_t> indexOf;
  indexOf.reserve(count);
  std::size_t target = count;
  for (std::size_t i = 0; i < count; ++i) {
    if (const Module* m = graph.GetModule(i)) {
      indexOf.emplace(m, i);
      target = i;
    }
  }
  if (target == count) {
    return cost;
  }

  // A module's sources stand before it in the graph: the readers' counts
  // are complete when the walk down from the target reaches a module
  // (calls), and the sources' costs when the walk up reaches it (each).
  std::vector<double> calls(count, 0.0);
  std::vector<double> each(count, 0.0);
  std::vector<std::vector<std::size_t>> sources(count);
  calls[target] = 1.0;
  for (std::size_t i = target + 1; i-- > 0;) {
    const Module* m = graph.GetModule(i);
    if (m == nullptr || calls[i] == 0.0) {
      continue;
    }
    const bool cache = dynamic_cast<const noise::module::Cache*>(m) != nullptr;
    for (int k = 0; k < m->GetSourceModuleCount(); ++k) {
      const auto found = indexOf.find(SourceOrNull(*m, k));
      if (found == indexOf.end()) {
        continue;
      }
      sources[i].push_back(found->second);
      double& source = calls[found->second];
      source = Capped(source + (cache ? 1.0 : calls[i]));
    }
  }
  for (std::size_t i = 0; i <= target; ++i) {
    if (calls[i] == 0.0) {
      continue;
    }
    cost.perSample = Capped(cost.perSample + calls[i]);
    double one = 1.0;
    for (std::size_t s : sources[i]) {
      one = Capped(one + each[s]);
    }
    each[i] = one;
  }

  // A Cache after a module evaluated c times a sample leaves one of its
  // evaluations (each costing its whole subgraph) and adds c of its own.
  double bestSaving = 0.0;
  for (std::size_t i = 0; i <= target; ++i) {
    const Module* m = graph.GetModule(i);
    if (m == nullptr || calls[i] <= 1.0 || dynamic_cast<const noise::module::Cache*>(m) != nullptr) {
      continue;
    }
    const double saving = (calls[i] - 1.0) * each[i] - calls[i];
    if (saving > bestSaving) {
      bestSaving = saving;
      cost.cacheAfter = static_cast<int>(i);
    }
  }
  return cost;
}

std::size_t LongestSourceChain(const ModuleGraph& graph)
{
  // Sources stand before their readers: each module's chain is known
  // when the walk reaches it.
  const std::size_t count = graph.GetModuleCount();
  std::unordered_map<const Module*, std::size_t> chainOf;
  chainOf.reserve(count);
  std::size_t last = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Module* m = graph.GetModule(i);
    if (m == nullptr) {
      continue;
    }
    std::size_t below = 0;
    for (int k = 0; k < m->GetSourceModuleCount(); ++k) {
      const auto found = chainOf.find(SourceOrNull(*m, k));
      if (found != chainOf.end()) {
        below = std::max(below, found->second);
      }
    }
    last = below + 1;
    chainOf[m] = last;
  }
  // The target is the last module built.
  return last;
}

wxString EvaluationCountText(double count)
{
  if (!(count >= 1.0)) {
    return "0";
  }
  count = std::min(count, kMostCounted);
  int exponent = static_cast<int>(std::floor(std::log10(count)));
  double mantissa = std::round(count / std::pow(10.0, exponent) * 10.0) / 10.0;
  if (mantissa >= 10.0) {
    mantissa /= 10.0;
    exponent += 1;
  }
  return wxString::Format("%.1fe%d", mantissa, exponent);
}

wxString EvaluationCostWarning(const ModuleGraph& graph, const wxArrayString& moduleNames)
{
  const EvaluationCost cost = EstimateEvaluationCost(graph);
  if (!(cost.perSample > kCostlyEvaluations)) {
    return wxString();
  }
  wxString line =
    wxString::Format(_("Each cell needs about %s module evaluations"), EvaluationCountText(cost.perSample));
  const std::size_t after = static_cast<std::size_t>(cost.cacheAfter);
  if (cost.cacheAfter >= 0 && after < moduleNames.size()) {
    line += wxString::Format(_(": put a Cache after %d %s."), cost.cacheAfter, moduleNames[after]);
  } else {
    line += ".";
  }
  return line;
}

} // namespace texmill
