#include "render/render_plan.h"

#include "project/file_replace.h"
#include "render/colour_list.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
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

wxString Quoted(const wxString& text)
{
  return "\"" + text + "\"";
}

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

RenderArea ReadArea(ProjectTree& tree, TreeItem section, ValueReaders& readers, bool skipFirst,
                    const RenderArea& defaults, const char* incoherentNote, wxString& notes)
{
  ChildWalk walk(tree, section);
  if (skipFirst) {
    walk.Next();
  }
  RenderArea read;
  read.lower1 = readers.ParseDouble(walk.Next());
  read.upper1 = readers.ParseDouble(walk.Next());
  read.lower2 = readers.ParseDouble(walk.Next());
  read.upper2 = readers.ParseDouble(walk.Next());
  if (Ordered(read.lower1, read.upper1) && Ordered(read.lower2, read.upper2)) {
    return read;
  }
  notes += wxGetTranslation(incoherentNote);
  return defaults;
}

void ReadLight(ProjectTree& tree, TreeItem rendererSection, ValueReaders& readers, RenderLight& light)
{
  ChildWalk walk(tree, rendererSection);
  light.azimuth = readers.ParseDouble(walk.Next());
  light.brightness = readers.ParseDouble(walk.Next());
  const RgbaValues colour = ReadRgbaColour(ValueReaders::ValueOf(walk.Next()), readers);
  // A refused light colour lights white, the renderer's own default.
  light.colour = colour.IsValid() ? colour.ToColor() : Color(255, 255, 255, 255);
  const wxString contrastLabel = walk.Next();
  light.contrast = readers.ParseDouble(contrastLabel);
  // Checked here rather than left to the renderer's exception so that the
  // line can say which value is wrong; NaN is refused too.
  if (!(light.contrast > 0.0)) {
    Stop(_("Error: Bad renderer parameter. The light contrast read from ") +
         Quoted(ValueReaders::ValueOf(contrastLabel)) + _(" must be greater than 0. Render stopped."));
  }
  light.elevation = readers.ParseDouble(walk.Next());
  const wxString intensityLabel = walk.Next();
  light.intensity = readers.ParseDouble(intensityLabel);
  if (!(light.intensity >= 0.0)) {
    Stop(_("Error: Bad renderer parameter. The light intensity read from ") +
         Quoted(ValueReaders::ValueOf(intensityLabel)) + _(" must not be negative. Render stopped."));
  }
}

void SetUpTextureRenderer(const RenderPlan& plan, noise::utils::VedodirRenderer& renderer)
{
  renderer.ClearColorPoints();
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

RenderPicture NewCheckedPicture(const PictureFactory& newPicture, int width, int height)
{
  RenderPicture picture = newPicture(width, height);
  if (picture.rgb.data == nullptr || picture.alpha == nullptr) {
    throw std::bad_alloc();
  }
  return picture;
}

void CopyToPicture(const ColorImage& image, int left, int top, RenderPicture& picture, bool grey)
{
  const int width = std::min(image.GetWidth() - left, picture.rgb.width);
  const int height = std::min(image.GetHeight() - top, picture.rgb.height);
  for (int y = 0; y < height; ++y) {
    const Color* cell = image.Row(y + top) + left;
    const std::size_t rowStart = static_cast<std::size_t>(y) * picture.rgb.width;
    for (int x = 0; x < width; ++x, ++cell) {
      unsigned char* rgb = picture.rgb.data + (rowStart + x) * 3;
      if (grey) {
        const unsigned char mean = static_cast<unsigned char>((cell->red + cell->green + cell->blue) / 3);
        rgb[0] = rgb[1] = rgb[2] = mean;
      } else {
        rgb[0] = cell->red;
        rgb[1] = cell->green;
        rgb[2] = cell->blue;
      }
      picture.alpha[rowStart + x] = cell->alpha;
    }
  }
}

std::string FileNameBytes(const wxString& name)
{
  return std::string(name.fn_str().data());
}

} // namespace

