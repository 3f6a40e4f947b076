// vector_evaluator.cpp: the graph of vector nodes built from libnoise's
// modules. Built with floating-point contraction off, as the kernels are.

#include "evaluator/vector_evaluator.h"

#include "evaluator/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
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

class Node;

/// One evaluation of a node over a span: its points, where its values go,
/// and how far it has got. A node asks its sources for their values one at
/// a time; the evaluator keeps the calls on a stack of its own, so that a
/// chain of any length takes no more of the thread's stack than a short
/// one.
struct Call
{
  Node* node;
  const double* x;
  const double* y;
  const double* z;
  double* out;
  int stage;
};

/// What a node needs before it can go on: a source's values at the given
/// points, into out.
struct Ask
{
  Node* node;
  const double* x;
  const double* y;
  const double* z;
  double* out;
};

/// A node owns room for a few spans of values (and of bytes); the
/// evaluator sizes them all at once, once the graph is complete, so that a
/// graph of very many nodes works in shorter spans rather than in more
/// memory.
class Node
{
public:
  explicit Node(int spans = 0, int byteSpans = 0) : m_spans(static_cast<std::size_t>(spans)),
                                                     m_bytes(static_cast<std::size_t>(byteSpans))
  {
  }
  virtual ~Node() = default;

  /// Carries out call.stage of an evaluation of n points and moves the
  /// stage on. True when the values are in call.out; false when the node
  /// first needs the values ask names, after which it is called again.
  virtual bool Step(Call& call, int n, Ask& ask) = 0;

  std::size_t SpanCount() const { return m_spans.size() + m_bytes.size(); }
  void Allocate(int span)
  {
    for (std::vector<double>& v : m_spans) {
      v.assign(static_cast<std::size_t>(span), 0.0);
    }
    for (std::vector<std::uint8_t>& v : m_bytes) {
      v.assign(static_cast<std::size_t>(span), 0);
    }
  }

protected:
  double* Buf(int k) { return m_spans[static_cast<std::size_t>(k)].data(); }
  std::uint8_t* Bytes(int k) { return m_bytes[static_cast<std::size_t>(k)].data(); }

private:
  std::vector<std::vector<double>> m_spans;
  std::vector<std::vector<std::uint8_t>> m_bytes;
};

/// A node that reads no source: all its work in one step.
class LeafNode : public Node
{
public:
  using Node::Node;
  bool Step(Call& c, int n, Ask&) override
  {
    Eval(c.x, c.y, c.z, c.out, n);
    return true;
  }
  virtual void Eval(const double* x, const double* y, const double* z, double* out, int n) = 0;
};

/// libnoise's own GetValue, point after point (with its sources).
class ScalarNode : public LeafNode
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

class ConstNode : public LeafNode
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

class FractalNode : public LeafNode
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
class PatchedNode : public LeafNode
{
public:
  explicit PatchedNode(const Module& module) : LeafNode(0, 1), m_module(module) {}

protected:
  void Patch(const double* x, const double* y, const double* z, double* out, int n)
  {
    const std::uint8_t* bad = Bad();
    for (int i = 0; i < n; ++i) {
      if (bad[i]) {
        out[i] = m_module.GetValue(x[i], y[i], z[i]);
      }
    }
  }
  std::uint8_t* Bad() { return Bytes(0); }

private:
  const Module& m_module;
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

class ShellsNode : public LeafNode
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

/// A module of one source, working on its values: the source's values go
/// straight into the reader's room and are changed there, so that a long
/// chain of modifiers needs no room of its own.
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

  bool Step(Call& c, int n, Ask& ask) override
  {
    if (c.stage++ == 0) {
      ask = Ask{m_source, c.x, c.y, c.z, c.out};
      return false;
    }
    // Every kernel here works value by value: in place is safe.
    double* v = c.out;
    switch (m_kind) {
    case Kind::Abs:
      evaluator::AbsSpan(v, v, n);
      break;
    case Kind::Invert:
      evaluator::InvertSpan(v, v, n);
      break;
    case Kind::ScaleBias:
      evaluator::ScaleBiasSpan(a, b, v, v, n);
      break;
    case Kind::Clamp:
      evaluator::ClampSpan(a, b, v, v, n);
      break;
    case Kind::Exponent:
      // pow has no exact vector form: libm's, lane by lane.
      for (int i = 0; i < n; ++i) {
        v[i] = (std::pow(std::fabs((v[i] + 1.0) / 2.0), a) * 2.0 - 1.0);
      }
      break;
    case Kind::Curve:
      evaluator::CurveSpan(inputs.data(), outputs.data(), static_cast<int>(inputs.size()), v, v, n);
      break;
    case Kind::Terrace:
      evaluator::TerraceSpan(inputs.data(), static_cast<int>(inputs.size()), flag, v, v, n);
      break;
    }
    return true;
  }

private:
  Node* m_source;
  Kind m_kind;
};

