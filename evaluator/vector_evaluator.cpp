// vector_evaluator.cpp: the graph of vector nodes built from libnoise's
// modules. Built with floating-point contraction off, as the kernels are.

#include "evaluator/vector_evaluator.h"

#include "evaluator/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace texmill
{

using namespace noise::module;
using evaluator::kMaxSpan;

namespace
{

// libnoise keeps some of what a module computes from its settings (the
// rotation matrix, RidgedMulti's octave weights, Turbulence's Perlin
// modules) in protected members with no getter. A pointer to member taken
// through a derived class reads them from the module itself, so the
// evaluator uses the very values libnoise does.
struct RidgedAccess : RidgedMulti
{
  static const double* Weights(const RidgedMulti& m) { return m.*(&RidgedAccess::m_pSpectralWeights); }
};

struct RotateAccess : RotatePoint
{
  static void Matrix(const RotatePoint& m, double out[9])
  {
    out[0] = m.*(&RotateAccess::m_x1Matrix);
    out[1] = m.*(&RotateAccess::m_y1Matrix);
    out[2] = m.*(&RotateAccess::m_z1Matrix);
    out[3] = m.*(&RotateAccess::m_x2Matrix);
    out[4] = m.*(&RotateAccess::m_y2Matrix);
    out[5] = m.*(&RotateAccess::m_z2Matrix);
    out[6] = m.*(&RotateAccess::m_x3Matrix);
    out[7] = m.*(&RotateAccess::m_y3Matrix);
    out[8] = m.*(&RotateAccess::m_z3Matrix);
  }
};

struct TurbulenceAccess : Turbulence
{
  static const Perlin& X(const Turbulence& m) { return m.*(&TurbulenceAccess::m_xDistortModule); }
  static const Perlin& Y(const Turbulence& m) { return m.*(&TurbulenceAccess::m_yDistortModule); }
  static const Perlin& Z(const Turbulence& m) { return m.*(&TurbulenceAccess::m_zDistortModule); }
};

/// A buffer of one span's values.
struct Span
{
  std::vector<double> v = std::vector<double>(kMaxSpan);
  double* data() { return v.data(); }
};

class Node
{
public:
  virtual ~Node() = default;
  /// out[i] = the module's value at (x[i], y[i], z[i]), n <= kMaxSpan.
  virtual void Eval(const double* x, const double* y, const double* z, double* out, int n) = 0;
};

/// libnoise's own GetValue, point after point (with its sources).
class ScalarNode : public Node
{
public:
  explicit ScalarNode(const Module& module) : m_module(module) {}
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    for (int i = 0; i < n; ++i) {
      out[i] = m_module.GetValue(x[i], y[i], z[i]);
    }
  }

private:
  const Module& m_module;
};

class ConstNode : public Node
{
public:
  explicit ConstNode(double value) : m_value(value) {}
  void Eval(const double*, const double*, const double*, double* out, int n) override
  {
    std::fill(out, out + n, m_value);
  }

private:
  double m_value;
};

class FractalNode : public Node
{
public:
  explicit FractalNode(const evaluator::FractalParams& params) : m_params(params) {}
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    evaluator::FractalSpan(m_params, x, y, z, out, n);
  }

private:
  evaluator::FractalParams m_params;
};

evaluator::FractalParams PerlinParams(const Perlin& m)
{
  evaluator::FractalParams p;
  p.kind = evaluator::FractalKind::Perlin;
  p.frequency = m.GetFrequency();
  p.lacunarity = m.GetLacunarity();
  p.persistence = m.GetPersistence();
  p.octaves = m.GetOctaveCount();
  p.seed = m.GetSeed();
  p.quality = m.GetNoiseQuality();
  return p;
}

/// Lanes the kernel cannot do exactly are done by the module itself.
class PatchedNode : public Node
{
public:
  explicit PatchedNode(const Module& module) : m_module(module) {}

protected:
  void Patch(const double* x, const double* y, const double* z, double* out, int n)
  {
    for (int i = 0; i < n; ++i) {
      if (m_bad[static_cast<std::size_t>(i)]) {
        out[i] = m_module.GetValue(x[i], y[i], z[i]);
      }
    }
  }
  std::uint8_t* Bad() { return m_bad.data(); }

private:
  const Module& m_module;
  std::vector<std::uint8_t> m_bad = std::vector<std::uint8_t>(kMaxSpan);
};

