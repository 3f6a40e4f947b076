// texture_cells.cpp: the texture renderer's cells in vector registers,
// compiled once per instruction set by Highway (foreach_target.h) and
// dispatched at run time. Built with floating-point contraction off: a
// fused multiply-add would round differently from the cell-by-cell code.

// The layer's portable build keeps to the cell-by-cell code.
#ifndef TEXMILL_NOISEMAP_PORTABLE

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "noisemap/texture_cells.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "noisemap/texture_cells.h"

#include <cstddef>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace noise
{
namespace utils
{
namespace detail
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

/// trunc(v * 255) saturated to 0..255, NaN giving 0, as whole numbers.
template <class DI>
HWY_INLINE hn::Vec<DI> ToByte(D d, DI di, V v)
{
  const V scaled = hn::Mul(v, hn::Set(d, 255.0));
  const V zero = hn::Zero(d);
  // A comparison with NaN is false: NaN becomes 0 here.
  const V low = hn::IfThenElse(hn::Gt(scaled, zero), scaled, zero);
  return hn::DemoteTo(di, hn::Min(low, hn::Set(d, 255.0)));
}

int RenderTextureCellsImpl(const TextureCellParams& p, const float* row, const float* rowDown, const float* rowUp,
                           int x0, int x1, std::uint32_t* out)
{
  const D d;
  const hn::Rebind<float, D> df;
  const hn::Rebind<std::int32_t, D> di;
  const hn::Rebind<std::uint32_t, D> du;
  const int lanes = static_cast<int>(hn::Lanes(d));

  const int count = p.pointCount;
  const int last = count - 1;
  const V one = hn::Set(d, 1.0);
  const V zero = hn::Zero(d);
  const V firstPos = hn::Set(d, p.positions[0]);
  const V lastPos = hn::Set(d, p.positions[last]);
  const V k255 = hn::Set(d, 255.0);
  const V ix = hn::Set(d, p.ix);
  const V iy = hn::Set(d, p.iy);
  const V io = hn::Set(d, p.io);
  const V brightness = hn::Set(d, p.brightness);
  const V lightBlue = hn::Set(d, p.lightBlue);
  const V lightGreen = hn::Set(d, p.lightGreen);
  const V lightRed = hn::Set(d, p.lightRed);

  int x = x0;
  for (; x + lanes <= x1; x += lanes) {
    const V pos = hn::PromoteTo(d, hn::LoadU(df, row + x));

    // The points around pos: after point k wherever pos is not below it
    // (NaN is below nothing: it lands after the last). Below the first
    // and from the last on, both are that point.
    V p0 = firstPos;
    V p1 = firstPos;
    V b0 = hn::Set(d, p.blue[0]);
    V g0 = hn::Set(d, p.green[0]);
    V r0 = hn::Set(d, p.red[0]);
    V a0 = hn::Set(d, p.alpha[0]);
    V b1 = b0;
    V g1 = g0;
    V r1 = r0;
    V a1 = a0;
    for (int k = 0; k < count; ++k) {
      const auto past = hn::Not(hn::Lt(pos, hn::Set(d, p.positions[k])));
      const int next = k < last ? k + 1 : last;
      p0 = hn::IfThenElse(past, hn::Set(d, p.positions[k]), p0);
      b0 = hn::IfThenElse(past, hn::Set(d, p.blue[k]), b0);
      g0 = hn::IfThenElse(past, hn::Set(d, p.green[k]), g0);
      r0 = hn::IfThenElse(past, hn::Set(d, p.red[k]), r0);
      a0 = hn::IfThenElse(past, hn::Set(d, p.alpha[k]), a0);
      p1 = hn::IfThenElse(past, hn::Set(d, p.positions[next]), p1);
      b1 = hn::IfThenElse(past, hn::Set(d, p.blue[next]), b1);
      g1 = hn::IfThenElse(past, hn::Set(d, p.green[next]), g1);
      r1 = hn::IfThenElse(past, hn::Set(d, p.red[next]), r1);
      a1 = hn::IfThenElse(past, hn::Set(d, p.alpha[next]), a1);
    }
    // t in single precision; at one point, that point's colour exactly
    // (c / 255 * 255 truncates back to c).
    const auto onePoint = hn::Or(hn::Lt(pos, firstPos), hn::Not(hn::Lt(pos, lastPos)));
    const V tFull = hn::Div(hn::Sub(pos, p0), hn::Sub(p1, p0));
    V t = hn::PromoteTo(d, hn::DemoteTo(df, tFull));
    V s = hn::Sub(one, t);
    t = hn::IfThenElse(onePoint, one, t);
    s = hn::IfThenElse(onePoint, zero, s);

    // The gradient's colour, in whole bytes, then as fractions again.
    const auto alphaByte = ToByte(d, di, hn::Add(hn::Mul(a1, t), hn::Mul(a0, s)));
    V blue = hn::Div(hn::PromoteTo(d, ToByte(d, di, hn::Add(hn::Mul(b1, t), hn::Mul(b0, s)))), k255);
    V green = hn::Div(hn::PromoteTo(d, ToByte(d, di, hn::Add(hn::Mul(g1, t), hn::Mul(g0, s)))), k255);
    V red = hn::Div(hn::PromoteTo(d, ToByte(d, di, hn::Add(hn::Mul(r1, t), hn::Mul(r0, s)))), k255);

    // Blended over white where not opaque: colour * a + 1 * (1 - a).
    const V alphaWhole = hn::PromoteTo(d, alphaByte);
    const auto seeThrough = hn::Ne(alphaWhole, k255);
    if (!hn::AllFalse(d, seeThrough)) {
      const V a = hn::Div(alphaWhole, k255);
      const V white = hn::Mul(one, hn::Sub(one, a));
      blue = hn::IfThenElse(seeThrough, hn::Add(hn::Mul(blue, a), white), blue);
      green = hn::IfThenElse(seeThrough, hn::Add(hn::Mul(green, a), white), green);
      red = hn::IfThenElse(seeThrough, hn::Add(hn::Mul(red, a), white), red);
    }

    if (p.lit) {
      const V left = hn::PromoteTo(d, hn::LoadU(df, row + x - 1));
      const V right = hn::PromoteTo(d, hn::LoadU(df, row + x + 1));
      const V down = hn::PromoteTo(d, hn::LoadU(df, rowDown + x));
      const V up = hn::PromoteTo(d, hn::LoadU(df, rowUp + x));
      V intensity = hn::Add(hn::Add(hn::Mul(ix, hn::Sub(left, right)), hn::Mul(iy, hn::Sub(down, up))), io);
      // Never negative; NaN stays.
      intensity = hn::IfThenElse(hn::Lt(intensity, zero), zero, intensity);
      const V l = hn::Mul(intensity, brightness);
      blue = hn::Mul(blue, hn::Mul(lightBlue, l));
      green = hn::Mul(green, hn::Mul(lightGreen, l));
      red = hn::Mul(red, hn::Mul(lightRed, l));
    }

    // Color's bytes in memory order: alpha, blue, green, red. Over white
    // (alpha 0) the alpha is the gradient's.
    const auto word = hn::Or(
        hn::Or(hn::BitCast(du, alphaByte), hn::ShiftLeft<8>(hn::BitCast(du, ToByte(d, di, blue)))),
        hn::Or(hn::ShiftLeft<16>(hn::BitCast(du, ToByte(d, di, green))),
               hn::ShiftLeft<24>(hn::BitCast(du, ToByte(d, di, red)))));
    hn::StoreU(word, du, out + x);
  }
  return x;
}

} // namespace HWY_NAMESPACE
} // namespace detail
} // namespace utils
} // namespace noise
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace noise
{
namespace utils
{
namespace detail
{

HWY_EXPORT(RenderTextureCellsImpl);

int RenderTextureCells(const TextureCellParams& params, const float* row, const float* rowDown, const float* rowUp,
                       int x0, int x1, std::uint32_t* out)
{
  return HWY_DYNAMIC_DISPATCH(RenderTextureCellsImpl)(params, row, rowDown, rowUp, x0, x1, out);
}

} // namespace detail
} // namespace utils
} // namespace noise
#endif

#else

#include "noisemap/texture_cells.h"

namespace noise
{
namespace utils
{
namespace detail
{

// Never called there; every cell is left to the cell-by-cell code.
int RenderTextureCells(const TextureCellParams& /*params*/, const float* /*row*/, const float* /*rowDown*/,
                       const float* /*rowUp*/, int x0, int /*x1*/, std::uint32_t* /*out*/)
{
  return x0;
}

} // namespace detail
} // namespace utils
} // namespace noise

#endif
