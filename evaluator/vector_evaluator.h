// vector_evaluator.h: evaluates a libnoise module graph over runs of
// points at once, in vector registers, giving libnoise's values bit for
// bit.

#ifndef TEXMILL_EVALUATOR_VECTOR_EVALUATOR_H
#define TEXMILL_EVALUATOR_VECTOR_EVALUATOR_H

#include "noisemap/noiseutils.h"

#include <libnoise/noise.h>

#include <memory>

namespace texmill
{

/// The module graph under one target module, read from the modules
/// themselves (their parameters as libnoise holds them, their sources), as
/// a graph of vector kernels. A module type without a vector form runs its
/// own GetValue over the span. The modules must outlive the evaluator and
/// stay unchanged; like them, an evaluator belongs to one thread.
class VectorEvaluator : public noise::utils::SpanSource
{
public:
  explicit VectorEvaluator(const noise::module::Module& target);
  ~VectorEvaluator() override;
  VectorEvaluator(const VectorEvaluator&) = delete;
  VectorEvaluator& operator=(const VectorEvaluator&) = delete;

  void GetValues(const double* x, const double* y, const double* z, double* out, int count) override;

  /// A cancel request looked at between the modules of a span, so that an
  /// evaluation of any cost stops within a module's work on one span:
  /// GetValues then returns at once, its values to be dropped. Null (the
  /// default) looks at none.
  void SetWorkControl(const noise::utils::WorkControl* work);

  /// The most points evaluated at once: shorter for graphs of very many
  /// modules, whose room per point would otherwise grow without bound.
  int GetSpanLength() const;

  /// The modules evaluated by vector kernels, and by libnoise's scalar code
  /// (each counted once, however many modules read it).
  int GetVectorModuleCount() const;
  int GetScalarModuleCount() const;

private:
  struct Graph;
  std::unique_ptr<Graph> m_graph;
};

} // namespace texmill

#endif