class VoronoiNode : public PatchedNode
{
public:
  explicit VoronoiNode(const Voronoi& m) : PatchedNode(m)
  {
    m_params.frequency = m.GetFrequency();
    m_params.displacement = m.GetDisplacement();
    m_params.seed = m.GetSeed();
    m_params.distance = m.IsDistanceEnabled();
  }
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    evaluator::VoronoiSpan(m_params, x, y, z, out, Bad(), n);
    Patch(x, y, z, out, n);
  }

private:
  evaluator::VoronoiParams m_params;
};

class CheckerboardNode : public PatchedNode
{
public:
  explicit CheckerboardNode(const Checkerboard& m) : PatchedNode(m) {}
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    evaluator::CheckerboardSpan(x, y, z, out, Bad(), n);
    Patch(x, y, z, out, n);
  }
};

class ShellsNode : public Node
{
public:
  ShellsNode(double frequency, bool spheres) : m_frequency(frequency), m_spheres(spheres) {}
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    evaluator::ShellsSpan(m_frequency, m_spheres, x, y, z, out, n);
  }

private:
  double m_frequency;
  bool m_spheres;
};

/// A module of one source, working on its values.
class ModifierNode : public Node
{
public:
  enum class Kind
  {
    Abs,
    Invert,
    ScaleBias,
    Clamp,
    Exponent,
    Curve,
    Terrace
  };
  ModifierNode(Node* source, Kind kind) : m_source(source), m_kind(kind) {}

  double a = 0.0;
  double b = 0.0;
  bool flag = false;
  std::vector<double> inputs;
  std::vector<double> outputs;

  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    double* in = m_in.data();
    m_source->Eval(x, y, z, in, n);
    switch (m_kind) {
    case Kind::Abs:
      evaluator::AbsSpan(in, out, n);
      break;
    case Kind::Invert:
      evaluator::InvertSpan(in, out, n);
      break;
    case Kind::ScaleBias:
      evaluator::ScaleBiasSpan(a, b, in, out, n);
      break;
    case Kind::Clamp:
      evaluator::ClampSpan(a, b, in, out, n);
      break;
    case Kind::Exponent:
      // pow has no exact vector form: libm's, lane by lane.
      for (int i = 0; i < n; ++i) {
        out[i] = (std::pow(std::fabs((in[i] + 1.0) / 2.0), a) * 2.0 - 1.0);
      }
      break;
    case Kind::Curve:
      evaluator::CurveSpan(inputs.data(), outputs.data(), static_cast<int>(inputs.size()), in, out, n);
      break;
    case Kind::Terrace:
      evaluator::TerraceSpan(inputs.data(), static_cast<int>(inputs.size()), flag, in, out, n);
      break;
    }
  }

private:
  Node* m_source;
  Kind m_kind;
  Span m_in;
};

class CombinerNode : public Node
{
public:
  enum class Kind
  {
    Add,
    Max,
    Min,
    Multiply,
    Power
  };
  CombinerNode(Node* a, Node* b, Kind kind) : m_a(a), m_b(b), m_kind(kind) {}
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    double* va = m_va.data();
    double* vb = m_vb.data();
    m_a->Eval(x, y, z, va, n);
    m_b->Eval(x, y, z, vb, n);
    switch (m_kind) {
    case Kind::Add:
      evaluator::BinarySpan(evaluator::Binary::Add, va, vb, out, n);
      break;
    case Kind::Max:
      evaluator::BinarySpan(evaluator::Binary::Max, va, vb, out, n);
      break;
    case Kind::Min:
      evaluator::BinarySpan(evaluator::Binary::Min, va, vb, out, n);
      break;
    case Kind::Multiply:
      evaluator::BinarySpan(evaluator::Binary::Multiply, va, vb, out, n);
      break;
    case Kind::Power:
      for (int i = 0; i < n; ++i) {
        out[i] = std::pow(va[i], vb[i]);
      }
      break;
    }
  }

