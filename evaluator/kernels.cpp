// kernels.cpp: the evaluator's kernels, compiled once per instruction set
// by Highway (foreach_target.h) and dispatched at run time. This file is
// built with floating-point contraction off: libnoise never fuses a
// multiply and an add, so neither may the vector code.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "evaluator/kernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "evaluator/kernels.h"

#include <libnoise/mathconsts.h>
#include <libnoise/noise.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef TEXMILL_EVALUATOR_KERNELS_ONCE
#define TEXMILL_EVALUATOR_KERNELS_ONCE
namespace noise
{
// libnoise's own table of gradient vectors (vectortable.h defines it, and
// the library exports it): the gradients are read from the very table the
// scalar code reads.
extern double g_randomVectors[256 * 4];
} // namespace noise
#endif

HWY_BEFORE_NAMESPACE();
namespace texmill
{
namespace evaluator
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using DI = hn::Rebind<std::int32_t, D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;

constexpr std::size_t kLanesMax = HWY_LANES(double);

/// Calls f(x, y, z) on every vector of the n points and stores what it
/// gives; the last, partial vector goes through copies padded with its last
/// point, so that the padding lies where the points do.
template <class F>
HWY_INLINE void Drive(const double* x, const double* y, const double* z, double* out, int n, const F& f)
{
  const D d;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t count = static_cast<std::size_t>(n);
  std::size_t i = 0;
  for (; i + lanes <= count; i += lanes) {
    hn::StoreU(f(hn::LoadU(d, x + i), hn::LoadU(d, y + i), hn::LoadU(d, z + i)), d, out + i);
  }
  if (i < count) {
    HWY_ALIGN double bx[kLanesMax];
    HWY_ALIGN double by[kLanesMax];
    HWY_ALIGN double bz[kLanesMax];
    HWY_ALIGN double bo[kLanesMax];
    const std::size_t rest = count - i;
    for (std::size_t k = 0; k < lanes; ++k) {
      const std::size_t from = k < rest ? i + k : count - 1;
      bx[k] = x[from];
      by[k] = y[from];
      bz[k] = z[from];
    }
    hn::Store(f(hn::Load(d, bx), hn::Load(d, by), hn::Load(d, bz)), d, bo);
    std::copy(bo, bo + rest, out + i);
  }
}

/// MakeInt32Range on every lane; the rare lanes that need folding are
/// folded by libnoise's own function.
HWY_INLINE V Fold(D d, V v)
{
  const auto big = hn::Abs(v) >= hn::Set(d, 1073741824.0);
  if (HWY_LIKELY(hn::AllFalse(d, big))) {
    return v;
  }
  HWY_ALIGN double lanes[kLanesMax];
  hn::Store(v, d, lanes);
  for (std::size_t i = 0; i < hn::Lanes(d); ++i) {
    lanes[i] = noise::MakeInt32Range(lanes[i]);
  }
  return hn::Load(d, lanes);
}

/// (x > 0.0 ? (int)x : (int)x - 1) as a double.
HWY_INLINE V CellBelow(D d, V v)
{
  const V t = hn::Trunc(v);
  return hn::IfThenElse(v > hn::Zero(d), t, t - hn::Set(d, 1.0));
}

template <int Quality>
HWY_INLINE V Ease(D d, V a)
{
  if (Quality == noise::QUALITY_FAST) {
    return a;
  }
  if (Quality == noise::QUALITY_STD) {
    return a * a * (hn::Set(d, 3.0) - hn::Set(d, 2.0) * a);
  }
  const V a3 = a * a * a;
  const V a4 = a3 * a;
  const V a5 = a4 * a;
  return (hn::Set(d, 6.0) * a5) - (hn::Set(d, 15.0) * a4) + (hn::Set(d, 10.0) * a3);
}

HWY_INLINE V Lerp(D d, V n0, V n1, V a)
{
  return ((hn::Set(d, 1.0) - a) * n0) + (a * n1);
}

/// The gradient vectors of the table rows h. Not the processor's gather
/// instruction: where microcode guards gathers against leaking data they
/// are several times slower than plain loads. With 256-bit vectors each
/// row is one load and four rows are transposed; narrower sets load lane
/// by lane.
HWY_INLINE void Gradients(D d, DI di, VI h, const double* table, V& gx, V& gy, V& gz)
{
  HWY_ALIGN std::int32_t index[kLanesMax];
  hn::Store(h, di, index);
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
  const hn::Full256<double> d4;
  const auto four = [&](std::size_t at, hn::Vec<decltype(d4)>& x, hn::Vec<decltype(d4)>& y,
                        hn::Vec<decltype(d4)>& z) {
    const auto r0 = hn::LoadU(d4, table + 4 * index[at]);
    const auto r1 = hn::LoadU(d4, table + 4 * index[at + 1]);
    const auto r2 = hn::LoadU(d4, table + 4 * index[at + 2]);
    const auto r3 = hn::LoadU(d4, table + 4 * index[at + 3]);
    // Within each 128-bit half: (x0 x1 | z0 z1), (y0 y1 | w0 w1), ...
    const auto t0 = hn::InterleaveLower(d4, r0, r1);
    const auto t1 = hn::InterleaveUpper(d4, r0, r1);
    const auto t2 = hn::InterleaveLower(d4, r2, r3);
    const auto t3 = hn::InterleaveUpper(d4, r2, r3);
    x = hn::ConcatLowerLower(d4, t2, t0);
    z = hn::ConcatUpperUpper(d4, t2, t0);
    y = hn::ConcatLowerLower(d4, t3, t1);
  };
#if HWY_TARGET == HWY_AVX2
  four(0, gx, gy, gz);
#else
  hn::Vec<decltype(d4)> xl, yl, zl, xh, yh, zh;
  four(0, xl, yl, zl);
  four(4, xh, yh, zh);
  gx = hn::Combine(d, xh, xl);
  gy = hn::Combine(d, yh, yl);
  gz = hn::Combine(d, zh, zl);
#endif
#else
  HWY_ALIGN double ax[kLanesMax], ay[kLanesMax], az[kLanesMax];
  for (std::size_t i = 0; i < hn::Lanes(d); ++i) {
    const double* row = table + 4 * index[i];
    ax[i] = row[0];
    ay[i] = row[1];
    az[i] = row[2];
  }
  gx = hn::Load(d, ax);
  gy = hn::Load(d, ay);
  gz = hn::Load(d, az);
#endif
}

/// libnoise's interpolation of the eight corners' gradient noise, in its
/// order; corner(i, j, k, ...) gives the corner (x0 + i, y0 + j, z0 + k).
/// The corner sources below are inlined whole, so that the octave loop
/// keeps its values in registers instead of calling out for each corner.
template <class G>
HWY_INLINE V Trilinear(D d, V xs, V ys, V zs, V fx0, V fx1, V fy0, V fy1, V fz0, V fz1, const G& corner)
{
  V n0 = corner.At(0, 0, 0, fx0, fy0, fz0);
  V n1 = corner.At(1, 0, 0, fx1, fy0, fz0);
  V ix0 = Lerp(d, n0, n1, xs);
  n0 = corner.At(0, 1, 0, fx0, fy1, fz0);
  n1 = corner.At(1, 1, 0, fx1, fy1, fz0);
  V ix1 = Lerp(d, n0, n1, xs);
  const V iy0 = Lerp(d, ix0, ix1, ys);
  n0 = corner.At(0, 0, 1, fx0, fy0, fz1);
  n1 = corner.At(1, 0, 1, fx1, fy0, fz1);
  ix0 = Lerp(d, n0, n1, xs);
  n0 = corner.At(0, 1, 1, fx0, fy1, fz1);
  n1 = corner.At(1, 1, 1, fx1, fy1, fz1);
  ix1 = Lerp(d, n0, n1, xs);
  const V iy1 = Lerp(d, ix0, ix1, ys);
  return Lerp(d, iy0, iy1, zs);
}

/// GradientNoise3D's product with the gradient (gx, gy, gz).
HWY_INLINE V Dot(D d, V gx, V gy, V gz, V fx, V fy, V fz)
{
  return ((gx * fx) + (gy * fy) + (gz * fz)) * hn::Set(d, 2.12);
}

/// The table row of a lattice hash sum (seed's term included).
HWY_INLINE const double* Row(std::uint32_t h)
{
  // libnoise shifts a signed int; bits 8 to 15 are the same either way.
  return noise::g_randomVectors + 4 * ((h ^ (h >> 8)) & 0xffu);
}

/// Keeps the table reads after it where they are. The compiler would
/// otherwise read the gradients both cell cases share before it knows which
/// case it is in, and hold them all at once: more than the registers take.
HWY_INLINE void ReadsStayHere()
{
  asm volatile("" ::: "memory");
}

/// The table entries (row * 4) of the corners along x of a shared cell:
/// entry[4 * i + 2 * k + j] for the corner (x0 + i, y0 + j, z0 + k), i below
/// Columns. hx, hy and hz are the lattice's terms of lane 0's cell, the
/// seed's added to hy. Four hashes at a time in a 128-bit vector: on the
/// scalar side they cost more than the corners' arithmetic.
template <int Columns>
HWY_INLINE void SharedRows(std::uint32_t hx, std::uint32_t hy, std::uint32_t hz, std::uint32_t* entry)
{
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
  const hn::Full128<std::uint32_t> du;
  HWY_ALIGN static constexpr std::uint32_t kYZ[4] = {0u, 31337u, 6971u, 31337u + 6971u};
  // 32-bit wrapping sums, like libnoise's int arithmetic.
  const auto yz = hn::Load(du, kYZ) + hn::Set(du, hy + hz);
  for (int i = 0; i < Columns; ++i) {
    auto h = yz + hn::Set(du, hx + static_cast<std::uint32_t>(i) * 1619u);
    // libnoise shifts a signed int; bits 8 to 15 are the same either way.
    h = hn::And(hn::Xor(h, hn::ShiftRight<8>(h)), hn::Set(du, 0xffu));
    hn::Store(hn::ShiftLeft<2>(h), du, entry + 4 * i);
  }
#else
  for (int i = 0; i < Columns; ++i) {
    for (int k = 0; k < 2; ++k) {
      for (int j = 0; j < 2; ++j) {
        const std::uint32_t h = hx + static_cast<std::uint32_t>(i) * 1619u + hy + j * 31337u + hz + k * 6971u;
        entry[4 * i + 2 * k + j] = ((h ^ (h >> 8)) & 0xffu) << 2;
      }
    }
  }
#endif
}

/// Every lane in one cell: each corner's row hashed once for the vector
/// and its gradient broadcast to the lanes.
struct OneCell
{
  HWY_ALIGN std::uint32_t entry[8];
  HWY_INLINE V At(int i, int j, int k, V fx, V fy, V fz) const
  {
    const D d;
    const double* r = noise::g_randomVectors + entry[4 * i + 2 * k + j];
    return Dot(d, hn::Set(d, r[0]), hn::Set(d, r[1]), hn::Set(d, r[2]), fx, fy, fz);
  }
};

/// The lanes in two neighbouring cells along x: lanes in the second take
/// the next row along x.
struct TwoCells
{
  HWY_ALIGN std::uint32_t entry[12];
  hn::Mask<D> second;
  HWY_INLINE V At(int i, int j, int k, V fx, V fy, V fz) const
  {
    const D d;
    const double* r0 = noise::g_randomVectors + entry[4 * i + 2 * k + j];
    const double* r1 = noise::g_randomVectors + entry[4 * (i + 1) + 2 * k + j];
    return Dot(d, hn::IfThenElse(second, hn::Set(d, r1[0]), hn::Set(d, r0[0])),
               hn::IfThenElse(second, hn::Set(d, r1[1]), hn::Set(d, r0[1])),
               hn::IfThenElse(second, hn::Set(d, r1[2]), hn::Set(d, r0[2])), fx, fy, fz);
  }
};

/// Lanes in any cells: each lane's hash and row of its own.
struct AnyCells
{
  VI hx[2];
  VI hy[2];
  VI hz[2];
  VI hs;
  HWY_INLINE V At(int i, int j, int k, V fx, V fy, V fz) const
  {
    const D d;
    const DI di;
    VI h = hx[i] + hy[j] + hz[k] + hs;
    h = hn::Xor(h, hn::ShiftRight<8>(h));
    h = hn::And(h, hn::Set(di, 0xff));
    V gx, gy, gz;
    Gradients(d, di, h, noise::g_randomVectors, gx, gy, gz);
    return Dot(d, gx, gy, gz, fx, fy, fz);
  }
};

/// GradientCoherentNoise3D on every lane of points already folded into
/// the 32-bit range.
template <int Quality>
HWY_INLINE V Coherent(D d, V x, V y, V z, std::uint32_t seed)
{
  const DI di;
  const V one = hn::Set(d, 1.0);
  const V x0 = CellBelow(d, x);
  const V y0 = CellBelow(d, y);
  const V z0 = CellBelow(d, z);
  const V fx0 = x - x0, fx1 = x - (x0 + one);
  const V fy0 = y - y0, fy1 = y - (y0 + one);
  const V fz0 = z - z0, fz1 = z - (z0 + one);
  const V xs = Ease<Quality>(d, fx0);
  const V ys = Ease<Quality>(d, fy0);
  const V zs = Ease<Quality>(d, fz0);

  // Along a map's row the lanes mostly share their lattice cell, or lie in
  // two neighbouring ones along x: then the corners' rows are hashed once,
  // for lane 0's cell and the next along x, and their gradients handed to
  // the lanes whole instead of read lane by lane. Sets of one or two lanes
  // read their gradients more cheaply than they would make the test
  // (measured).
  if (kLanesMax >= 4) {
    const double xa = hn::GetLane(x0);
    const double ya = hn::GetLane(y0);
    const double za = hn::GetLane(z0);
    const V dxCell = x0 - hn::Set(d, xa);
    const auto second = dxCell == one;
    const auto sameYZ = hn::And(y0 == hn::Set(d, ya), z0 == hn::Set(d, za));
    if (hn::AllTrue(d, hn::And(sameYZ, hn::Or(dxCell == hn::Zero(d), second)))) {
      const auto hashOf = [](double cell) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(cell)); };
      const std::uint32_t hx = hashOf(xa) * 1619u;
      const std::uint32_t hy = hashOf(ya) * 31337u + seed * 1013u;
      const std::uint32_t hz = hashOf(za) * 6971u;
      if (hn::AllFalse(d, second)) {
        ReadsStayHere();
        OneCell cell;
        SharedRows<2>(hx, hy, hz, cell.entry);
        return Trilinear(d, xs, ys, zs, fx0, fx1, fy0, fy1, fz0, fz1, cell);
      }
      ReadsStayHere();
      TwoCells cells;
      cells.second = second;
      SharedRows<3>(hx, hy, hz, cells.entry);
      return Trilinear(d, xs, ys, zs, fx0, fx1, fy0, fy1, fz0, fz1, cells);
    }
  }

  AnyCells cells;
  cells.hx[0] = hn::DemoteTo(di, x0) * hn::Set(di, 1619);
  cells.hy[0] = hn::DemoteTo(di, y0) * hn::Set(di, 31337);
  cells.hz[0] = hn::DemoteTo(di, z0) * hn::Set(di, 6971);
  cells.hx[1] = cells.hx[0] + hn::Set(di, 1619);
  cells.hy[1] = cells.hy[0] + hn::Set(di, 31337);
  cells.hz[1] = cells.hz[0] + hn::Set(di, 6971);
  cells.hs = hn::Set(di, static_cast<std::int32_t>(seed * 1013u));
  return Trilinear(d, xs, ys, zs, fx0, fx1, fy0, fy1, fz0, fz1, cells);
}

