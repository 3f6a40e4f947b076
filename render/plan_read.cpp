// The read step: the project (tree, colour list, surface, Seamless) to a
// RenderPlan, and the worker graphs of its further threads.

#include "render/render_plan.h"

#include "project/memory_tree.h"
#include "project/renderer_section.h"
#include "render/colour_list.h"
#include "render/evaluation_cost.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>

namespace texmill
{

namespace
{

using noise::utils::Color;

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

  noise::utils::VedodirRenderer gradient;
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

} // namespace texmill