/// Two sources: the first one's values go into the reader's room, the
/// second one's into the node's own.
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
  CombinerNode(Node* a, Node* b, Kind kind) : Node(1), m_a(a), m_b(b), m_kind(kind) {}
  bool Step(Call& c, int n, Ask& ask) override
  {
    switch (c.stage++) {
    case 0:
      ask = Ask{m_a, c.x, c.y, c.z, c.out};
      return false;
    case 1:
      ask = Ask{m_b, c.x, c.y, c.z, Buf(0)};
      return false;
    default:
      break;
    }
    double* va = c.out;
    const double* vb = Buf(0);
    switch (m_kind) {
    case Kind::Add:
      evaluator::BinarySpan(evaluator::Binary::Add, va, vb, va, n);
      break;
    case Kind::Max:
      evaluator::BinarySpan(evaluator::Binary::Max, va, vb, va, n);
      break;
    case Kind::Min:
      evaluator::BinarySpan(evaluator::Binary::Min, va, vb, va, n);
      break;
    case Kind::Multiply:
      evaluator::BinarySpan(evaluator::Binary::Multiply, va, vb, va, n);
      break;
    case Kind::Power:
      for (int i = 0; i < n; ++i) {
        va[i] = std::pow(va[i], vb[i]);
      }
      break;
    }
    return true;
  }

private:
  Node* m_a;
  Node* m_b;
  Kind m_kind;
};

class BlendNode : public Node
{
public:
  BlendNode(Node* a, Node* b, Node* control) : Node(3), m_a(a), m_b(b), m_control(control) {}
  bool Step(Call& c, int n, Ask& ask) override
  {
    switch (c.stage++) {
    case 0:
      ask = Ask{m_a, c.x, c.y, c.z, Buf(0)};
      return false;
    case 1:
      ask = Ask{m_b, c.x, c.y, c.z, Buf(1)};
      return false;
    case 2:
      ask = Ask{m_control, c.x, c.y, c.z, Buf(2)};
      return false;
    default:
      evaluator::BlendSpan(Buf(0), Buf(1), Buf(2), c.out, n);
      return true;
    }
  }

private:
  Node* m_a;
  Node* m_b;
  Node* m_control;
};

class SelectNode : public Node
{
public:
  SelectNode(Node* a, Node* b, Node* control, const Select& m)
      : Node(4, 2), m_a(a), m_b(b), m_control(control), m_lower(m.GetLowerBound()), m_upper(m.GetUpperBound()),
        m_falloff(m.GetEdgeFalloff())
  {
  }
  bool Step(Call& c, int n, Ask& ask) override
  {
    double* va = Buf(0);
    double* vb = Buf(1);
    double* vc = Buf(2);
    double* alpha = Buf(3);
    switch (c.stage++) {
    case 0:
      ask = Ask{m_control, c.x, c.y, c.z, vc};
      return false;
    case 1:
      m_seen = evaluator::SelectPlanSpan(m_lower, m_upper, m_falloff, vc, Bytes(0), alpha, Bytes(1), n);
      // A source no point reads is not evaluated.
      if ((m_seen & 5) != 0) {
        ask = Ask{m_a, c.x, c.y, c.z, va};
        return false;
      }
      [[fallthrough]];
    case 2:
      c.stage = 3;
      if ((m_seen & 6) != 0) {
        ask = Ask{m_b, c.x, c.y, c.z, vb};
        return false;
      }
      [[fallthrough]];
    default:
      evaluator::SelectApplySpan(Bytes(0), alpha, Bytes(1), va, vb, c.out, n);
      return true;
    }
  }

private:
  Node* m_a;
  Node* m_b;
  Node* m_control;
  double m_lower, m_upper, m_falloff;
  // Kept between the steps of one call; no node is ever inside its own
  // sources, so no second call can come in between.
  int m_seen = 0;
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
  MoveNode(Node* source, Kind kind, const double* m) : Node(3), m_source(source), m_kind(kind)
  {
    std::copy(m, m + (kind == Kind::Rotate ? 9 : 3), m_m);
  }
  bool Step(Call& c, int n, Ask& ask) override
  {
    if (c.stage++ != 0) {
      return true;
    }
    double* nx = Buf(0);
    double* ny = Buf(1);
    double* nz = Buf(2);
    switch (m_kind) {
    case Kind::Scale:
      evaluator::ScaleSpan(m_m[0], c.x, nx, n);
      evaluator::ScaleSpan(m_m[1], c.y, ny, n);
      evaluator::ScaleSpan(m_m[2], c.z, nz, n);
      break;
    case Kind::Translate:
      evaluator::OffsetSpan(m_m[0], c.x, nx, n);
      evaluator::OffsetSpan(m_m[1], c.y, ny, n);
      evaluator::OffsetSpan(m_m[2], c.z, nz, n);
      break;
    case Kind::Rotate:
      evaluator::RowSpan(m_m, c.x, c.y, c.z, nx, n);
      evaluator::RowSpan(m_m + 3, c.x, c.y, c.z, ny, n);
      evaluator::RowSpan(m_m + 6, c.x, c.y, c.z, nz, n);
      break;
    }
    ask = Ask{m_source, nx, ny, nz, c.out};
    return false;
  }

private:
  Node* m_source;
  Kind m_kind;
  double m_m[9] = {};
};