/// Coherent noise at points that need libnoise's folding into the 32-bit
/// range; lanes that are not a number after it (an infinite or NaN
/// coordinate) are left to libnoise's own function. Out of line: the octave
/// loop seldom comes here, and its registers stay its own.
template <int Quality>
HWY_NOINLINE V CoherentFolded(V x, V y, V z, std::uint32_t seed)
{
  const D d;
  x = Fold(d, x);
  y = Fold(d, y);
  z = Fold(d, z);
  V signal = Coherent<Quality>(d, x, y, z, seed);
  const V sum = hn::Abs(x) + hn::Abs(y) + hn::Abs(z);
  if (hn::AllTrue(d, sum < hn::Set(d, 4294967296.0))) {
    return signal;
  }
  HWY_ALIGN double lx[kLanesMax], ly[kLanesMax], lz[kLanesMax], ls[kLanesMax], lsum[kLanesMax];
  hn::Store(x, d, lx);
  hn::Store(y, d, ly);
  hn::Store(z, d, lz);
  hn::Store(signal, d, ls);
  hn::Store(sum, d, lsum);
  for (std::size_t i = 0; i < hn::Lanes(d); ++i) {
    if (!(lsum[i] < 4294967296.0)) {
      ls[i] = noise::GradientCoherentNoise3D(lx[i], ly[i], lz[i], static_cast<int>(seed),
                                             static_cast<noise::NoiseQuality>(Quality));
    }
  }
  return hn::Load(d, ls);
}