private:
  Node* m_a;
  Node* m_b;
  Kind m_kind;
  Span m_va, m_vb;
};

class BlendNode : public Node
{
public:
  BlendNode(Node* a, Node* b, Node* control) : m_a(a), m_b(b), m_control(control) {}
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    m_a->Eval(x, y, z, m_va.data(), n);
    m_b->Eval(x, y, z, m_vb.data(), n);
    m_control->Eval(x, y, z, m_vc.data(), n);
    evaluator::BlendSpan(m_va.data(), m_vb.data(), m_vc.data(), out, n);
  }

private:
  Node* m_a;
  Node* m_b;
  Node* m_control;
  Span m_va, m_vb, m_vc;
};

class SelectNode : public Node
{
public:
  SelectNode(Node* a, Node* b, Node* control, const Select& m)
      : m_a(a), m_b(b), m_control(control), m_lower(m.GetLowerBound()), m_upper(m.GetUpperBound()),
        m_falloff(m.GetEdgeFalloff())
  {
  }
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    m_control->Eval(x, y, z, m_vc.data(), n);
    const int seen = evaluator::SelectPlanSpan(m_lower, m_upper, m_falloff, m_vc.data(), m_which.data(),
                                               m_alpha.data(), m_swapped.data(), n);
    // A source no point reads is not evaluated.
    if ((seen & 5) != 0) {
      m_a->Eval(x, y, z, m_va.data(), n);
    }
    if ((seen & 6) != 0) {
      m_b->Eval(x, y, z, m_vb.data(), n);
    }
    evaluator::SelectApplySpan(m_which.data(), m_alpha.data(), m_swapped.data(), m_va.data(), m_vb.data(), out, n);
  }

private:
  Node* m_a;
  Node* m_b;
  Node* m_control;
  double m_lower, m_upper, m_falloff;
  Span m_va, m_vb, m_vc, m_alpha;
  std::vector<std::uint8_t> m_which = std::vector<std::uint8_t>(kMaxSpan);
  std::vector<std::uint8_t> m_swapped = std::vector<std::uint8_t>(kMaxSpan);
};

/// ScalePoint, TranslatePoint and RotatePoint: the source at moved points.
class MoveNode : public Node
{
public:
  enum class Kind
  {
    Scale,
    Translate,
    Rotate
  };
  MoveNode(Node* source, Kind kind, const double* m) : m_source(source), m_kind(kind)
  {
    std::copy(m, m + (kind == Kind::Rotate ? 9 : 3), m_m);
  }
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    double* nx = m_x.data();
    double* ny = m_y.data();
    double* nz = m_z.data();
    switch (m_kind) {
    case Kind::Scale:
      evaluator::ScaleSpan(m_m[0], x, nx, n);
      evaluator::ScaleSpan(m_m[1], y, ny, n);
      evaluator::ScaleSpan(m_m[2], z, nz, n);
      break;
    case Kind::Translate:
      evaluator::OffsetSpan(m_m[0], x, nx, n);
      evaluator::OffsetSpan(m_m[1], y, ny, n);
      evaluator::OffsetSpan(m_m[2], z, nz, n);
      break;
    case Kind::Rotate:
      evaluator::RowSpan(m_m, x, y, z, nx, n);
      evaluator::RowSpan(m_m + 3, x, y, z, ny, n);
      evaluator::RowSpan(m_m + 6, x, y, z, nz, n);
      break;
    }
    m_source->Eval(nx, ny, nz, out, n);
  }

private:
  Node* m_source;
  Kind m_kind;
  double m_m[9] = {};
  Span m_x, m_y, m_z;
};

class DisplaceNode : public Node
{
public:
  DisplaceNode(Node* source, Node* dx, Node* dy, Node* dz) : m_source(source), m_dx(dx), m_dy(dy), m_dz(dz) {}
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    m_dx->Eval(x, y, z, m_d.data(), n);
    evaluator::SumSpan(x, m_d.data(), m_x.data(), n);
    m_dy->Eval(x, y, z, m_d.data(), n);
    evaluator::SumSpan(y, m_d.data(), m_y.data(), n);
    m_dz->Eval(x, y, z, m_d.data(), n);
    evaluator::SumSpan(z, m_d.data(), m_z.data(), n);
    m_source->Eval(m_x.data(), m_y.data(), m_z.data(), out, n);
  }