class DisplaceNode : public Node
{
public:
  DisplaceNode(Node* source, Node* dx, Node* dy, Node* dz)
      : Node(3), m_source(source), m_dx(dx), m_dy(dy), m_dz(dz)
  {
  }
  bool Step(Call& c, int n, Ask& ask) override
  {
    // Each displacement lands in the room of its coordinate and is added
    // to the point there.
    switch (c.stage++) {
    case 0:
      ask = Ask{m_dx, c.x, c.y, c.z, Buf(0)};
      return false;
    case 1:
      ask = Ask{m_dy, c.x, c.y, c.z, Buf(1)};
      return false;
    case 2:
      ask = Ask{m_dz, c.x, c.y, c.z, Buf(2)};
      return false;
    case 3:
      evaluator::SumSpan(c.x, Buf(0), Buf(0), n);
      evaluator::SumSpan(c.y, Buf(1), Buf(1), n);
      evaluator::SumSpan(c.z, Buf(2), Buf(2), n);
      ask = Ask{m_source, Buf(0), Buf(1), Buf(2), c.out};
      return false;
    default:
      return true;
    }
  }

private:
  Node* m_source;
  Node* m_dx;
  Node* m_dy;
  Node* m_dz;
};

/// Room every Turbulence node uses within one step only, shared by all.
struct TurbulenceScratch
{
  std::vector<double> ox, oy, oz, d;
  void Allocate(int span)
  {
    for (std::vector<double>* v : {&ox, &oy, &oz, &d}) {
      v->assign(static_cast<std::size_t>(span), 0.0);
    }
  }
};

class TurbulenceNode : public Node
{
public:
  TurbulenceNode(Node* source, const Turbulence& m, TurbulenceScratch& scratch)
      : Node(3), m_source(source), m_px(PerlinParams(TurbulenceAccess::X(m))),
        m_py(PerlinParams(TurbulenceAccess::Y(m))), m_pz(PerlinParams(TurbulenceAccess::Z(m))),
        m_power(m.GetPower()), m_scratch(scratch)
  {
  }
  bool Step(Call& c, int n, Ask& ask) override
  {
    if (c.stage++ != 0) {
      return true;
    }
    // Each distortion module reads the point moved by its own offsets.
    Distort(m_px, c, 12414.0 / 65536.0, 65124.0 / 65536.0, 31337.0 / 65536.0, c.x, Buf(0), n);
    Distort(m_py, c, 26519.0 / 65536.0, 18128.0 / 65536.0, 60493.0 / 65536.0, c.y, Buf(1), n);
    Distort(m_pz, c, 53820.0 / 65536.0, 11213.0 / 65536.0, 44845.0 / 65536.0, c.z, Buf(2), n);
    ask = Ask{m_source, Buf(0), Buf(1), Buf(2), c.out};
    return false;
  }

private:
  void Distort(const evaluator::FractalParams& p, const Call& c, double ox, double oy, double oz,
               const double* along, double* result, int n)
  {
    TurbulenceScratch& s = m_scratch;
    evaluator::OffsetSpan(ox, c.x, s.ox.data(), n);
    evaluator::OffsetSpan(oy, c.y, s.oy.data(), n);
    evaluator::OffsetSpan(oz, c.z, s.oz.data(), n);
    evaluator::FractalSpan(p, s.ox.data(), s.oy.data(), s.oz.data(), s.d.data(), n);
    evaluator::DistortSpan(along, s.d.data(), m_power, result, n);
  }