/// libnoise's MakeInt32Range then GradientCoherentNoise3D on every lane.
/// Where every coordinate lies within 2^30 the folding leaves it as it is
/// and the lattice numbers fit: the common case, inlined.
template <int Quality>
HWY_INLINE V CoherentChecked(D d, V x, V y, V z, std::uint32_t seed)
{
  const V limit = hn::Set(d, 1073741824.0);
  if (HWY_LIKELY(hn::AllTrue(d, hn::And(hn::And(hn::Abs(x) < limit, hn::Abs(y) < limit), hn::Abs(z) < limit)))) {
    return Coherent<Quality>(d, x, y, z, seed);
  }
  return CoherentFolded<Quality>(x, y, z, seed);
}

template <int Quality, int Kind>
void FractalWith(const FractalParams& p, const double* x, const double* y, const double* z, double* out, int n)
{
  const D d;
  const V frequency = hn::Set(d, p.frequency);
  const V lacunarity = hn::Set(d, p.lacunarity);
  Drive(x, y, z, out, n, [&](V vx, V vy, V vz) {
    vx = vx * frequency;
    vy = vy * frequency;
    vz = vz * frequency;
    V value = hn::Zero(d);
    V weight = hn::Set(d, 1.0);
    double persistence = 1.0;
    for (int octave = 0; octave < p.octaves; ++octave) {
      const std::uint32_t seed = static_cast<std::uint32_t>(p.seed) + static_cast<std::uint32_t>(octave);
      if (Kind == static_cast<int>(FractalKind::RidgedMulti)) {
        V signal = CoherentChecked<Quality>(d, vx, vy, vz, seed & 0x7fffffffu);
        signal = hn::Abs(signal);
        signal = hn::Set(d, 1.0) - signal;
        signal = signal * signal;
        signal = signal * weight;
        weight = signal * hn::Set(d, 2.0);
        weight = hn::IfThenElse(weight > hn::Set(d, 1.0), hn::Set(d, 1.0), weight);
        weight = hn::IfThenElse(weight < hn::Zero(d), hn::Zero(d), weight);
        value = value + (signal * hn::Set(d, p.spectralWeights[octave]));
      } else {
        V signal = CoherentChecked<Quality>(d, vx, vy, vz, seed);
        if (Kind == static_cast<int>(FractalKind::Billow)) {
          signal = hn::Set(d, 2.0) * hn::Abs(signal) - hn::Set(d, 1.0);
        }
        value = value + signal * hn::Set(d, persistence);
      }
      vx = vx * lacunarity;
      vy = vy * lacunarity;
      vz = vz * lacunarity;
      persistence *= p.persistence;
    }
    if (Kind == static_cast<int>(FractalKind::Billow)) {
      value = value + hn::Set(d, 0.5);
    } else if (Kind == static_cast<int>(FractalKind::RidgedMulti)) {
      value = (value * hn::Set(d, 1.25)) - hn::Set(d, 1.0);
    }
    return value;
  });
}

