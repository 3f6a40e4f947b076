// The read step: a snapshot of the project to a RenderPlan, and the worker
// graphs of its further threads from the same snapshot; and the tree's
// entry point, which takes the snapshot and writes back what a render of
// the window's project always has.

#include "render/render_plan.h"

#include "project/memory_tree.h"
#include "project/project.h"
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

// An item's text; a missing item reads as an empty label, which the
// readers refuse.
wxString TextOf(const ProjectItem* item)
{
  return item != nullptr ? item->text : wxString();
}

// The number the snapshot read, or null when it could not (the text is
// then read again, for its line).
const double* NumberOf(const ProjectItem* item)
{
  return item != nullptr && item->readable ? item->Get<double>() : nullptr;
}

// Lower below upper, both finite: anything else cannot be sampled.
bool Ordered(double lower, double upper)
{
  return std::isfinite(lower) && std::isfinite(upper) && lower < upper;
}

// A number of the Renderer section. The module readers' line would call it
// a module parameter and say that the render stops: a value that cannot be
// read is shown as the renderer's, and 0 is used instead.
double ReadRendererNumber(const ProjectItem* item, ValueReaders& readers)
{
  if (const double* read = NumberOf(item)) {
    return *read;
  }
  const wxString label = TextOf(item);
  double value = 0.0;
  if (!ConvertNumber(ValueReaders::ValueOf(label), value)) {
    readers.GetStatus().SetStatusText(RendererNumberRefusedLine(ValueReaders::ValueOf(label)));
    return 0.0;
  }
  return value;
}