  Node* m_source;
  evaluator::FractalParams m_px, m_py, m_pz;
  double m_power;
  TurbulenceScratch& m_scratch;
};

/// A span evaluated once: readers asking again at the same points get the
/// values kept from the first time.
class CacheNode : public Node
{
public:
  explicit CacheNode(Node* source) : Node(4), m_source(source) {}
  bool Step(Call& c, int n, Ask& ask) override
  {
    double* kx = Buf(0);
    double* ky = Buf(1);
    double* kz = Buf(2);
    double* values = Buf(3);
    if (c.stage++ == 0) {
      const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(double);
      if (!(m_valid && n == m_n && std::memcmp(c.x, kx, bytes) == 0 && std::memcmp(c.y, ky, bytes) == 0 &&
            std::memcmp(c.z, kz, bytes) == 0)) {
        m_valid = false;
        ask = Ask{m_source, c.x, c.y, c.z, values};
        return false;
      }
    } else {
      std::copy(c.x, c.x + n, kx);
      std::copy(c.y, c.y + n, ky);
      std::copy(c.z, c.z + n, kz);
      m_n = n;
      m_valid = true;
    }
    std::copy(values, values + n, c.out);
    return true;
  }

private:
  Node* m_source;
  bool m_valid = false;
  int m_n = 0;
};

/// The bytes of span room an evaluator takes at most, unless its graph
/// needs more than one point's worth per node: a graph of a few hundred
/// nodes works in the longest spans, one of a hundred thousand in short
/// ones.
constexpr std::size_t kSpanRoomBytes = std::size_t(64) << 20;

/// Between two looks at the cancel request, at most this many steps.
constexpr int kStepsBetweenCancelChecks = 16;

} // namespace

struct VectorEvaluator::Graph
{
  std::vector<std::unique_ptr<Node>> nodes;
  std::unordered_map<const Module*, Node*> built;
  TurbulenceScratch turbulence;
  Node* root = nullptr;
  int vectorCount = 0;
  int scalarCount = 0;
  int span = kMaxSpan;
  std::vector<Call> calls;
  const noise::utils::WorkControl* work = nullptr;

  Node* Add(std::unique_ptr<Node> node, bool vector)
  {
    (vector ? vectorCount : scalarCount) += 1;
    nodes.push_back(std::move(node));
    return nodes.back().get();
  }

  Node* Scalar(const Module& m) { return Add(std::make_unique<ScalarNode>(m), false); }

  /// The nodes of the target and of every module under it, sources before
  /// their readers, with a stack of its own rather than the thread's.
  Node* Build(const Module& target)
  {
    struct Pending
    {
      const Module* module;
      bool expanded;
    };
    std::unordered_set<const Module*> expanding;
    std::vector<Pending> pending{{&target, false}};
    while (!pending.empty()) {
      const Pending top = pending.back();
      if (built.count(top.module) != 0) {
        pending.pop_back();
        continue;
      }
      const Module& m = *top.module;
      if (!top.expanded && HasVectorForm(m)) {
        // A module met again while its own sources are built reads
        // itself: libnoise's own code is left to meet that.
        if (!expanding.insert(&m).second) {
          pending.pop_back();
          built[&m] = Scalar(m);
          continue;
        }
        pending.back().expanded = true;
        for (int i = m.GetSourceModuleCount() - 1; i >= 0; --i) {
          const Module* source = SourceOrNull(m, i);
          if (source != nullptr && built.count(source) == 0) {
            pending.push_back(Pending{source, false});
          }
        }
        continue;
      }
      pending.pop_back();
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
    }
    return built.at(&target);
  }

  static const Module* SourceOrNull(const Module& m, int i)
  {
    try {
      return &m.GetSourceModule(i);
    } catch (const noise::Exception&) {
      return nullptr;
    }
  }