template <int Kind>
void FractalOfKind(const FractalParams& p, const double* x, const double* y, const double* z, double* out, int n)
{
  switch (p.quality) {
  case noise::QUALITY_FAST:
    FractalWith<noise::QUALITY_FAST, Kind>(p, x, y, z, out, n);
    break;
  case noise::QUALITY_STD:
    FractalWith<noise::QUALITY_STD, Kind>(p, x, y, z, out, n);
    break;
  default:
    FractalWith<noise::QUALITY_BEST, Kind>(p, x, y, z, out, n);
    break;
  }
}

void FractalImpl(const FractalParams& p, const double* x, const double* y, const double* z, double* out, int n)
{
  switch (p.kind) {
  case FractalKind::Perlin:
    FractalOfKind<static_cast<int>(FractalKind::Perlin)>(p, x, y, z, out, n);
    break;
  case FractalKind::Billow:
    FractalOfKind<static_cast<int>(FractalKind::Billow)>(p, x, y, z, out, n);
    break;
  case FractalKind::RidgedMulti:
    FractalOfKind<static_cast<int>(FractalKind::RidgedMulti)>(p, x, y, z, out, n);
    break;
  }
}

/// ValueNoise3D from the hash sum before the seed's term.
HWY_INLINE V ValueNoise(D d, VI base, std::uint32_t seed)
{
  const DI di;
  VI v = hn::And(base + hn::Set(di, static_cast<std::int32_t>(seed * 1013u)), hn::Set(di, 0x7fffffff));
  v = hn::Xor(hn::ShiftRight<13>(v), v);
  // No mask after the product: the library as built returns it whole (its
  // compiler took the product for non-negative and dropped the mask), and
  // the library's values are the ones to give.
  v = v * (v * v * hn::Set(di, 60493) + hn::Set(di, 19990303)) + hn::Set(di, 1376312589);
  // Dividing by 2^30 and multiplying by 2^-30 give the same bits; the
  // product costs a fraction of the quotient.
  return hn::Set(d, 1.0) - (hn::PromoteTo(d, v) * hn::Set(d, 1.0 / 1073741824.0));
}

HWY_INLINE VI LatticeHash(DI di, VI x, VI y, VI z)
{
  return x * hn::Set(di, 1619) + y * hn::Set(di, 31337) + z * hn::Set(di, 6971);
}

/// The most cells a vector's shared search covers; beyond it the lanes lie
/// so far apart that searching each lane's own cells is cheaper.
constexpr int kVoronoiTableMax = 400;

/// The seed points of a box of cells, in libnoise's search order (z, then
/// y, then x, each ascending).
struct VoronoiTable
{
  bool valid = false;
  int x0 = 0, y0 = 0, z0 = 0;
  int nx = 0, ny = 0, nz = 0;
  HWY_ALIGN double px[kVoronoiTableMax + kLanesMax];
  HWY_ALIGN double py[kVoronoiTableMax + kLanesMax];
  HWY_ALIGN double pz[kVoronoiTableMax + kLanesMax];
};