RenderMode RenderModeFromText(const wxString& mode)
{
  if (mode == "Grayscale") {
    return RenderMode::Grayscale;
  }
  if (mode == "Normals") {
    return RenderMode::Normals;
  }
  if (mode == "Terr") {
    return RenderMode::Terrain;
  }
  if (mode == "Raw") {
    return RenderMode::Raw;
  }
  return RenderMode::Texture;
}

bool IsPictureMode(RenderMode mode)
{
  return mode == RenderMode::Texture || mode == RenderMode::Grayscale || mode == RenderMode::Normals;
}

RenderSurface SurfaceFromSelection(int selection)
{
  if (selection == 0) {
    return RenderSurface::Plane;
  }
  if (selection == 1) {
    return RenderSurface::Cylinder;
  }
  return RenderSurface::Sphere;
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
  plan.notes.clear();
  plan.tile = RenderTile();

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
    Stop(_("Error: There is no module to render. Render stopped."));
  }

  // Renderer settings, in the order of the Renderer section.
  const TreeItem root = tree.GetRoot();
  const TreeItem rendererSection = tree.GetChild(root, 1);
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
  switch (plan.surface) {
  case RenderSurface::Plane: {
    const TreeItem planar = tree.GetChild(rendererSection, 6);
    tree.SetLabel(tree.GetFirstChild(planar), plan.seamless ? "EnableSeamless=true" : "EnableSeamless=false");
    plan.area = ReadArea(tree, planar, readers, true, RenderArea{-1.0, 1.0, -1.0, 1.0},
                         " Incoherent planar bounds. Defaults used.", plan.notes);
    break;
  }
  case RenderSurface::Cylinder:
    plan.area = ReadArea(tree, tree.GetChild(rendererSection, 8), readers, false,
                         RenderArea{-180.0, 180.0, -10.0, 10.0}, " Incoherent cylindrical bounds. Defaults used.",
                         plan.notes);
    break;
  case RenderSurface::Sphere:
    // Longitude spans twice the latitude: twice as wide a picture keeps
    // the cells square.
    plan.width *= 2;
    plan.area = ReadArea(tree, tree.GetChild(rendererSection, 7), readers, false,
                         RenderArea{-90.0, 90.0, -180.0, 180.0}, " Incoherent spherical bounds. Defaults used.",
                         plan.notes);
    break;
  }
  return PlanResult::Ready;
}

void CheckPlanSize(const RenderPlan& plan)
{
  if (plan.width >= 1 && plan.height >= 1 && plan.width <= static_cast<unsigned>(noise::utils::RASTER_MAX_WIDTH) &&
      plan.height <= static_cast<unsigned>(noise::utils::RASTER_MAX_HEIGHT)) {
    return;
  }
  Stop(wxString::Format(_("Error: An image of %ux%u pixels cannot be made; width and height must lie "
                          "between 1 and %d. Render stopped."),
                        plan.width, plan.height, noise::utils::RASTER_MAX_WIDTH));
}

RenderTile TileOf(unsigned width, unsigned height, unsigned i, unsigned j, unsigned nx, unsigned ny)
{
  const auto edge = [](unsigned size, unsigned k, unsigned n) {
    return static_cast<int>(static_cast<unsigned long long>(size) * k / n);
  };
  RenderTile tile;
  tile.x = edge(width, i, nx);
  tile.y = edge(height, j, ny);
  tile.width = edge(width, i + 1, nx) - tile.x;
  tile.height = edge(height, j + 1, ny) - tile.y;
  return tile;
}