private:
  Node* m_source;
  Node* m_dx;
  Node* m_dy;
  Node* m_dz;
  Span m_d, m_x, m_y, m_z;
};

class TurbulenceNode : public Node
{
public:
  TurbulenceNode(Node* source, const Turbulence& m)
      : m_source(source), m_px(PerlinParams(TurbulenceAccess::X(m))), m_py(PerlinParams(TurbulenceAccess::Y(m))),
        m_pz(PerlinParams(TurbulenceAccess::Z(m))), m_power(m.GetPower())
  {
  }
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    // Each distortion module reads the point moved by its own offsets.
    Distort(m_px, x, y, z, 12414.0 / 65536.0, 65124.0 / 65536.0, 31337.0 / 65536.0, x, m_x.data(), n);
    Distort(m_py, x, y, z, 26519.0 / 65536.0, 18128.0 / 65536.0, 60493.0 / 65536.0, y, m_y.data(), n);
    Distort(m_pz, x, y, z, 53820.0 / 65536.0, 11213.0 / 65536.0, 44845.0 / 65536.0, z, m_z.data(), n);
    m_source->Eval(m_x.data(), m_y.data(), m_z.data(), out, n);
  }

private:
  void Distort(const evaluator::FractalParams& p, const double* x, const double* y, const double* z, double ox,
               double oy, double oz, const double* along, double* result, int n)
  {
    evaluator::OffsetSpan(ox, x, m_ox.data(), n);
    evaluator::OffsetSpan(oy, y, m_oy.data(), n);
    evaluator::OffsetSpan(oz, z, m_oz.data(), n);
    evaluator::FractalSpan(p, m_ox.data(), m_oy.data(), m_oz.data(), m_d.data(), n);
    evaluator::DistortSpan(along, m_d.data(), m_power, result, n);
  }

  Node* m_source;
  evaluator::FractalParams m_px, m_py, m_pz;
  double m_power;
  Span m_ox, m_oy, m_oz, m_d, m_x, m_y, m_z;
};

/// A span evaluated once: readers asking again at the same points get the
/// values kept from the first time.
class CacheNode : public Node
{
public:
  explicit CacheNode(Node* source) : m_source(source) {}
  void Eval(const double* x, const double* y, const double* z, double* out, int n) override
  {
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(double);
    if (!(m_valid && n == m_n && std::memcmp(x, m_x.data(), bytes) == 0 && std::memcmp(y, m_y.data(), bytes) == 0 &&
          std::memcmp(z, m_z.data(), bytes) == 0)) {
      m_valid = false;
      m_source->Eval(x, y, z, m_values.data(), n);
      std::copy(x, x + n, m_x.data());
      std::copy(y, y + n, m_y.data());
      std::copy(z, z + n, m_z.data());
      m_n = n;
      m_valid = true;
    }
    std::copy(m_values.data(), m_values.data() + n, out);
  }

private:
  Node* m_source;
  bool m_valid = false;
  int m_n = 0;
  Span m_x, m_y, m_z, m_values;
};

} // namespace

struct VectorEvaluator::Graph
{
  std::vector<std::unique_ptr<Node>> nodes;
  std::map<const Module*, Node*> built;
  Node* root = nullptr;
  int vectorCount = 0;
  int scalarCount = 0;

  Node* Add(std::unique_ptr<Node> node, bool vector)
  {
    (vector ? vectorCount : scalarCount) += 1;
    nodes.push_back(std::move(node));
    return nodes.back().get();
  }

  Node* Scalar(const Module& m) { return Add(std::make_unique<ScalarNode>(m), false); }

  Node* Build(const Module& m)
  {
    const auto found = built.find(&m);
    if (found != built.end()) {
      return found->second;
    }
    Node* node = nullptr;
    try {
      node = Make(m);
    } catch (const noise::Exception&) {
      // A source missing: libnoise's own code meets it as it would.
      node = nullptr;
    }
    if (node == nullptr) {
      node = Scalar(m);
    }
    built[&m] = node;
    return node;
  }