HWY_INLINE void FillVoronoiTable(D d, VoronoiTable& t, std::uint32_t seed)
{
  const DI di;
  const int lanes = static_cast<int>(hn::Lanes(d));
  int k = 0;
  for (int z = 0; z < t.nz; ++z) {
    const VI zCur = hn::Set(di, t.z0 + z);
    const V zCurD = hn::PromoteTo(d, zCur);
    for (int y = 0; y < t.ny; ++y) {
      const VI yCur = hn::Set(di, t.y0 + y);
      const V yCurD = hn::PromoteTo(d, yCur);
      // A row's last vector runs into the next row's entries, which that
      // row then writes over; the table's tail takes the last overrun.
      for (int x = 0; x < t.nx; x += lanes) {
        const VI xCur = hn::Iota(di, t.x0 + x);
        const VI base = LatticeHash(di, xCur, yCur, zCur);
        hn::StoreU(hn::PromoteTo(d, xCur) + ValueNoise(d, base, seed), d, t.px + k + x);
        hn::StoreU(yCurD + ValueNoise(d, base, seed + 1u), d, t.py + k + x);
        hn::StoreU(zCurD + ValueNoise(d, base, seed + 2u), d, t.pz + k + x);
      }
      k += t.nx;
    }
  }
  t.valid = true;
}

/// libnoise's search for the nearest seed point, over the table's cells:
/// each cell's point is computed once for every lane. Masked: the lanes lie
/// in different cells, and each lane takes only the cells within two of its
/// own; the table's order keeps each lane's cells in libnoise's order, so
/// ties go the same way. best is the table index of each lane's nearest.
template <bool Masked>
HWY_INLINE void SearchVoronoiTable(D d, const VoronoiTable& t, V vx, V vy, V vz, V xc, V yc, V zc, V& minDist,
                                   V& best)
{
  const V one = hn::Set(d, 1.0);
  const V two = hn::Set(d, 2.0);
  V index = hn::Zero(d);
  int k = 0;
  for (int z = 0; z < t.nz; ++z) {
    const auto zNear = hn::Abs(hn::Set(d, static_cast<double>(t.z0 + z)) - zc) <= two;
    for (int y = 0; y < t.ny; ++y) {
      const auto yzNear = hn::And(zNear, hn::Abs(hn::Set(d, static_cast<double>(t.y0 + y)) - yc) <= two);
      for (int x = 0; x < t.nx; ++x, ++k) {
        const V xDist = hn::Set(d, t.px[k]) - vx;
        const V yDist = hn::Set(d, t.py[k]) - vy;
        const V zDist = hn::Set(d, t.pz[k]) - vz;
        const V dist = xDist * xDist + yDist * yDist + zDist * zDist;
        auto nearer = dist < minDist;
        if (Masked) {
          const auto xNear = hn::Abs(hn::Set(d, static_cast<double>(t.x0 + x)) - xc) <= two;
          nearer = hn::And(nearer, hn::And(yzNear, xNear));
        }
        minDist = hn::IfThenElse(nearer, dist, minDist);
        best = hn::IfThenElse(nearer, index, best);
        index = index + one;
      }
    }
  }
}

/// libnoise's search, each lane over its own 5 x 5 x 5 cells.
HWY_INLINE void SearchVoronoiLanes(D d, V vx, V vy, V vz, V xc, V yc, V zc, std::uint32_t seed, V& xCandidate,
                                   V& yCandidate, V& zCandidate)
{
  const DI di;
  const VI base0 = LatticeHash(di, hn::DemoteTo(di, xc), hn::DemoteTo(di, yc), hn::DemoteTo(di, zc));
  V minDist = hn::Set(d, 2147483647.0);
  for (int dz = -2; dz <= 2; ++dz) {
    const V zCurD = zc + hn::Set(d, static_cast<double>(dz));
    for (int dy = -2; dy <= 2; ++dy) {
      const V yCurD = yc + hn::Set(d, static_cast<double>(dy));
      for (int dx = -2; dx <= 2; ++dx) {
        const V xCurD = xc + hn::Set(d, static_cast<double>(dx));
        // The neighbour's hash from the cell's: 32-bit wrapping sums give
        // the same bits in any order.
        const VI base = base0 + hn::Set(di, dx * 1619 + dy * 31337 + dz * 6971);
        const V xPos = xCurD + ValueNoise(d, base, seed);
        const V yPos = yCurD + ValueNoise(d, base, seed + 1u);
        const V zPos = zCurD + ValueNoise(d, base, seed + 2u);
        const V xDist = xPos - vx;
        const V yDist = yPos - vy;
        const V zDist = zPos - vz;
        const V dist = xDist * xDist + yDist * yDist + zDist * zDist;
        const auto nearer = dist < minDist;
        minDist = hn::IfThenElse(nearer, dist, minDist);
        xCandidate = hn::IfThenElse(nearer, xPos, xCandidate);
        yCandidate = hn::IfThenElse(nearer, yPos, yCandidate);
        zCandidate = hn::IfThenElse(nearer, zPos, zCandidate);
      }
    }
  }
}

