// The build step: a RenderPlan to its noise map, on the runner's threads.

#include "render/render_plan.h"

#include "evaluator/vector_evaluator.h"
#include "render/evaluation_cost.h"

#include <wx/intl.h>

#include <pthread.h>

#include <exception>
#include <functional>
#include <memory>
#include <new>

namespace texmill
{

namespace
{

[[noreturn]] void Stop(const wxString& line, bool output = false)
{
  throw RenderFailure{line, output};
}

// The normal map wraps around with Seamless; the texture's light never does.
bool Wraps(const RenderPlan& plan)
{
  return plan.mode == RenderMode::Normals && plan.seamless;
}

bool IsWhole(const RenderPlan& plan)
{
  const RenderTile part = plan.Part();
  return part.x == 0 && part.y == 0 && static_cast<unsigned>(part.width) == plan.width &&
         static_cast<unsigned>(part.height) == plan.height;
}

// The indices first .. first + count - 1 of a side of size cells, with the
// neighbour on either side that a picture's light or normals read: the
// adjacent cell, or at the side's ends the opposite end when wrapping and
// nothing otherwise. rim receives how many cells precede the part.
std::vector<int> SideWithRim(int first, int count, int size, bool wrap, int& rim)
{
  std::vector<int> indices;
  rim = 0;
  if (first > 0 || wrap) {
    indices.push_back(first > 0 ? first - 1 : size - 1);
    rim = 1;
  }
  for (int i = first; i < first + count; ++i) {
    indices.push_back(i);
  }
  const int end = first + count;
  if (end < size || wrap) {
    indices.push_back(end < size ? end : 0);
  }
  return indices;
}

std::vector<int> IndexRange(int first, int count)
{
  std::vector<int> indices;
  for (int i = first; i < first + count; ++i) {
    indices.push_back(i);
  }
  return indices;
}

// The builders share their base: the chosen one is driven through it.
std::unique_ptr<noise::utils::NoiseMapBuilder> MakeBuilder(const RenderPlan& plan, wxString& buildingText)
{
  const RenderArea& a = plan.area;
  switch (plan.surface) {
  case RenderSurface::Plane: {
    auto plane = std::make_unique<noise::utils::NoiseMapBuilderPlane>();
    plane->SetArea(a.lower1, a.upper1, a.lower2, a.upper2);
    plane->SetSeamless(plan.seamless);
    buildingText = _("Building Planar Map ...");
    return plane;
  }
  case RenderSurface::Cylinder: {
    auto cylinder = std::make_unique<noise::utils::NoiseMapBuilderCylinder>();
    cylinder->SetArea(a.lower1, a.upper1, a.lower2, a.upper2);
    buildingText = _("Building Cylindrical Map ...");
    return cylinder;
  }
  case RenderSurface::Sphere:
    break;
  }
  auto sphere = std::make_unique<noise::utils::NoiseMapBuilderSphere>();
  sphere->SetArea(a.lower1, a.upper1, a.lower2, a.upper2);
  buildingText = _("Building Spherical Map ...");
  return sphere;
}

// libnoise's modules evaluate their sources inside their own GetValue: a
// sample of a costly graph would never come back to the map builder, which
// looks at the cancel request between cells. One of these in every link
// looks at it there, and ends the sample by throwing.
class CancelPoint : public noise::module::Module
{
public:
  CancelPoint(const noise::module::Module& source, const noise::utils::WorkControl& work) : Module(1), m_work(work)
  {
    SetSourceModule(0, source);
  }
  int GetSourceModuleCount() const override { return 1; }
  double GetValue(double x, double y, double z) const override
  {
    if (m_work.IsCancelled()) {
      throw noise::utils::ExceptionCancelled();
    }
    return m_pSourceModule[0]->GetValue(x, y, z);
  }

private:
  const noise::utils::WorkControl& m_work;
};

// Puts a CancelPoint in every link of the graphs while it lives, and the
// links back as they were after.
class CancelPoints
{
public:
  CancelPoints(const std::vector<const ModuleGraph*>& graphs, const noise::utils::WorkControl& work)
  {
    for (const ModuleGraph* graph : graphs) {
      for (std::size_t i = 0; i < graph->GetModuleCount(); ++i) {
        noise::module::Module* module = graph->GetModule(i);
        for (int k = 0; module != nullptr && k < module->GetSourceModuleCount(); ++k) {
          const noise::module::Module* source = nullptr;
          try {
            source = &module->GetSourceModule(k);
          } catch (const noise::Exception&) {
            continue; // a missing source stays missing
          }
          m_points.push_back(std::make_unique<CancelPoint>(*source, work));
          m_links.push_back(Link{module, k, source});
          module->SetSourceModule(k, *m_points.back());
        }
      }
    }
  }
  ~CancelPoints()
  {
    for (const Link& link : m_links) {
      link.module->SetSourceModule(link.index, *link.source);
    }
  }
  CancelPoints(const CancelPoints&) = delete;
  CancelPoints& operator=(const CancelPoints&) = delete;

private:
  struct Link
  {
    noise::module::Module* module;
    int index;
    const noise::module::Module* source;
  };
  std::vector<std::unique_ptr<CancelPoint>> m_points;
  std::vector<Link> m_links;
};

// libnoise recurses once a module (and once a cancel point) down the
// graph in every sample; beyond this many modules on one chain the
// threads' usual stacks would not do.
const std::size_t kDeepestOnUsualStacks = 2000;
// Stack room per module of such a chain, with a wide margin over the
// frames of libnoise's GetValue and a cancel point's.
const std::size_t kStackPerModule = 1024;
const std::size_t kStackBase = std::size_t(8) << 20;

// Runs work on a thread of its own with a stack of the given size, and
// throws what it threw.
void RunWithStack(std::size_t bytes, const std::function<void()>& work)
{
  struct Task
  {
    const std::function<void()>* work;
    std::exception_ptr error;
  } task{&work, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, bytes);
  pthread_t thread;
  const int started = pthread_create(
    &thread, &attributes,
    [](void* data) -> void* {
      Task& t = *static_cast<Task*>(data);
      try {
        (*t.work)();
      } catch (...) {
        t.error = std::current_exception();
      }
      return nullptr;
    },
    &task);
  pthread_attr_destroy(&attributes);
  if (started != 0) {
    throw std::bad_alloc();
  }
  pthread_join(thread, nullptr);
  if (task.error) {
    std::rethrow_exception(task.error);
  }
}

} // namespace

void BuildNoiseMap(const RenderPlan& plan, RenderMap& out, RenderRunner& runner, StatusSink& status)
{
  const noise::module::Module* target = plan.graph.GetTarget();
  if (target == nullptr) {
    Stop(NoModuleToRenderLine().Text());
  }
  noise::utils::NoiseMapBuilder::Sources sources{target};
  for (const ModuleGraph& copy : plan.workerGraphs) {
    sources.push_back(copy.GetTarget());
  }
  // Each thread evaluates its own graph, as it samples its own modules.
  std::vector<std::unique_ptr<VectorEvaluator>> evaluators;
  noise::utils::NoiseMapBuilder::SpanSources spanSources;
  if (plan.evaluator == Evaluator::Vector) {
    for (const noise::module::Module* module : sources) {
      if (module == nullptr) {
        throw noise::ExceptionUnknown();
      }
      evaluators.push_back(std::make_unique<VectorEvaluator>(*module));
      evaluators.back()->SetWorkControl(&runner.GetWorkControl());
      spanSources.push_back(evaluators.back().get());
    }
  }
  wxString buildingText;
  const std::unique_ptr<noise::utils::NoiseMapBuilder> builder = MakeBuilder(plan, buildingText);

  const RenderTile part = plan.Part();
  out.left = 0;
  out.top = 0;
  out.width = part.width;
  out.height = part.height;
  if (!IsWhole(plan)) {
    // A part samples the cells around it that the whole picture's light
    // and normals read, so that its pixels equal the whole's; a height
    // field reads no neighbours.
    if (IsPictureMode(plan.mode)) {
      const bool wrap = Wraps(plan);
      std::vector<int> columns = SideWithRim(part.x, part.width, static_cast<int>(plan.width), wrap, out.left);
      std::vector<int> rows = SideWithRim(part.y, part.height, static_cast<int>(plan.height), wrap, out.top);
      builder->SetSampledCells(std::move(columns), std::move(rows));
    } else {
      builder->SetSampledCells(IndexRange(part.x, part.width), IndexRange(part.y, part.height));
    }
  }
  builder->SetTargetSize(static_cast<int>(plan.width), static_cast<int>(plan.height));
  builder->SetTarget(out.map);
  status.SetStatusText(plan.costWarning.empty() ? buildingText : buildingText + " " + plan.costWarning);
  // Measured before the cancel points lengthen every chain.
  const std::size_t chain = plan.evaluator == Evaluator::Libnoise ? LongestSourceChain(plan.graph) : 0;
  std::unique_ptr<CancelPoints> cancelPoints;
  if (plan.evaluator == Evaluator::Libnoise) {
    std::vector<const ModuleGraph*> graphs{&plan.graph};
    for (const ModuleGraph& copy : plan.workerGraphs) {
      graphs.push_back(&copy);
    }
    cancelPoints = std::make_unique<CancelPoints>(graphs, runner.GetWorkControl());
  }
  runner.Run([&] {
    if (plan.evaluator == Evaluator::Vector) {
      builder->BuildMap(spanSources, runner.GetWorkControl());
    } else {
      try {
        if (chain <= kDeepestOnUsualStacks) {
          builder->BuildMap(sources, runner.GetWorkControl());
        } else {
          // One thread, with a stack as deep as the chain needs.
          RunWithStack(kStackBase + 2 * chain * kStackPerModule, [&] {
            builder->BuildMap(noise::utils::NoiseMapBuilder::Sources{target}, runner.GetWorkControl());
          });
        }
      } catch (const noise::utils::ExceptionCancelled&) {
        // A cancel point ended a sample: the runner sees the request.
        return;
      }
    }
    // Summed up once, here, off the caller's thread and on the step's
    // threads: the statistics view and the height maps' range read it.
    // A cancel stops it too (the runner then ends the render).
    out.statistics =
      noise::utils::ComputeMapStatistics(out.map, noise::utils::MapArea{out.left, out.top, out.width, out.height},
                                         runner.GetWorkControl(), runner.GetThreadCount());
  });
}

} // namespace texmill
