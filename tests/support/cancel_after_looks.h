// cancel_after_looks.h: a cancel request that comes at a chosen point of a
// loop, without a timed wait.

#ifndef TEXMILL_TESTS_SUPPORT_CANCEL_AFTER_LOOKS_H
#define TEXMILL_TESTS_SUPPORT_CANCEL_AFTER_LOOKS_H

#include "noisemap/noiseutils.h"

#include <atomic>
#include <limits>

namespace texmill_test
{

/// A WorkControl that answers "cancelled" from its (allowed + 1)-th look
/// on, from whatever thread: a loop that looks once per row is cancelled
/// after allowed rows. It counts every look, so a loop that goes on past
/// the request shows in Looks().
class CancelAfterLooks : public noise::utils::WorkControl
{
public:
  explicit CancelAfterLooks(long allowed = std::numeric_limits<long>::max()) : m_allowed(allowed) {}

  bool IsCancelled() const override
  {
    return m_looks.fetch_add(1, std::memory_order_relaxed) >= m_allowed || WorkControl::IsCancelled();
  }

  long Looks() const { return m_looks.load(); }

private:
  long m_allowed;
  mutable std::atomic<long> m_looks{0};
};

} // namespace texmill_test

#endif