void VoronoiImpl(const VoronoiParams& p, const double* x, const double* y, const double* z, double* out,
                 std::uint8_t* bad, int n)
{
  const D d;
  const DI di;
  const V frequency = hn::Set(d, p.frequency);
  const std::uint32_t seed = static_cast<std::uint32_t>(p.seed);
  const double limit = 1073741824.0;
  // Neighbouring points mostly share their cells: the seed points of the
  // cells around a vector's lanes are kept while the next vectors need
  // the same ones.
  VoronoiTable table;
  Drive(x, y, z, out, n, [&](V vx, V vy, V vz) {
    vx = vx * frequency;
    vy = vy * frequency;
    vz = vz * frequency;
    const V xc = CellBelow(d, vx);
    const V yc = CellBelow(d, vy);
    const V zc = CellBelow(d, vz);
    V xCandidate = hn::Zero(d);
    V yCandidate = hn::Zero(d);
    V zCandidate = hn::Zero(d);
    const V vlimit = hn::Set(d, limit);
    bool shared = false;
    if (hn::AllTrue(d, hn::And(hn::And(hn::Abs(vx) < vlimit, hn::Abs(vy) < vlimit), hn::Abs(vz) < vlimit))) {
      // Cell numbers lie within +-2^30 here; their differences are exact
      // doubles.
      const double xLowD = hn::GetLane(hn::MinOfLanes(d, xc));
      const double yLowD = hn::GetLane(hn::MinOfLanes(d, yc));
      const double zLowD = hn::GetLane(hn::MinOfLanes(d, zc));
      const double nxD = hn::GetLane(hn::MaxOfLanes(d, xc)) - xLowD + 5.0;
      const double nyD = hn::GetLane(hn::MaxOfLanes(d, yc)) - yLowD + 5.0;
      const double nzD = hn::GetLane(hn::MaxOfLanes(d, zc)) - zLowD + 5.0;
      if (nxD * nyD * nzD <= kVoronoiTableMax) {
        shared = true;
        const int xLow = static_cast<int>(xLowD);
        const int yLow = static_cast<int>(yLowD);
        const int zLow = static_cast<int>(zLowD);
        const int nx = static_cast<int>(nxD);
        const int ny = static_cast<int>(nyD);
        const int nz = static_cast<int>(nzD);
        if (!table.valid || table.x0 != xLow - 2 || table.y0 != yLow - 2 || table.z0 != zLow - 2 ||
            table.nx != nx || table.ny != ny || table.nz != nz) {
          table.x0 = xLow - 2;
          table.y0 = yLow - 2;
          table.z0 = zLow - 2;
          table.nx = nx;
          table.ny = ny;
          table.nz = nz;
          FillVoronoiTable(d, table, seed);
        }
        V minDist = hn::Set(d, 2147483647.0);
        V best = hn::Set(d, -1.0);
        if (nx == 5 && ny == 5 && nz == 5) {
          SearchVoronoiTable<false>(d, table, vx, vy, vz, xc, yc, zc, minDist, best);
        } else {
          SearchVoronoiTable<true>(d, table, vx, vy, vz, xc, yc, zc, minDist, best);
        }
        HWY_ALIGN double index[kLanesMax];
        HWY_ALIGN double cx[kLanesMax], cy[kLanesMax], cz[kLanesMax];
        hn::Store(best, d, index);
        for (std::size_t i = 0; i < hn::Lanes(d); ++i) {
          // No nearer point than the start's: libnoise keeps (0, 0, 0).
          const int k = static_cast<int>(index[i]);
          cx[i] = k < 0 ? 0.0 : table.px[k];
          cy[i] = k < 0 ? 0.0 : table.py[k];
          cz[i] = k < 0 ? 0.0 : table.pz[k];
        }
        xCandidate = hn::Load(d, cx);
        yCandidate = hn::Load(d, cy);
        zCandidate = hn::Load(d, cz);
      }
    }
    if (!shared) {
      SearchVoronoiLanes(d, vx, vy, vz, xc, yc, zc, seed, xCandidate, yCandidate, zCandidate);
    }
    V value = hn::Zero(d);
    if (p.distance) {
      const V xDist = xCandidate - vx;
      const V yDist = yCandidate - vy;
      const V zDist = zCandidate - vz;
      value = (hn::Sqrt(xDist * xDist + yDist * yDist + zDist * zDist)) * hn::Set(d, noise::SQRT_3) -
              hn::Set(d, 1.0);
    }
    const VI base = LatticeHash(di, hn::DemoteTo(di, hn::Floor(xCandidate)), hn::DemoteTo(di, hn::Floor(yCandidate)),
                                hn::DemoteTo(di, hn::Floor(zCandidate)));
    return value + (hn::Set(d, p.displacement) * ValueNoise(d, base, 0u));
  });
  // Lanes whose cell numbers would leave the 32-bit range are the
  // caller's to compute.
  for (int i = 0; i < n; ++i) {
    const double fx = x[i] * p.frequency;
    const double fy = y[i] * p.frequency;
    const double fz = z[i] * p.frequency;
    bad[i] = !(std::abs(fx) < limit && std::abs(fy) < limit && std::abs(fz) < limit);
  }
}

void ShellsImpl(double frequency, bool spheres, const double* x, const double* y, const double* z, double* out,
                int n)
{
  const D d;
  const V f = hn::Set(d, frequency);
  const V one = hn::Set(d, 1.0);
  Drive(x, y, z, out, n, [&](V vx, V vy, V vz) {
    vx = vx * f;
    vz = vz * f;
    V distFromCenter;
    if (spheres) {
      vy = vy * f;
      distFromCenter = hn::Sqrt(vx * vx + vy * vy + vz * vz);
    } else {
      distFromCenter = hn::Sqrt(vx * vx + vz * vz);
    }
    const V smaller = distFromCenter - hn::Floor(distFromCenter);
    const V larger = one - smaller;
    const V nearest = hn::IfThenElse(smaller < larger, smaller, larger);
    return one - (nearest * hn::Set(d, 4.0));
  });
}

void CheckerboardImpl(const double* x, const double* y, const double* z, double* out, std::uint8_t* bad, int n)
{
  const D d;
  const DI di;
  Drive(x, y, z, out, n, [&](V vx, V vy, V vz) {
    const VI ix = hn::DemoteTo(di, hn::Floor(vx));
    const VI iy = hn::DemoteTo(di, hn::Floor(vy));
    const VI iz = hn::DemoteTo(di, hn::Floor(vz));
    const VI odd = hn::And(hn::Xor(hn::Xor(ix, iy), iz), hn::Set(di, 1));
    const V oddD = hn::PromoteTo(d, odd);
    return hn::IfThenElse(oddD > hn::Zero(d), hn::Set(d, -1.0), hn::Set(d, 1.0));
  });
  // Beyond 2^30 libnoise folds the coordinates first: those lanes are the
  // caller's.
  const double limit = 1073741824.0;
  for (int i = 0; i < n; ++i) {
    bad[i] = !(std::abs(x[i]) < limit && std::abs(y[i]) < limit && std::abs(z[i]) < limit);
  }
}

