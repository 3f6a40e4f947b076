// simd_targets.cpp: the instruction sets this processor runs, for the
// run-time dispatch of the vector code (the evaluator's kernels and the
// texture cells), on x86.
//
// Highway's own library keeps the same three functions, but loading it
// costs every process several milliseconds before main: its static
// initialiser calibrates a benchmarking timer nothing here uses. A
// texmill-render of a small tile is a good part start-up, so the programs
// take these from here and do not link the library.
//
// Each instruction set is reported only when the processor has every
// extension its code is compiled with (set_macros-inl.h's target strings)
// and the system saves the registers it uses.

#include <hwy/targets.h>

#if HWY_ARCH_X86

#include <cpuid.h>

#include <atomic>
#include <cstdint>

namespace hwy
{

namespace
{

bool Bit(std::uint32_t reg, int bit)
{
  return (reg >> bit) & 1u;
}

std::uint64_t ReadXcr0()
{
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

std::int64_t DetectTargets()
{
  std::int64_t targets = HWY_SCALAR | HWY_EMU128;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d) == 0) {
    return targets;
  }
  const unsigned maxLevel = a;
  __cpuid(1, a, b, c, d);
  const std::uint32_t c1 = c;
  const std::uint32_t d1 = d;
  std::uint32_t b7 = 0;
  if (maxLevel >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    b7 = b;
  }
  std::uint32_t cExt = 0;
  if (__get_cpuid(0x80000000u, &a, &b, &c, &d) != 0 && a >= 0x80000001u) {
    __cpuid(0x80000001u, a, b, c, d);
    cExt = c;
  }

  const bool sse2 = Bit(d1, 25) && Bit(d1, 26);
  const bool ssse3 = sse2 && Bit(c1, 0) && Bit(c1, 9);
  const bool sse4 = ssse3 && Bit(c1, 19) && Bit(c1, 20) && Bit(c1, 1) && Bit(c1, 25); // + pclmul, aes
  // AVX: the system must save the YMM registers (XCR0 bits 1 and 2).
  const bool osxsave = Bit(c1, 27);
  const std::uint64_t xcr0 = osxsave ? ReadXcr0() : 0;
  const bool ymm = (xcr0 & 0x6) == 0x6;
  const bool avx2 = sse4 && ymm && Bit(c1, 28) && Bit(b7, 5) && Bit(b7, 3) && Bit(b7, 8) && Bit(c1, 12) &&
                    Bit(c1, 29) && Bit(cExt, 5); // avx, avx2, bmi, bmi2, fma, f16c, lzcnt
  // AVX-512: also the opmask and ZMM state (XCR0 bits 5 to 7).
  const bool zmm = (xcr0 & 0xE0) == 0xE0;
  const bool avx3 = avx2 && zmm && Bit(b7, 16) && Bit(b7, 31) && Bit(b7, 17) && Bit(b7, 30); // f, vl, dq, bw

  if (ssse3) {
    targets |= HWY_SSSE3;
  }
  if (sse4) {
    targets |= HWY_SSE4;
  }
  if (avx2) {
    targets |= HWY_AVX2;
  }
  if (avx3) {
    targets |= HWY_AVX3;
  }
  return targets;
}

std::atomic<std::int64_t> g_forced{0};

} // namespace

int64_t SupportedTargets()
{
  const std::int64_t forced = g_forced.load(std::memory_order_relaxed);
  const std::int64_t targets = forced != 0 ? forced : DetectTargets();
  GetChosenTarget().Update(targets);
  return targets;
}

void SetSupportedTargetsForTest(int64_t targets)
{
  g_forced.store(targets, std::memory_order_relaxed);
  // The next dispatch chooses again.
  GetChosenTarget().DeInit();
}

ChosenTarget& GetChosenTarget()
{
  static ChosenTarget chosen;
  return chosen;
}

} // namespace hwy

#endif