  Node* Source(const Module& m, int i) { return Build(m.GetSourceModule(i)); }

  /// The node of a module with a vector form, or null.
  Node* Make(const Module& m)
  {
    if (const auto* p = dynamic_cast<const Perlin*>(&m)) {
      return Add(std::make_unique<FractalNode>(PerlinParams(*p)), true);
    }
    if (const auto* p = dynamic_cast<const Billow*>(&m)) {
      evaluator::FractalParams f;
      f.kind = evaluator::FractalKind::Billow;
      f.frequency = p->GetFrequency();
      f.lacunarity = p->GetLacunarity();
      f.persistence = p->GetPersistence();
      f.octaves = p->GetOctaveCount();
      f.seed = p->GetSeed();
      f.quality = p->GetNoiseQuality();
      return Add(std::make_unique<FractalNode>(f), true);
    }
    if (const auto* p = dynamic_cast<const RidgedMulti*>(&m)) {
      evaluator::FractalParams f;
      f.kind = evaluator::FractalKind::RidgedMulti;
      f.frequency = p->GetFrequency();
      f.lacunarity = p->GetLacunarity();
      f.octaves = p->GetOctaveCount();
      f.seed = p->GetSeed();
      f.quality = p->GetNoiseQuality();
      f.spectralWeights = RidgedAccess::Weights(*p);
      return Add(std::make_unique<FractalNode>(f), true);
    }
    if (const auto* p = dynamic_cast<const Const*>(&m)) {
      return Add(std::make_unique<ConstNode>(p->GetConstValue()), true);
    }
    if (const auto* p = dynamic_cast<const Voronoi*>(&m)) {
      return Add(std::make_unique<VoronoiNode>(*p), true);
    }
    if (const auto* p = dynamic_cast<const Spheres*>(&m)) {
      return Add(std::make_unique<ShellsNode>(p->GetFrequency(), true), true);
    }
    if (const auto* p = dynamic_cast<const Cylinders*>(&m)) {
      return Add(std::make_unique<ShellsNode>(p->GetFrequency(), false), true);
    }
    if (const auto* p = dynamic_cast<const Checkerboard*>(&m)) {
      return Add(std::make_unique<CheckerboardNode>(*p), true);
    }
    if (const auto* p = dynamic_cast<const ScalePoint*>(&m)) {
      const double s[3] = {p->GetXScale(), p->GetYScale(), p->GetZScale()};
      return Add(std::make_unique<MoveNode>(Source(m, 0), MoveNode::Kind::Scale, s), true);
    }
    if (const auto* p = dynamic_cast<const TranslatePoint*>(&m)) {
      const double t[3] = {p->GetXTranslation(), p->GetYTranslation(), p->GetZTranslation()};
      return Add(std::make_unique<MoveNode>(Source(m, 0), MoveNode::Kind::Translate, t), true);
    }
    if (const auto* p = dynamic_cast<const RotatePoint*>(&m)) {
      double r[9];
      RotateAccess::Matrix(*p, r);
      return Add(std::make_unique<MoveNode>(Source(m, 0), MoveNode::Kind::Rotate, r), true);
    }
    if (const auto* p = dynamic_cast<const Turbulence*>(&m)) {
      return Add(std::make_unique<TurbulenceNode>(Source(m, 0), *p), true);
    }
    if (dynamic_cast<const Displace*>(&m) != nullptr) {
      Node* source = Source(m, 0);
      Node* dx = Source(m, 1);
      Node* dy = Source(m, 2);
      Node* dz = Source(m, 3);
      return Add(std::make_unique<DisplaceNode>(source, dx, dy, dz), true);
    }
    if (auto node = Modifier(m)) {
      return node;
    }
    if (auto node = Combiner(m)) {
      return node;
    }
    if (const auto* p = dynamic_cast<const Select*>(&m)) {
      Node* a = Source(m, 0);
      Node* b = Source(m, 1);
      Node* c = Source(m, 2);
      return Add(std::make_unique<SelectNode>(a, b, c, *p), true);
    }
    if (dynamic_cast<const Blend*>(&m) != nullptr) {
      Node* a = Source(m, 0);
      Node* b = Source(m, 1);
      Node* c = Source(m, 2);
      return Add(std::make_unique<BlendNode>(a, b, c), true);
    }
    if (dynamic_cast<const Cache*>(&m) != nullptr) {
      return Add(std::make_unique<CacheNode>(Source(m, 0)), true);
    }
    return nullptr;
  }