// The element-wise modules: plain loops, which the compiler turns into
// vector code for this target; each keeps libnoise's expression.

void BinaryImpl(Binary op, const double* a, const double* b, double* out, int n)
{
  switch (op) {
  case Binary::Add:
    for (int i = 0; i < n; ++i) {
      out[i] = a[i] + b[i];
    }
    break;
  case Binary::Max:
    for (int i = 0; i < n; ++i) {
      out[i] = a[i] > b[i] ? a[i] : b[i];
    }
    break;
  case Binary::Min:
    for (int i = 0; i < n; ++i) {
      out[i] = a[i] < b[i] ? a[i] : b[i];
    }
    break;
  case Binary::Multiply:
    for (int i = 0; i < n; ++i) {
      out[i] = a[i] * b[i];
    }
    break;
  }
}

void ScaleBiasImpl(double scale, double bias, const double* in, double* out, int n)
{
  for (int i = 0; i < n; ++i) {
    out[i] = in[i] * scale + bias;
  }
}

void AbsImpl(const double* in, double* out, int n)
{
  for (int i = 0; i < n; ++i) {
    out[i] = std::fabs(in[i]);
  }
}

void InvertImpl(const double* in, double* out, int n)
{
  for (int i = 0; i < n; ++i) {
    out[i] = -in[i];
  }
}

void ClampImpl(double lower, double upper, const double* in, double* out, int n)
{
  for (int i = 0; i < n; ++i) {
    const double v = in[i];
    out[i] = v < lower ? lower : (v > upper ? upper : v);
  }
}

void BlendImpl(const double* a, const double* b, const double* c, double* out, int n)
{
  for (int i = 0; i < n; ++i) {
    const double alpha = (c[i] + 1.0) / 2.0;
    out[i] = ((1.0 - alpha) * a[i]) + (alpha * b[i]);
  }
}

void ScaleImpl(double factor, const double* in, double* out, int n)
{
  for (int i = 0; i < n; ++i) {
    out[i] = in[i] * factor;
  }
}

void OffsetImpl(double offset, const double* in, double* out, int n)
{
  for (int i = 0; i < n; ++i) {
    out[i] = in[i] + offset;
  }
}

void DistortImpl(const double* in, const double* a, double factor, double* out, int n)
{
  for (int i = 0; i < n; ++i) {
    out[i] = in[i] + (a[i] * factor);
  }
}

void SumImpl(const double* a, const double* b, double* out, int n)
{
  for (int i = 0; i < n; ++i) {
    out[i] = a[i] + b[i];
  }
}

void RowImpl(const double* m, const double* x, const double* y, const double* z, double* out, int n)
{
  const double m0 = m[0], m1 = m[1], m2 = m[2];
  for (int i = 0; i < n; ++i) {
    out[i] = (m0 * x[i]) + (m1 * y[i]) + (m2 * z[i]);
  }
}

int SelectPlanImpl(double lower, double upper, double falloff, const double* control, std::uint8_t* which,
                   double* alpha, std::uint8_t* swapped, int n)
{
  int seen = 0;
  if (falloff > 0.0) {
    const double lowerLow = lower - falloff;
    const double lowerHigh = lower + falloff;
    const double upperLow = upper - falloff;
    const double upperHigh = upper + falloff;
    for (int i = 0; i < n; ++i) {
      const double c = control[i];
      if (c < lowerLow) {
        which[i] = 0;
      } else if (c < lowerHigh) {
        which[i] = 2;
        swapped[i] = 0;
        const double a = (c - lowerLow) / (lowerHigh - lowerLow);
        alpha[i] = a * a * (3.0 - 2.0 * a);
      } else if (c < upperLow) {
        which[i] = 1;
      } else if (c < upperHigh) {
        which[i] = 2;
        swapped[i] = 1;
        const double a = (c - upperLow) / (upperHigh - upperLow);
        alpha[i] = a * a * (3.0 - 2.0 * a);
      } else {
        which[i] = 0;
      }
      seen |= 1 << which[i];
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const double c = control[i];
      which[i] = (c < lower || c > upper) ? 0 : 1;
      seen |= 1 << which[i];
    }
  }
  return seen;
}

void SelectApplyImpl(const std::uint8_t* which, const double* alpha, const std::uint8_t* swapped, const double* a,
                     const double* b, double* out, int n)
{
  for (int i = 0; i < n; ++i) {
    if (which[i] == 0) {
      out[i] = a[i];
    } else if (which[i] == 1) {
      out[i] = b[i];
    } else {
      const double n0 = swapped[i] ? b[i] : a[i];
      const double n1 = swapped[i] ? a[i] : b[i];
      out[i] = ((1.0 - alpha[i]) * n0) + (alpha[i] * n1);
    }
  }
}

void CurveImpl(const double* inputs, const double* outputs, int count, const double* in, double* out, int n)
{
  const auto clampIndex = [count](int i) { return i < 0 ? 0 : (i > count - 1 ? count - 1 : i); };
  for (int i = 0; i < n; ++i) {
    const double v = in[i];
    // The first point whose input lies above the value.
    const int pos = static_cast<int>(std::upper_bound(inputs, inputs + count, v) - inputs);
    const int i0 = clampIndex(pos - 2);
    const int i1 = clampIndex(pos - 1);
    const int i2 = clampIndex(pos);
    const int i3 = clampIndex(pos + 1);
    if (i1 == i2) {
      out[i] = outputs[i1];
      continue;
    }
    const double input0 = inputs[i1];
    const double input1 = inputs[i2];
    const double a = (v - input0) / (input1 - input0);
    const double n0 = outputs[i0], n1 = outputs[i1], n2 = outputs[i2], n3 = outputs[i3];
    const double pp = (n3 - n2) - (n0 - n1);
    const double q = (n0 - n1) - pp;
    const double r = n2 - n0;
    const double s = n1;
    out[i] = pp * a * a * a + q * a * a + r * a + s;
  }
}

