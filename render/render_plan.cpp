#include "render/render_plan.h"

#include "render/memory_limits.h"

#include "evaluator/vector_evaluator.h"

#include "project/file_replace.h"
#include "project/memory_tree.h"
#include "project/renderer_section.h"
#include "render/evaluation_cost.h"
#include "render/colour_list.h"
#include "render/output_formats.h"

#include <wx/intl.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>

namespace texmill
{

namespace
{

using noise::utils::Color;
using noise::utils::ColorImage;
using noise::utils::NoiseMap;

// Metres between terrain points in exported .ter files.
const float kTerrainSpacing = 240.0f;
const double kNormalBumpHeight = 4.0;

[[noreturn]] void Stop(const wxString& line, bool output = false)
{
  throw RenderFailure{line, output};
}

// Walks the children of one tree item in order; a missing child reads as
// an empty label, which the readers refuse.
class ChildWalk
{
public:
  ChildWalk(ProjectTree& tree, TreeItem parent) : m_tree(tree), m_item(tree.GetFirstChild(parent)) {}

  wxString Next()
  {
    const wxString label = m_tree.GetLabel(m_item);
    m_item = m_tree.GetNextSibling(m_item);
    return label;
  }

private:
  ProjectTree& m_tree;
  TreeItem m_item;
};

// Lower below upper, both finite: anything else cannot be sampled.
bool Ordered(double lower, double upper)
{
  return std::isfinite(lower) && std::isfinite(upper) && lower < upper;
}

// A number of the Renderer section. The module readers' line would call it
// a module parameter and say that the render stops: a value that cannot be
// read is shown as the renderer's, and 0 is used instead.
double ReadRendererNumber(const wxString& label, ValueReaders& readers)
{
  double value = 0.0;
  if (!ConvertNumber(ValueReaders::ValueOf(label), value)) {
    readers.GetStatus().SetStatusText(RendererNumberRefusedLine(ValueReaders::ValueOf(label)));
    return 0.0;
  }
  return value;
}

// A number of the light that must be read for the render to go on: false
// when it cannot be, with no line (the caller's says why it stops).
bool ReadRequiredRendererNumber(const wxString& label, double& value)
{
  value = 0.0;
  return ConvertNumber(ValueReaders::ValueOf(label), value);
}

} // namespace

wxString RendererNumberRefusedLine(const wxString& value)
{
  return _("Error: Bad renderer parameter. Failed to parse double value from ") + Quoted(value) +
         _(". Value ignored.");
}

namespace
{

[[noreturn]] void StopOnNonFiniteLight(const wxString& label, const wxString& what)
{
  Stop(_("Error: Bad renderer parameter. The light ") + what + _(" read from ") +
       Quoted(ValueReaders::ValueOf(label)) + _(" is not a finite number. Render stopped."));
}

RenderArea ReadArea(ProjectTree& tree, TreeItem rendererSection, RenderSurface surface, ValueReaders& readers,
                    wxString& notes)
{
  const SurfaceSection& section = SurfaceSectionOf(surface);
  ChildWalk walk(tree, tree.GetChild(rendererSection, SurfaceSectionPosition(surface)));
  if (section.seamlessFirst) {
    walk.Next();
  }
  double read[4];
  for (double& value : read) {
    value = ReadRendererNumber(walk.Next(), readers);
  }
  if (Ordered(read[0], read[1]) && Ordered(read[2], read[3])) {
    return RenderArea{read[0], read[1], read[2], read[3]};
  }
  notes += wxGetTranslation(section.incoherentNote);
  return RenderArea{section.bounds[0].defaultValue, section.bounds[1].defaultValue, section.bounds[2].defaultValue,
                    section.bounds[3].defaultValue};
}

// A light value read as ReadRendererNumber reads it; NaN or an infinity
// would light every pixel black, so the render stops on it, naming it.
double ReadFiniteLightNumber(const wxString& label, const wxString& what, ValueReaders& readers)
{
  const double value = ReadRendererNumber(label, readers);
  if (!std::isfinite(value)) {
    StopOnNonFiniteLight(label, what);
  }
  return value;
}

void ReadLight(ProjectTree& tree, TreeItem rendererSection, ValueReaders& readers, RenderLight& light)
{
  ChildWalk walk(tree, rendererSection);
  light.azimuth = ReadFiniteLightNumber(walk.Next(), _("azimuth"), readers);
  light.brightness = ReadFiniteLightNumber(walk.Next(), _("brightness"), readers);
  const RgbaValues colour =
    ReadRgbaColour(ValueReaders::ValueOf(walk.Next()), readers, _("Error: Bad renderer parameter. "));
  // A refused light colour lights white, the renderer's own default.
  light.colour = colour.IsValid() ? colour.ToColor() : Color(255, 255, 255, 255);
  const wxString contrastLabel = walk.Next();
  // Checked here rather than left to the renderer's exception so that the
  // line can say which value is wrong; NaN and text that is no number are
  // refused too, with this line alone.
  if (!ReadRequiredRendererNumber(contrastLabel, light.contrast) || !(light.contrast > 0.0)) {
    Stop(_("Error: Bad renderer parameter. The light contrast read from ") +
         Quoted(ValueReaders::ValueOf(contrastLabel)) + _(" must be greater than 0. Render stopped."));
  }
  if (std::isinf(light.contrast)) {
    StopOnNonFiniteLight(contrastLabel, _("contrast"));
  }
  light.elevation = ReadFiniteLightNumber(walk.Next(), _("elevation"), readers);
  const wxString intensityLabel = walk.Next();
  if (!ReadRequiredRendererNumber(intensityLabel, light.intensity) || !(light.intensity >= 0.0)) {
    Stop(_("Error: Bad renderer parameter. The light intensity read from ") +
         Quoted(ValueReaders::ValueOf(intensityLabel)) + _(" must not be negative. Render stopped."));
  }
  if (std::isinf(light.intensity)) {
    StopOnNonFiniteLight(intensityLabel, _("intensity"));
  }
}

void SetUpTextureRenderer(const RenderPlan& plan, noise::utils::TextureRenderer& renderer)
{
  renderer.ClearColorPoints();
  // Already in increasing order: each point goes to the end.
  for (const noise::utils::GradientPoint& point : plan.gradient) {
    renderer.AddColorPoint(point.pos, point.color);
  }
  renderer.SetLightEnabled(true);
  renderer.SetLightAzimuth(plan.light.azimuth);
  renderer.SetLightBrightness(plan.light.brightness);
  renderer.SetLightColor(plan.light.colour);
  renderer.SetLightContrast(plan.light.contrast);
  renderer.SetLightElevation(plan.light.elevation);
  renderer.SetLightIntensity(plan.light.intensity);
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

// Copies rows firstRow up to endRow of the part of the image at (left,
// top) into the picture: the texture's colours and alpha, in grey if asked,
// or the normal map's colours, opaque. Stops at the first row that finds
// work cancelled.
void CopyToPicture(const ColorImage& image, int left, int top, PictureBuffer& picture, RenderMode mode,
                   int firstRow, int endRow, const noise::utils::WorkControl& work)
{
  const int width = std::min(image.GetWidth() - left, picture.width);
  const int height = std::min({image.GetHeight() - top, picture.height, endRow});
  for (int y = firstRow; y < height; ++y) {
    if (work.IsCancelled()) {
      return;
    }
    const Color* cells = image.Row(y + top) + left;
    const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
    unsigned char* rgb = picture.rgb + rowStart * 3;
    unsigned char* alpha = picture.alpha + rowStart;
    // One loop per mode: a test per pixel costs more than the copy.
    switch (mode) {
    case RenderMode::Grayscale:
      for (int x = 0; x < width; ++x, rgb += 3) {
        const Color& cell = cells[x];
        rgb[0] = rgb[1] = rgb[2] = static_cast<unsigned char>((cell.red + cell.green + cell.blue) / 3);
        alpha[x] = cell.alpha;
      }
      break;
    case RenderMode::Normals:
      for (int x = 0; x < width; ++x, rgb += 3) {
        const Color& cell = cells[x];
        rgb[0] = cell.red;
        rgb[1] = cell.green;
        rgb[2] = cell.blue;
        alpha[x] = 255;
      }
      break;
    default:
      for (int x = 0; x < width; ++x, rgb += 3) {
        const Color& cell = cells[x];
        rgb[0] = cell.red;
        rgb[1] = cell.green;
        rgb[2] = cell.blue;
        alpha[x] = cell.alpha;
      }
      break;
    }
  }
}

std::string FileNameBytes(const wxString& name)
{
  return std::string(name.fn_str().data());
}

wxString MemoryText(std::uint64_t bytes)
{
  const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
  return mib >= 1024.0 ? wxString::Format("%.1f GB", mib / 1024.0) : wxString::Format("%.1f MB", mib);
}

// Writes the height field to a file name (as bytes) and says what it holds.
// A cancel of work stops it with ExceptionCancelled.
wxString WriteHeightField(const RenderPlan& plan, const RenderMap& map, const wxString& fileName,
                          const std::string& writtenName, const noise::utils::WorkControl& work)
{
  switch (plan.mode) {
  case RenderMode::Terrain: {
    noise::utils::TerrainWriter writer;
    writer.SetSource(map.map);
    writer.SetFileName(writtenName);
    writer.SetSpacing(kTerrainSpacing);
    writer.Write(&work);
    return DescribeTerrainFile(fileName, writer.GetWrittenSamples(), kTerrainSpacing);
  }
  case RenderMode::Raw:
    return DescribeRawFile(fileName,
                           noise::utils::WriteRawHeightField(map.map, writtenName, map.width, map.height, &work));
  default:
    break;
  }
  HeightMapRequest request;
  request.form = OutputFormatOfMode(plan.mode)->heightMap;
  request.fixedRange = plan.fixedHeightRange;
  request.range = plan.heightRange;
  request.place = plan.place;
  const RenderTile part = plan.Part();
  request.place.originX += part.x * plan.place.cellWidth;
  request.place.originY += part.y * plan.place.cellHeight;
  return WriteHeightMap(map.map, map.statistics, request, writtenName, &work);
}

} // namespace

void NotingStatus::SetStatusText(const wxString& text)
{
  m_last = text;
  if (m_showLines) {
    m_status.SetStatusText(text);
  }
  m_notes += " " + text;
}

void NotingStatus::SetStatusLine(const StatusLine& line)
{
  m_last = line.Text();
  if (m_showLines) {
    m_status.SetStatusLine(line);
  }
  // The render goes on past such a line, so its note must not say it
  // stopped.
  StatusLine note = line;
  if (note.end == StatusLine::RenderStopped) {
    note.end = StatusLine::ValueIgnored;
  }
  m_notes += " " + note.Text();
}

RenderTile RenderPlan::Part() const
{
  if (tile.width > 0 && tile.height > 0) {
    return tile;
  }
  return RenderTile{0, 0, static_cast<int>(width), static_cast<int>(height)};
}

PlanResult ReadRenderPlan(ProjectTree& tree, ColourListView& colours, ValueReaders& readers,
                          const PlanRequest& request, wxArrayString& moduleNames, RenderPlan& plan)
{
  plan.mode = request.mode;
  plan.surface = request.surface;
  plan.seamless = request.seamless;
  plan.tile = RenderTile();
  plan.workerGraphs.clear();

  switch (BuildModuleGraph(tree, readers, moduleNames, plan.graph)) {
  case GraphResult::Empty:
    return PlanResult::Empty;
  case GraphResult::NotGenerator:
    return PlanResult::NotGenerator;
  case GraphResult::ModuleFailed:
    return PlanResult::ModuleFailed;
  case GraphResult::Built:
    break;
  }
  if (plan.graph.GetTarget() == nullptr) {
    Stop(NoModuleToRenderLine().Text());
  }
  plan.costWarning = EvaluationCostWarning(plan.graph, moduleNames);

  // Renderer settings, in the order of the Renderer section.
  const TreeItem root = tree.GetRoot();
  const TreeItem rendererSection = tree.GetChild(root, kRendererPosition);
  ReadLight(tree, rendererSection, readers, plan.light);

  noise::utils::TextureRenderer gradient;
  gradient.ClearColorPoints();
  const GradientFill fill = FillGradient(colours, gradient, readers, request.decimalComma, plan.notes);
  const noise::utils::GradientPoint* points = gradient.GetGradient().GetPointArray();
  plan.gradient.assign(points, points + gradient.GetGradient().GetPointCount());
  const bool texture = plan.mode == RenderMode::Texture || plan.mode == RenderMode::Grayscale;
  if (texture && fill.points < 2) {
    Stop(_("Error: The render colors need at least 2 different positions. Render stopped."));
  }

  plan.width = request.width;
  plan.height = request.height;
  if (plan.surface == RenderSurface::Plane) {
    const TreeItem planar = tree.GetChild(rendererSection, SurfaceSectionPosition(RenderSurface::Plane));
    tree.SetLabel(tree.GetFirstChild(planar), SeamlessLabel(plan.seamless));
  } else if (plan.surface == RenderSurface::Sphere) {
    // Longitude spans twice the latitude: twice as wide a picture keeps
    // the cells square.
    plan.width *= 2;
  }
  plan.area = ReadArea(tree, rendererSection, plan.surface, readers, plan.notes);
  return PlanResult::Ready;
}

void CheckPlanSize(const RenderPlan& plan)
{
  const bool tiled = plan.tile.width > 0 && plan.tile.height > 0;
  const auto fits = [](unsigned width, unsigned height, int max) {
    return width >= 1 && height >= 1 && width <= static_cast<unsigned>(max) && height <= static_cast<unsigned>(max);
  };
  // One picture has the raster's limits; a tile's map is one picture of a
  // larger grid.
  if (tiled && !fits(plan.width, plan.height, noise::utils::GRID_MAX_SIDE)) {
    Stop(wxString::Format(_("Error: A map of %ux%u samples cannot be made; width and height must lie between 1 and "
                            "%d. Render stopped."),
                          plan.width, plan.height, noise::utils::GRID_MAX_SIDE));
  }
  const unsigned width = tiled ? static_cast<unsigned>(plan.tile.width) : plan.width;
  const unsigned height = tiled ? static_cast<unsigned>(plan.tile.height) : plan.height;
  static_assert(noise::utils::RASTER_MAX_WIDTH == noise::utils::RASTER_MAX_HEIGHT, "one limit for both sides");
  if (!fits(width, height, noise::utils::RASTER_MAX_WIDTH)) {
    Stop(ImageSizeRefusedLine(wxString::Format("%u", width), wxString::Format("%u", height)).Text());
  }
}

std::uint64_t MachineAvailableMemory()
{
  return AvailableMemory(MemorySources());
}

std::uint64_t RenderMemoryNeeded(bool picture, unsigned width, unsigned height)
{
  // Rows are padded to 4 cells; 4 bytes a cell for the map, and for a
  // picture 4 for the colour image and 4 for the current image (RGB and
  // alpha).
  const std::uint64_t cells = ((static_cast<std::uint64_t>(width) + 3) / 4 * 4) * height;
  return cells * (picture ? 12 : 4);
}

void CheckPlanMemory(const RenderPlan& plan, std::uint64_t available)
{
  const RenderTile part = plan.Part();
  const unsigned width = static_cast<unsigned>(part.width);
  const unsigned height = static_cast<unsigned>(part.height);
  const std::uint64_t needed = RenderMemoryNeeded(IsPictureMode(plan.mode), width, height);
  if (available == 0 || needed <= available) {
    return;
  }
  Stop(wxString::Format(_("Error: An image of %ux%u pixels needs about %s of memory, but only %s is "
                          "available. Render stopped."),
                        width, height, MemoryText(needed), MemoryText(available)));
}

void AddWorkerGraphs(ProjectTree& tree, RenderPlan& plan, int threads)
{
  plan.workerGraphs.clear();
  plan.workerGraphs.resize(static_cast<std::size_t>(std::max(threads - 1, 0)));
  MemoryStatus silent;
  wxArrayString names;
  for (ModuleGraph& copy : plan.workerGraphs) {
    ValueReaders readers(silent);
    if (BuildModuleGraph(tree, readers, names, copy) != GraphResult::Built || copy.GetTarget() == nullptr) {
      throw noise::ExceptionUnknown();
    }
  }
}

RenderTile TileOf(unsigned width, unsigned height, unsigned i, unsigned j, unsigned nx, unsigned ny,
                  unsigned overlap)
{
  const auto edge = [overlap](unsigned size, unsigned k, unsigned n) {
    return static_cast<int>(static_cast<unsigned long long>(size - overlap) * k / n);
  };
  RenderTile tile;
  tile.x = edge(width, i, nx);
  tile.y = edge(height, j, ny);
  tile.width = edge(width, i + 1, nx) - tile.x + static_cast<int>(overlap);
  tile.height = edge(height, j + 1, ny) - tile.y + static_cast<int>(overlap);
  return tile;
}

wxString DescribeRenderError(const std::exception_ptr& error, unsigned width, unsigned height)
{
  try {
    std::rethrow_exception(error);
  } catch (const RenderCancelled&) {
    return _("Render cancelled.");
  } catch (const noise::utils::ExceptionCancelled&) {
    return _("Render cancelled.");
  } catch (const RenderFailure& failure) {
    return failure.line;
  } catch (const noise::ExceptionOutOfMemory&) {
    return wxString::Format(_("Error: Not enough memory to render an image of %ux%u pixels. Render stopped."),
                            width, height);
  } catch (const std::bad_alloc&) {
    return wxString::Format(_("Error: Not enough memory to render an image of %ux%u pixels. Render stopped."),
                            width, height);
  } catch (const noise::ExceptionInvalidParam&) {
    return _("Error: The noise library refused a parameter of this project. Render stopped.");
  } catch (const noise::ExceptionNoModule&) {
    return _("Error: A module lacks a source module. Render stopped.");
  } catch (const noise::Exception&) {
    return _("Error: The noise library failed. Render stopped.");
  } catch (const std::exception& e) {
    return _("Error: The render failed: ") + wxString::FromUTF8(e.what()) + _(". Render stopped.");
  } catch (...) {
    return _("Error: The render failed. Render stopped.");
  }
}

namespace
{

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

PictureBuffer RenderPictureOutput(const RenderPlan& plan, const RenderMap& map, RenderRunner& runner,
                                  StatusSink& status, PreviewPixels* preview)
{
  const int threads = runner.GetThreadCount();
  noise::utils::WorkControl& work = runner.GetWorkControl();
  ColorImage colours;
  PictureBuffer picture;
  // The picture is made and filled on the step's thread too: for a large
  // one that is a good part of the render.
  const auto fill = [&] {
    if (!work.IsCancelled()) {
      // The copy writes every pixel where the image covers the part, as it
      // always should; where it did not, the rest stays black and opaque.
      const bool covered = colours.GetWidth() - map.left >= map.width && colours.GetHeight() - map.top >= map.height;
      if (covered) {
        picture.Allocate(map.width, map.height);
      } else {
        picture.Reset(map.width, map.height);
      }
      ForEachRowBand(picture.height, threads, [&](int first, int end) {
        CopyToPicture(colours, map.left, map.top, picture, plan.mode, first, end, work);
      });
      if (preview != nullptr) {
        FillPreviewPixels(picture, *preview, threads, &work);
      }
    }
  };
  if (plan.mode == RenderMode::Normals) {
    noise::utils::NormalMapRenderer normalRenderer;
    normalRenderer.SetSource(map.map);
    // A part's map holds its neighbours already, wrapped where they must be.
    const bool whole = map.left == 0 && map.top == 0 && map.width == map.map.GetWidth() &&
                       map.height == map.map.GetHeight();
    normalRenderer.SetWrap(whole && plan.seamless);
    normalRenderer.SetTarget(colours);
    normalRenderer.SetBumpHeight(kNormalBumpHeight);
    status.SetStatusText(_("Rendering Normal Map..."));
    noise::utils::RgbPicture none;
    runner.Run([&] {
      colours.Resize(map.map.GetWidth(), map.map.GetHeight());
      normalRenderer.Render(work, threads, none);
      fill();
    });
  } else {
    noise::utils::TextureRenderer renderer;
    SetUpTextureRenderer(plan, renderer);
    renderer.SetTarget(colours);
    renderer.SetSource(map.map);
    status.SetStatusText(_("Rendering Vedodir..."));
    runner.Run([&] {
      renderer.Render(work, threads);
      fill();
    });
  }
  return picture;
}

wxString HeightFieldWriteFailedLine(RenderMode mode, const wxString& fileName)
{
  return wxGetTranslation(OutputFormatOfMode(mode)->writeFailed) + Quoted(fileName) + _(". Export stopped.");
}

wxString WriteHeightFieldOutput(const RenderPlan& plan, const RenderMap& map, const wxString& fileName,
                                RenderRunner& runner, StatusSink& status)
{
  status.SetStatusText(wxGetTranslation(OutputFormatOfMode(plan.mode)->exportingLine));
  const noise::utils::WorkControl& work = runner.GetWorkControl();
  wxString written;
  bool replaced = false;
  try {
    // On the runner's thread, as the other steps: the window goes on
    // answering while a large file is written.
    runner.Run([&] {
      try {
        replaced = ReplaceFile(fileName, [&](const wxString& temporaryName) {
          written = WriteHeightField(plan, map, fileName, FileNameBytes(temporaryName), work);
          // A cancel during the write keeps the file that was there.
          return !work.IsCancelled();
        });
      } catch (const noise::utils::ExceptionCancelled&) {
        // The part written is gone with the temporary file; the runner
        // reports the cancel.
        replaced = false;
      } catch (const noise::ExceptionUnknown&) {
        replaced = false;
      }
    });
  } catch (const RenderCancelled&) {
    // A cancel that comes once the file is in place has nothing to stop.
    if (!replaced) {
      throw;
    }
  }
  if (!replaced) {
    Stop(HeightFieldWriteFailedLine(plan.mode, fileName), true);
  }
  return written;
}

} // namespace texmill
