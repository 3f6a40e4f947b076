// kernels.h: the evaluator's work over runs of points, each compiled for
// every instruction set and picked at run time for the processor.
//
// Every kernel computes libnoise's expressions in libnoise's order of
// operations, so that each value carries the very bits libnoise's scalar
// code gives. Counts are at most kMaxSpan.

#ifndef TEXMILL_EVALUATOR_KERNELS_H
#define TEXMILL_EVALUATOR_KERNELS_H

#include <cstdint>
#include <string>
#include <vector>

namespace texmill
{
namespace evaluator
{

/// The most points one call takes.
constexpr int kMaxSpan = 1024;

enum class FractalKind : int
{
  Perlin,
  Billow,
  RidgedMulti
};

struct FractalParams
{
  FractalKind kind = FractalKind::Perlin;
  double frequency = 1.0;
  double lacunarity = 2.0;
  double persistence = 0.5;
  int octaves = 6;
  int seed = 0;
  int quality = 1;
  /// RidgedMulti: the weight of each octave.
  const double* spectralWeights = nullptr;
};

/// Perlin, Billow or RidgedMulti at n points.
void FractalSpan(const FractalParams& params, const double* x, const double* y, const double* z, double* out, int n);

struct VoronoiParams
{
  double frequency = 1.0;
  double displacement = 1.0;
  int seed = 0;
  bool distance = false;
};

/// Voronoi at n points; bad[i] is set to 1 where the point lies too far
/// out for the vector code (its value is then left to the caller).
void VoronoiSpan(const VoronoiParams& params, const double* x, const double* y, const double* z, double* out,
                 std::uint8_t* bad, int n);

/// Spheres (y taken into account) or Cylinders (y ignored).
void ShellsSpan(double frequency, bool spheres, const double* x, const double* y, const double* z, double* out,
                int n);

/// Checkerboard; bad[i] as for Voronoi.
void CheckerboardSpan(const double* x, const double* y, const double* z, double* out, std::uint8_t* bad, int n);

enum class Binary : int
{
  Add,
  Max,
  Min,
  Multiply
};
void BinarySpan(Binary op, const double* a, const double* b, double* out, int n);

/// out = in * scale + bias.
void ScaleBiasSpan(double scale, double bias, const double* in, double* out, int n);
void AbsSpan(const double* in, double* out, int n);
void InvertSpan(const double* in, double* out, int n);
void ClampSpan(double lower, double upper, const double* in, double* out, int n);
/// LinearInterp(a, b, (c + 1) / 2).
void BlendSpan(const double* a, const double* b, const double* c, double* out, int n);
/// out = in * factor.
void ScaleSpan(double factor, const double* in, double* out, int n);
/// out = in + offset.
void OffsetSpan(double offset, const double* in, double* out, int n);
/// out = in + a * factor (Turbulence's distortion).
void DistortSpan(const double* in, const double* a, double factor, double* out, int n);
/// out = a + b (Displace).
void SumSpan(const double* a, const double* b, double* out, int n);
/// The rotation: out = m[0] * x + m[1] * y + m[2] * z.
void RowSpan(const double* m, const double* x, const double* y, const double* z, double* out, int n);

/// Select: from the control values, where each point takes source 0, source
/// 1 or a blend. which[i]: 0 source 0, 1 source 1, 2 blend (alpha[i] and
/// swapped[i] give the LinearInterp). Returns a bit mask of what occurs
/// (1: source 0, 2: source 1, 4: blend).
int SelectPlanSpan(double lower, double upper, double falloff, const double* control, std::uint8_t* which,
                   double* alpha, std::uint8_t* swapped, int n);
/// Applies a plan made by SelectPlanSpan.
void SelectApplySpan(const std::uint8_t* which, const double* alpha, const std::uint8_t* swapped, const double* a,
                     const double* b, double* out, int n);

/// Curve over its control points (inputs and outputs apart, count >= 4).
void CurveSpan(const double* inputs, const double* outputs, int count, const double* in, double* out, int n);
/// Terrace over its control points (count >= 2).
void TerraceSpan(const double* points, int count, bool inverted, const double* in, double* out, int n);

/// The instruction sets built in and usable on this processor, widest
/// first, as Highway's target bits; and their names.
std::vector<std::int64_t> UsableTargets();
std::string TargetName(std::int64_t target);
/// Limits the kernels to one target (0: back to the widest usable).
void ForceTarget(std::int64_t target);
/// The target the kernels run on now.
std::string CurrentTargetName();

} // namespace evaluator
} // namespace texmill

#endif