  Node* Modifier(const Module& m)
  {
    using Kind = ModifierNode::Kind;
    std::unique_ptr<ModifierNode> node;
    if (dynamic_cast<const Abs*>(&m) != nullptr) {
      node = std::make_unique<ModifierNode>(Source(m, 0), Kind::Abs);
    } else if (dynamic_cast<const Invert*>(&m) != nullptr) {
      node = std::make_unique<ModifierNode>(Source(m, 0), Kind::Invert);
    } else if (const auto* p = dynamic_cast<const ScaleBias*>(&m)) {
      node = std::make_unique<ModifierNode>(Source(m, 0), Kind::ScaleBias);
      node->a = p->GetScale();
      node->b = p->GetBias();
    } else if (const auto* p = dynamic_cast<const Clamp*>(&m)) {
      node = std::make_unique<ModifierNode>(Source(m, 0), Kind::Clamp);
      node->a = p->GetLowerBound();
      node->b = p->GetUpperBound();
    } else if (const auto* p = dynamic_cast<const Exponent*>(&m)) {
      node = std::make_unique<ModifierNode>(Source(m, 0), Kind::Exponent);
      node->a = p->GetExponent();
    } else if (const auto* p = dynamic_cast<const Curve*>(&m)) {
      // Fewer points than libnoise needs: its own code says so.
      if (p->GetControlPointCount() < 4) {
        return nullptr;
      }
      node = std::make_unique<ModifierNode>(Source(m, 0), Kind::Curve);
      for (int i = 0; i < p->GetControlPointCount(); ++i) {
        node->inputs.push_back(p->GetControlPointArray()[i].inputValue);
        node->outputs.push_back(p->GetControlPointArray()[i].outputValue);
      }
    } else if (const auto* p = dynamic_cast<const Terrace*>(&m)) {
      if (p->GetControlPointCount() < 2) {
        return nullptr;
      }
      node = std::make_unique<ModifierNode>(Source(m, 0), Kind::Terrace);
      node->inputs.assign(p->GetControlPointArray(), p->GetControlPointArray() + p->GetControlPointCount());
      node->flag = p->IsTerracesInverted();
    } else {
      return nullptr;
    }
    return Add(std::move(node), true);
  }

  Node* Combiner(const Module& m)
  {
    using Kind = CombinerNode::Kind;
    Kind kind;
    if (dynamic_cast<const noise::module::Add*>(&m) != nullptr) {
      kind = Kind::Add;
    } else if (dynamic_cast<const Max*>(&m) != nullptr) {
      kind = Kind::Max;
    } else if (dynamic_cast<const Min*>(&m) != nullptr) {
      kind = Kind::Min;
    } else if (dynamic_cast<const Multiply*>(&m) != nullptr) {
      kind = Kind::Multiply;
    } else if (dynamic_cast<const Power*>(&m) != nullptr) {
      kind = Kind::Power;
    } else {
      return nullptr;
    }
    Node* a = Source(m, 0);
    Node* b = Source(m, 1);
    return Add(std::make_unique<CombinerNode>(a, b, kind), true);
  }
};

VectorEvaluator::VectorEvaluator(const Module& target) : m_graph(std::make_unique<Graph>())
{
  m_graph->root = m_graph->Build(target);
}

VectorEvaluator::~VectorEvaluator() = default;

void VectorEvaluator::GetValues(const double* x, const double* y, const double* z, double* out, int count)
{
  for (int i = 0; i < count; i += kMaxSpan) {
    const int n = std::min(kMaxSpan, count - i);
    m_graph->root->Eval(x + i, y + i, z + i, out + i, n);
  }
}

int VectorEvaluator::GetVectorModuleCount() const
{
  return m_graph->vectorCount;
}

int VectorEvaluator::GetScalarModuleCount() const
{
  return m_graph->scalarCount;
}

} // namespace texmill