wxString DescribeRenderError(const std::exception_ptr& error, unsigned width, unsigned height)
{
  try {
    std::rethrow_exception(error);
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

void BuildNoiseMap(const RenderPlan& plan, RenderMap& out, noise::utils::Progress& progress, StatusSink& status)
{
  const noise::module::Module* target = plan.graph.GetTarget();
  if (target == nullptr) {
    Stop(_("Error: There is no module to render. Render stopped."));
  }
  // The builders have no virtual destructor: keep them as they are and
  // drive the chosen one through its base.
  noise::utils::NoiseMapBuilderPlane plane;
  noise::utils::NoiseMapBuilderCylinder cylinder;
  noise::utils::NoiseMapBuilderSphere sphere;
  noise::utils::NoiseMapBuilder* builder = nullptr;
  wxString buildingText;
  const RenderArea& a = plan.area;
  switch (plan.surface) {
  case RenderSurface::Plane:
    plane.SetArea(a.lower1, a.upper1, a.lower2, a.upper2);
    plane.SetSeamless(plan.seamless);
    builder = &plane;
    buildingText = _("Building Planar Map ...");
    break;
  case RenderSurface::Cylinder:
    cylinder.SetArea(a.lower1, a.upper1, a.lower2, a.upper2);
    builder = &cylinder;
    buildingText = _("Building Cylindrical Map ...");
    break;
  case RenderSurface::Sphere:
    sphere.SetArea(a.lower1, a.upper1, a.lower2, a.upper2);
    builder = &sphere;
    buildingText = _("Building Spherical Map ...");
    break;
  }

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
  builder->SetSource(*target);
  status.SetStatusText(buildingText);
  builder->BuildMap(progress);
}

void RenderPictureOutput(const RenderPlan& plan, const RenderMap& map, noise::utils::Progress& progress,
                         StatusSink& status, const PictureFactory& newPicture)
{
  ColorImage colours;
  const bool whole = map.left == 0 && map.top == 0 && map.width == map.map.GetWidth() &&
                     map.height == map.map.GetHeight();
  if (plan.mode == RenderMode::Normals) {
    colours.Resize(map.map.GetWidth(), map.map.GetHeight());
    noise::utils::NormalMapRenderer normalRenderer;
    normalRenderer.SetSource(map.map);
    normalRenderer.SetTarget(colours);
    normalRenderer.SetBumpHeight(kNormalBumpHeight);
    status.SetStatusText(_("Rendering Normal Map..."));
    RenderPicture picture = NewCheckedPicture(newPicture, map.width, map.height);
    if (whole) {
      normalRenderer.SetWrap(plan.seamless);
      normalRenderer.Render(progress, picture.rgb);
      return;
    }
    // A part's map holds the neighbours already, wrapped where they must be.
    normalRenderer.SetWrap(false);
    noise::utils::RgbPicture none;
    normalRenderer.Render(progress, none);
    for (int y = 0; y < map.height; ++y) {
      const Color* cell = colours.Row(y + map.top) + map.left;
      unsigned char* rgb = picture.rgb.data + static_cast<std::size_t>(y) * map.width * 3;
      for (int x = 0; x < map.width; ++x, ++cell, rgb += 3) {
        rgb[0] = cell->red;
        rgb[1] = cell->green;
        rgb[2] = cell->blue;
      }
    }
    return;
  }

  noise::utils::VedodirRenderer renderer;
  SetUpTextureRenderer(plan, renderer);
  renderer.SetTarget(colours);
  renderer.SetSource(map.map);
  status.SetStatusText(_("Rendering Vedodir..."));
  renderer.Render(progress);
  RenderPicture picture = NewCheckedPicture(newPicture, map.width, map.height);
  CopyToPicture(colours, map.left, map.top, picture, plan.mode == RenderMode::Grayscale);
}

void WriteHeightFieldOutput(const RenderPlan& plan, const RenderMap& map, const wxString& fileName,
                            StatusSink& status)
{
  const bool terrain = plan.mode == RenderMode::Terrain;
  status.SetStatusText(terrain ? _("Exporting to Terrain File...") : _("Exporting to Raw Heightfield File..."));
  bool written = false;
  try {
    written = ReplaceFile(fileName, [&](const wxString& temporaryName) {
      if (terrain) {
        noise::utils::TerrainWriter writer;
        writer.SetSource(map.map);
        writer.SetFileName(FileNameBytes(temporaryName));
        writer.SetSpacing(kTerrainSpacing);
        writer.Write();
      } else {
        noise::utils::WriteRawHeightField(map.map, FileNameBytes(temporaryName), map.width, map.height);
      }
      return true;
    });
  } catch (const noise::ExceptionUnknown&) {
    written = false;
  }
  if (!written) {
    Stop(terrain ? _("Error: Could not write the terrain file ") + Quoted(fileName) + _(". Export stopped.")
                 : _("Error: Could not write the raw heightfield file ") + Quoted(fileName) + _(". Export stopped."),
         true);
  }
}

} // namespace texmill