  /// Sizes every node's room: the longest span that keeps it all within
  /// kSpanRoomBytes, at least one point.
  void Allocate()
  {
    std::size_t spans = 4; // the Turbulence scratch
    for (const std::unique_ptr<Node>& node : nodes) {
      spans += node->SpanCount();
    }
    const std::size_t fit = kSpanRoomBytes / (spans * sizeof(double));
    span = static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(kMaxSpan, fit)));
    if (span >= 8) {
      span -= span % 8;
    }
    turbulence.Allocate(span);
    for (const std::unique_ptr<Node>& node : nodes) {
      node->Allocate(span);
    }
  }

  /// Evaluates the root over n points (n <= span); false when a cancel
  /// request cut it short.
  bool Run(const double* x, const double* y, const double* z, double* out, int n)
  {
    calls.clear();
    calls.push_back(Call{root, x, y, z, out, 0});
    int untilCheck = kStepsBetweenCancelChecks;
    while (!calls.empty()) {
      if (work != nullptr && --untilCheck == 0) {
        untilCheck = kStepsBetweenCancelChecks;
        if (work->IsCancelled()) {
          return false;
        }
      }
      Ask ask{};
      if (calls.back().node->Step(calls.back(), n, ask)) {
        calls.pop_back();
      } else {
        calls.push_back(Call{ask.node, ask.x, ask.y, ask.z, ask.out, 0});
      }
    }
    return true;
  }

  /// Whether Make gives the module a node of its own (rather than its own
  /// GetValue), so that its sources get nodes first.
  static bool HasVectorForm(const Module& m)
  {
    if (const auto* p = dynamic_cast<const Curve*>(&m)) {
      return p->GetControlPointCount() >= 4;
    }
    if (const auto* p = dynamic_cast<const Terrace*>(&m)) {
      return p->GetControlPointCount() >= 2;
    }
    return dynamic_cast<const Perlin*>(&m) != nullptr || dynamic_cast<const Billow*>(&m) != nullptr ||
           dynamic_cast<const RidgedMulti*>(&m) != nullptr || dynamic_cast<const Const*>(&m) != nullptr ||
           dynamic_cast<const Voronoi*>(&m) != nullptr || dynamic_cast<const Spheres*>(&m) != nullptr ||
           dynamic_cast<const Cylinders*>(&m) != nullptr || dynamic_cast<const Checkerboard*>(&m) != nullptr ||
           dynamic_cast<const ScalePoint*>(&m) != nullptr || dynamic_cast<const TranslatePoint*>(&m) != nullptr ||
           dynamic_cast<const RotatePoint*>(&m) != nullptr || dynamic_cast<const Turbulence*>(&m) != nullptr ||
           dynamic_cast<const Displace*>(&m) != nullptr || dynamic_cast<const Abs*>(&m) != nullptr ||
           dynamic_cast<const Invert*>(&m) != nullptr || dynamic_cast<const ScaleBias*>(&m) != nullptr ||
           dynamic_cast<const Clamp*>(&m) != nullptr || dynamic_cast<const Exponent*>(&m) != nullptr ||
           dynamic_cast<const noise::module::Add*>(&m) != nullptr || dynamic_cast<const Max*>(&m) != nullptr ||
           dynamic_cast<const Min*>(&m) != nullptr || dynamic_cast<const Multiply*>(&m) != nullptr ||
           dynamic_cast<const Power*>(&m) != nullptr || dynamic_cast<const Select*>(&m) != nullptr ||
           dynamic_cast<const Blend*>(&m) != nullptr || dynamic_cast<const Cache*>(&m) != nullptr;
  }

  /// The node of a source, built before (Build sees to it).
  Node* Source(const Module& m, int i)
  {
    const auto found = built.find(&m.GetSourceModule(i));
    if (found == built.end()) {
      throw noise::ExceptionNoModule();
    }
    return found->second;
  }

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
      return Add(std::make_unique<TurbulenceNode>(Source(m, 0), *p, turbulence), true);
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
  m_graph->Allocate();
}

VectorEvaluator::~VectorEvaluator() = default;

void VectorEvaluator::SetWorkControl(const noise::utils::WorkControl* work)
{
  m_graph->work = work;
}

void VectorEvaluator::GetValues(const double* x, const double* y, const double* z, double* out, int count)
{
  const int span = m_graph->span;
  for (int i = 0; i < count; i += span) {
    const int n = std::min(span, count - i);
    if (!m_graph->Run(x + i, y + i, z + i, out + i, n)) {
      // Cancelled: the caller drops the values; they are set all the same.
      std::fill(out + i, out + count, 0.0);
      return;
    }
  }
}

int VectorEvaluator::GetSpanLength() const
{
  return m_graph->span;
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