// A number of the light that must be read for the render to go on: false
// when it cannot be, with no line (the caller's says why it stops).
bool ReadRequiredRendererNumber(const ProjectItem* item, double& value)
{
  if (const double* read = NumberOf(item)) {
    value = *read;
    return true;
  }
  value = 0.0;
  return ConvertNumber(ValueReaders::ValueOf(TextOf(item)), value);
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

RenderArea ReadArea(const Project& project, RenderSurface surface, ValueReaders& readers, wxString& notes)
{
  const SurfaceSection& section = SurfaceSectionOf(surface);
  double read[4];
  for (std::size_t n = 0; n < 4; ++n) {
    read[n] = ReadRendererNumber(project.GetBoundItem(surface, n), readers);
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
double ReadFiniteLightNumber(const ProjectItem* item, const wxString& what, ValueReaders& readers)
{
  const double value = ReadRendererNumber(item, readers);
  if (!std::isfinite(value)) {
    StopOnNonFiniteLight(TextOf(item), what);
  }
  return value;
}

void ReadLight(const Project& project, ValueReaders& readers, RenderLight& light)
{
  light.azimuth = ReadFiniteLightNumber(project.GetLightItem(LightItem::Azimuth), _("azimuth"), readers);
  light.brightness = ReadFiniteLightNumber(project.GetLightItem(LightItem::Brightness), _("brightness"), readers);
  const RgbaValues colour = ReadRgbaColour(ValueReaders::ValueOf(TextOf(project.GetLightItem(LightItem::Colour))),
                                           readers, _("Error: Bad renderer parameter. "));
  // A refused light colour lights white, the renderer's own default.
  light.colour = colour.IsValid() ? colour.ToColor() : Color(255, 255, 255, 255);
  const ProjectItem* contrast = project.GetLightItem(LightItem::Contrast);
  const wxString contrastLabel = TextOf(contrast);
  // Checked here rather than left to the renderer's exception so that the
  // line can say which value is wrong; NaN and text that is no number are
  // refused too, with this line alone.
  if (!ReadRequiredRendererNumber(contrast, light.contrast) || !(light.contrast > 0.0)) {
    Stop(_("Error: Bad renderer parameter. The light contrast read from ") +
         Quoted(ValueReaders::ValueOf(contrastLabel)) + _(" must be greater than 0. Render stopped."));
  }
  if (std::isinf(light.contrast)) {
    StopOnNonFiniteLight(contrastLabel, _("contrast"));
  }
  light.elevation = ReadFiniteLightNumber(project.GetLightItem(LightItem::Elevation), _("elevation"), readers);
  const ProjectItem* intensity = project.GetLightItem(LightItem::Intensity);
  const wxString intensityLabel = TextOf(intensity);
  if (!ReadRequiredRendererNumber(intensity, light.intensity) || !(light.intensity >= 0.0)) {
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

PlanResult ReadRenderPlan(std::shared_ptr<const Project> project, ValueReaders& readers, const PlanRequest& request,
                          wxArrayString& moduleNames, RenderPlan& plan)
{
  plan.mode = request.mode;
  plan.surface = request.surface;
  plan.seamless = request.seamless;
  plan.tile = RenderTile();
  plan.workerGraphs.clear();
  plan.project = std::move(project);
  plan.target = request.target;
  plan.coloursReset = false;
  const Project& read = *plan.project;

  switch (BuildModuleGraph(read, plan.target, readers, moduleNames, plan.graph)) {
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
  ReadLight(read, readers, plan.light);

  // The snapshot's list stays as it is: a short one is reset in this copy.
  MemoryColourList colours;
  for (const wxString& entry : read.GetColours()) {
    colours.Append(entry);
  }
  noise::utils::TextureRenderer gradient;
  gradient.ClearColorPoints();
  const GradientFill fill = FillGradient(colours, gradient, readers, request.decimalComma, plan.notes);
  plan.coloursReset = fill.reset;
  const noise::utils::GradientPoint* points = gradient.GetGradient().GetPointArray();
  plan.gradient.assign(points, points + gradient.GetGradient().GetPointCount());
  const bool texture = plan.mode == RenderMode::Texture || plan.mode == RenderMode::Grayscale;
  if (texture && fill.points < 2) {
    Stop(_("Error: The render colors need at least 2 different positions. Render stopped."));
  }

  plan.width = request.width;
  plan.height = request.height;
  if (plan.surface == RenderSurface::Sphere) {
    // Longitude spans twice the latitude: twice as wide a picture keeps
    // the cells square.
    plan.width *= 2;
  }
  plan.area = ReadArea(read, plan.surface, readers, plan.notes);
  return PlanResult::Ready;
}

PlanResult ReadRenderPlan(ProjectTree& tree, ColourListView& colours, ValueReaders& readers,
                          const PlanRequest& request, wxArrayString& moduleNames, RenderPlan& plan)
{
  auto snapshot =
    std::make_shared<const Project>(SnapshotOfTree(tree, colours, request.surface, request.seamless));
  PlanRequest selected = request;
  selected.target = SelectedModule(tree, *snapshot);
  const PlanResult result = ReadRenderPlan(snapshot, readers, selected, moduleNames, plan);
  switch (result) {
  case PlanResult::NotGenerator:
  case PlanResult::ModuleFailed:
    plan.graph.SetFault(TreeItemOf(tree, *snapshot, plan.graph.GetFaultPlace()));
    break;
  case PlanResult::Ready:
    WriteBackRenderSettings(tree, colours, request, plan);
    break;
  case PlanResult::Empty:
    break;
  }
  return result;
}

void WriteBackRenderSettings(ProjectTree& tree, ColourListView& colours, const PlanRequest& request,
                             const RenderPlan& plan)
{
  if (plan.coloursReset) {
    ResetColourList(colours, request.decimalComma);
  }
  if (request.surface == RenderSurface::Plane) {
    const TreeItem rendererSection = tree.GetChild(tree.GetRoot(), kRendererPosition);
    const TreeItem planar = tree.GetChild(rendererSection, SurfaceSectionPosition(RenderSurface::Plane));
    tree.SetLabel(tree.GetFirstChild(planar), SeamlessLabel(request.seamless));
  }
}

void AddWorkerGraphs(RenderPlan& plan, int threads)
{
  plan.workerGraphs.clear();
  plan.workerGraphs.resize(static_cast<std::size_t>(std::max(threads - 1, 0)));
  if (plan.workerGraphs.empty()) {
    return;
  }
  if (!plan.project) {
    throw noise::ExceptionUnknown();
  }
  MemoryStatus silent;
  wxArrayString names;
  for (ModuleGraph& copy : plan.workerGraphs) {
    ValueReaders readers(silent);
    if (BuildModuleGraph(*plan.project, plan.target, readers, names, copy) != GraphResult::Built ||
        copy.GetTarget() == nullptr) {
      throw noise::ExceptionUnknown();
    }
  }
}

} // namespace texmill