void TerraceImpl(const double* points, int count, bool inverted, const double* in, double* out, int n)
{
  const auto clampIndex = [count](int i) { return i < 0 ? 0 : (i > count - 1 ? count - 1 : i); };
  for (int i = 0; i < n; ++i) {
    const double v = in[i];
    const int pos = static_cast<int>(std::upper_bound(points, points + count, v) - points);
    const int i0 = clampIndex(pos - 1);
    const int i1 = clampIndex(pos);
    if (i0 == i1) {
      out[i] = points[i1];
      continue;
    }
    double value0 = points[i0];
    double value1 = points[i1];
    double a = (v - value0) / (value1 - value0);
    if (inverted) {
      a = 1.0 - a;
      std::swap(value0, value1);
    }
    a *= a;
    out[i] = ((1.0 - a) * value0) + (a * value1);
  }
}

} // namespace HWY_NAMESPACE
} // namespace evaluator
} // namespace texmill
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace texmill
{
namespace evaluator
{

HWY_EXPORT(FractalImpl);
HWY_EXPORT(VoronoiImpl);
HWY_EXPORT(ShellsImpl);
HWY_EXPORT(CheckerboardImpl);
HWY_EXPORT(BinaryImpl);
HWY_EXPORT(ScaleBiasImpl);
HWY_EXPORT(AbsImpl);
HWY_EXPORT(InvertImpl);
HWY_EXPORT(ClampImpl);
HWY_EXPORT(BlendImpl);
HWY_EXPORT(ScaleImpl);
HWY_EXPORT(OffsetImpl);
HWY_EXPORT(DistortImpl);
HWY_EXPORT(SumImpl);
HWY_EXPORT(RowImpl);
HWY_EXPORT(SelectPlanImpl);
HWY_EXPORT(SelectApplyImpl);
HWY_EXPORT(CurveImpl);
HWY_EXPORT(TerraceImpl);

void FractalSpan(const FractalParams& params, const double* x, const double* y, const double* z, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(FractalImpl)(params, x, y, z, out, n);
}

void VoronoiSpan(const VoronoiParams& params, const double* x, const double* y, const double* z, double* out,
                 std::uint8_t* bad, int n)
{
  HWY_DYNAMIC_DISPATCH(VoronoiImpl)(params, x, y, z, out, bad, n);
}

void ShellsSpan(double frequency, bool spheres, const double* x, const double* y, const double* z, double* out,
                int n)
{
  HWY_DYNAMIC_DISPATCH(ShellsImpl)(frequency, spheres, x, y, z, out, n);
}

void CheckerboardSpan(const double* x, const double* y, const double* z, double* out, std::uint8_t* bad, int n)
{
  HWY_DYNAMIC_DISPATCH(CheckerboardImpl)(x, y, z, out, bad, n);
}

void BinarySpan(Binary op, const double* a, const double* b, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(BinaryImpl)(op, a, b, out, n);
}

void ScaleBiasSpan(double scale, double bias, const double* in, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(ScaleBiasImpl)(scale, bias, in, out, n);
}

void AbsSpan(const double* in, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(AbsImpl)(in, out, n);
}

void InvertSpan(const double* in, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(InvertImpl)(in, out, n);
}

void ClampSpan(double lower, double upper, const double* in, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(ClampImpl)(lower, upper, in, out, n);
}

void BlendSpan(const double* a, const double* b, const double* c, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(BlendImpl)(a, b, c, out, n);
}

void ScaleSpan(double factor, const double* in, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(ScaleImpl)(factor, in, out, n);
}

void OffsetSpan(double offset, const double* in, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(OffsetImpl)(offset, in, out, n);
}

void DistortSpan(const double* in, const double* a, double factor, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(DistortImpl)(in, a, factor, out, n);
}

void SumSpan(const double* a, const double* b, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(SumImpl)(a, b, out, n);
}

void RowSpan(const double* m, const double* x, const double* y, const double* z, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(RowImpl)(m, x, y, z, out, n);
}

int SelectPlanSpan(double lower, double upper, double falloff, const double* control, std::uint8_t* which,
                   double* alpha, std::uint8_t* swapped, int n)
{
  return HWY_DYNAMIC_DISPATCH(SelectPlanImpl)(lower, upper, falloff, control, which, alpha, swapped, n);
}

void SelectApplySpan(const std::uint8_t* which, const double* alpha, const std::uint8_t* swapped, const double* a,
                     const double* b, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(SelectApplyImpl)(which, alpha, swapped, a, b, out, n);
}

void CurveSpan(const double* inputs, const double* outputs, int count, const double* in, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(CurveImpl)(inputs, outputs, count, in, out, n);
}

void TerraceSpan(const double* points, int count, bool inverted, const double* in, double* out, int n)
{
  HWY_DYNAMIC_DISPATCH(TerraceImpl)(points, count, inverted, in, out, n);
}

std::vector<std::int64_t> UsableTargets()
{
  std::vector<std::int64_t> targets;
  // Highway's targets are bits, better ones lower.
  for (std::int64_t bits = hwy::SupportedTargets() & HWY_TARGETS; bits != 0; bits &= bits - 1) {
    targets.push_back(bits & -bits);
  }
  return targets;
}

std::string TargetName(std::int64_t target)
{
  return hwy::TargetName(target);
}

void ForceTarget(std::int64_t target)
{
  hwy::SetSupportedTargetsForTest(target);
  hwy::GetChosenTarget().Update(hwy::SupportedTargets());
}

std::string CurrentTargetName()
{
  const std::vector<std::int64_t> targets = UsableTargets();
  return targets.empty() ? std::string("none") : TargetName(targets.front());
}

} // namespace evaluator
} // namespace texmill
#endif
