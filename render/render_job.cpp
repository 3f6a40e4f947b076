#include "render/render_job.h"

#include "project/default_project.h"
#include "render/colour_list.h"
#include "render/height_export.h"
#include "render/module_graph.h"
#include "render/render_runner.h"
#include "render/value_readers.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <new>
#include <string>

namespace texmill
{

const char* const kModeDefault = "Default";
const char* const kModeGrayscale = "Grayscale";
const char* const kModeNormals = "Normals";
const char* const kModeTerrain = "Terr";
const char* const kModeRaw = "Raw";
const char* const kModeHeightPng = "HeightPng";
const char* const kModeHeightR16 = "HeightR16";
const char* const kModeHeightTiff = "HeightTiff";

namespace
{

using noise::utils::Color;
using noise::utils::ColorImage;
using noise::utils::NoiseMap;
using noise::utils::NoiseMapBuilder;

// Metres between terrain points in exported .ter files.
const float kTerrainSpacing = 240.0f;
const double kNormalBumpHeight = 4.0;

wxString Quoted(const wxString& text)
{
  return "\"" + text + "\"";
}

std::string FileNameBytes(const wxString& name)
{
  return std::string(name.fn_str().data());
}

std::shared_ptr<const MapReport> MakeMapReport(const NoiseMap& map, const noise::utils::GradientColor& gradient)
{
  auto report = std::make_shared<MapReport>();
  report->statistics = noise::utils::ComputeMapStatistics(map);
  const noise::utils::GradientPoint* points = gradient.GetPointArray();
  report->gradient.assign(points, points + gradient.GetPointCount());
  return report;
}

// Whatever way a render ends, the button comes back and the guard goes.
class RenderSession
{
public:
  RenderSession(RenderState& state, RenderView& view) : m_state(state), m_view(view)
  {
    m_view.EnableRenderButton(false);
    m_state.rendering = true;
  }
  ~RenderSession()
  {
    m_view.EnableRenderButton(true);
    m_state.rendering = false;
  }
  RenderSession(const RenderSession&) = delete;
  RenderSession& operator=(const RenderSession&) = delete;

private:
  RenderState& m_state;
  RenderView& m_view;
};

// A render that cannot go on: its line replaces the status text.
struct RenderStopped
{
  wxString line;
};

[[noreturn]] void Stop(const wxString& line)
{
  throw RenderStopped{line};
}

// Walks the children of one tree item in order; a missing child reads as
// an empty label, which the readers refuse.
class ChildWalk
{
public:
  ChildWalk(ProjectTree& tree, TreeItem parent) : m_tree(tree), m_item(tree.GetFirstChild(parent)) {}

  TreeItem Current() const { return m_item; }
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

// Passes the readers' lines on to the window and keeps each one as a note:
// a value that could not be read is replaced and the render goes on, so the
// line would be overwritten at once. "Done." is followed by the notes.
class NotingStatus : public StatusSink
{
public:
  NotingStatus(StatusSink& status, wxString& notes) : m_status(status), m_notes(notes) {}

  void SetStatusText(const wxString& text) override
  {
    m_status.SetStatusText(text);
    // The render goes on past such a line, so it must not say it stopped.
    wxString note = text;
    if (note.EndsWith(_(" Render stopped."), &note)) {
      note += _(" Value ignored.");
    }
    m_notes += " " + note;
  }
  wxString GetStatusText() const override { return m_status.GetStatusText(); }

private:
  StatusSink& m_status;
  wxString& m_notes;
};

// Lower below upper, both finite: anything else cannot be sampled.
bool Ordered(double lower, double upper)
{
  return std::isfinite(lower) && std::isfinite(upper) && lower < upper;
}

struct Bounds
{
  double a0, a1, b0, b1;
};

Bounds ReadBounds(ProjectTree& tree, TreeItem section, ValueReaders& readers, bool skipFirst, const Bounds& defaults,
                  const char* incoherentNote, wxString& notes)
{
  ChildWalk walk(tree, section);
  if (skipFirst) {
    walk.Next();
  }
  Bounds read;
  read.a0 = readers.ParseDouble(walk.Next());
  read.a1 = readers.ParseDouble(walk.Next());
  read.b0 = readers.ParseDouble(walk.Next());
  read.b1 = readers.ParseDouble(walk.Next());
  if (Ordered(read.a0, read.a1) && Ordered(read.b0, read.b1)) {
    return read;
  }
  notes += wxGetTranslation(incoherentNote);
  return defaults;
}

void CheckSize(unsigned width, unsigned height)
{
  if (width >= 1 && height >= 1 && width <= static_cast<unsigned>(noise::utils::RASTER_MAX_WIDTH) &&
      height <= static_cast<unsigned>(noise::utils::RASTER_MAX_HEIGHT)) {
    return;
  }
  Stop(wxString::Format(_("Error: An image of %ux%u pixels cannot be made; width and height must lie "
                          "between 1 and %d. Render stopped."),
                        width, height, noise::utils::RASTER_MAX_WIDTH));
}

wxString MemoryText(std::uint64_t bytes)
{
  const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
  return mib >= 1024.0 ? wxString::Format("%.1f GB", mib / 1024.0) : wxString::Format("%.1f MB", mib);
}

// Refuses a render that would not fit in the memory the machine has left,
// before anything is allocated: it would end in swapping or in the
// out-of-memory killer instead.
void CheckMemory(const RenderView& view, bool picture, unsigned width, unsigned height)
{
  const std::uint64_t needed = RenderMemoryNeeded(picture, width, height);
  const std::uint64_t available = view.GetAvailableMemory();
  if (available == 0 || needed <= available) {
    return;
  }
  Stop(wxString::Format(_("Error: An image of %ux%u pixels needs about %s of memory, but only %s is "
                          "available. Render stopped."),
                        width, height, MemoryText(needed), MemoryText(available)));
}

RenderPicture NewCheckedPicture(RenderView& view, int width, int height)
{
  RenderPicture picture = view.NewPicture(width, height);
  if (picture.rgb.data == nullptr || picture.alpha == nullptr) {
    throw std::bad_alloc();
  }
  return picture;
}

void CopyToPicture(const ColorImage& image, RenderPicture& picture, bool grey)
{
  const int width = std::min(image.GetWidth(), picture.rgb.width);
  const int height = std::min(image.GetHeight(), picture.rgb.height);
  for (int y = 0; y < height; ++y) {
    const Color* cell = image.Row(y);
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

// One more graph per further thread: libnoise modules keep state (Cache
// does), so no two threads may share one. Built from the same tree, which
// has not changed since the first graph (no event ran in between), with its
// lines going nowhere: the first build has said all there is to say.
std::vector<ModuleGraph> BuildGraphCopies(ProjectTree& tree, int count)
{
  std::vector<ModuleGraph> copies(static_cast<std::size_t>(count));
  MemoryStatus silent;
  wxArrayString names;
  for (ModuleGraph& copy : copies) {
    ValueReaders readers(silent);
    if (BuildModuleGraph(tree, readers, names, copy) != GraphResult::Built || copy.GetTarget() == nullptr) {
      throw noise::ExceptionUnknown();
    }
  }
  return copies;
}

// The normal map's colours into the picture; its alpha stays opaque.
void CopyNormalsToPicture(const ColorImage& image, RenderPicture& picture)
{
  const int width = std::min(image.GetWidth(), picture.rgb.width);
  const int height = std::min(image.GetHeight(), picture.rgb.height);
  for (int y = 0; y < height; ++y) {
    const Color* cell = image.Row(y);
    unsigned char* rgb = picture.rgb.data + static_cast<std::size_t>(y) * picture.rgb.width * 3;
    for (int x = 0; x < width; ++x, ++cell, rgb += 3) {
      rgb[0] = cell->red;
      rgb[1] = cell->green;
      rgb[2] = cell->blue;
    }
  }
}

void RunRender(const wxString& mode, RenderState& state, RenderView& view)
{
  ProjectTree& tree = view.GetProjectTree();
  StatusSink& status = view.GetStatusSink();
  wxString notes;
  NotingStatus noting(status, notes);
  ValueReaders readers(noting);
  // This render shows the project as it is now; an edit made while it runs
  // sets the flag again and is shown by the next one.
  const bool changedBefore = state.changed;
  state.changed = false;
  ClearFaultMarks(tree);

  const TreeItem root = tree.GetRoot();
  ProjectLabel label;
  if (readers.ParseProjectLabel(tree.GetLabel(root), label)) {
    state.width = label.width;
    state.height = label.height;
    state.projectName = label.name;
    view.SetTitle("Texmill - " + label.name);
  } else {
    // The size stays as it was; the next render reads the reset label.
    tree.SetLabel(root, kDefaultProjectLabel);
  }

  if ((state.width > kQuickRenderSize || state.height > kQuickRenderSize) && state.sizeWarning) {
    view.UncheckAutoRender();
    state.sizeWarning = false;
    status.SetStatusText(_("Warning: An image of this size will take some time to render. Auto-update disabled."));
    return;
  }

  // A size refused in the label must not count against the first module.
  readers.ClearFailure();
  ModuleGraph graph;
  switch (BuildModuleGraph(tree, readers, state.moduleNames, graph)) {
  case GraphResult::Empty:
    state.changed = changedBefore;
    status.SetStatusText(_("Nothing to render: the project has no modules."));
    return;
  case GraphResult::NotGenerator:
  case GraphResult::ModuleFailed:
    ShowFault(tree, graph.GetFault());
    return;
  case GraphResult::Built:
    break;
  }
  const noise::module::Module* target = graph.GetTarget();
  if (target == nullptr) {
    Stop(_("Error: There is no module to render. Render stopped."));
  }

  // Renderer settings, in the order of the Renderer section.
  ColorImage colours;
  noise::utils::VedodirRenderer renderer;
  renderer.ClearColorPoints();
  renderer.SetLightEnabled(true);
  renderer.SetTarget(colours);

  const TreeItem rendererSection = tree.GetChild(root, 1);
  ChildWalk light(tree, rendererSection);
  renderer.SetLightAzimuth(readers.ParseDouble(light.Next()));
  renderer.SetLightBrightness(readers.ParseDouble(light.Next()));
  const RgbaValues lightColour = ReadRgbaColour(ValueReaders::ValueOf(light.Next()), readers);
  // A refused light colour lights white, the renderer's own default.
  renderer.SetLightColor(lightColour.IsValid() ? lightColour.ToColor() : Color(255, 255, 255, 255));
  const wxString contrastLabel = light.Next();
  const double contrast = readers.ParseDouble(contrastLabel);
  // Checked here rather than left to the setter's exception so that the
  // line can say which value is wrong; NaN is refused too.
  if (!(contrast > 0.0)) {
    Stop(_("Error: Bad renderer parameter. The light contrast read from ") +
         Quoted(ValueReaders::ValueOf(contrastLabel)) + _(" must be greater than 0. Render stopped."));
  }
  renderer.SetLightContrast(contrast);
  renderer.SetLightElevation(readers.ParseDouble(light.Next()));
  const wxString intensityLabel = light.Next();
  const double intensity = readers.ParseDouble(intensityLabel);
  if (!(intensity >= 0.0)) {
    Stop(_("Error: Bad renderer parameter. The light intensity read from ") +
         Quoted(ValueReaders::ValueOf(intensityLabel)) + _(" must not be negative. Render stopped."));
  }
  renderer.SetLightIntensity(intensity);

  const GradientFill fill = FillGradient(view.GetColourList(), renderer, readers, state.decimalComma, notes);

  const bool normals = mode == kModeNormals;
  const bool terrain = mode == kModeTerrain;
  const bool raw = mode == kModeRaw;
  HeightMapRequest heightRequest;
  bool heightMap = true;
  if (mode == kModeHeightPng) {
    heightRequest.form = HeightMapForm::Png16;
  } else if (mode == kModeHeightR16) {
    heightRequest.form = HeightMapForm::R16;
  } else if (mode == kModeHeightTiff) {
    heightRequest.form = HeightMapForm::FloatTiff;
  } else {
    heightMap = false;
  }
  const bool texture = !normals && !terrain && !raw && !heightMap;
  if (texture && fill.points < 2) {
    Stop(_("Error: The render colors need at least 2 different positions. Render stopped."));
  }

  // Surface.
  const bool seamless = view.IsSeamless();
  // The builders have no virtual destructor: keep them as they are and
  // drive the chosen one through its base.
  noise::utils::NoiseMapBuilderPlane plane;
  noise::utils::NoiseMapBuilderCylinder cylinder;
  noise::utils::NoiseMapBuilderSphere sphere;
  NoiseMapBuilder* builder = nullptr;
  wxString buildingText;
  const int surface = view.GetSurface();
  if (surface == 0) {
    const TreeItem planar = tree.GetChild(rendererSection, 6);
    tree.SetLabel(tree.GetFirstChild(planar), seamless ? "EnableSeamless=true" : "EnableSeamless=false");
    const Bounds b = ReadBounds(tree, planar, readers, true, Bounds{-1.0, 1.0, -1.0, 1.0},
                                " Incoherent planar bounds. Defaults used.", notes);
    plane.SetArea(b.a0, b.a1, b.b0, b.b1);
    plane.SetSeamless(seamless);
    builder = &plane;
    buildingText = _("Building Planar Map ...");
  } else if (surface == 1) {
    const Bounds b = ReadBounds(tree, tree.GetChild(rendererSection, 8), readers, false,
                                Bounds{-180.0, 180.0, -10.0, 10.0}, " Incoherent cylindrical bounds. Defaults used.",
                                notes);
    cylinder.SetArea(b.a0, b.a1, b.b0, b.b1);
    builder = &cylinder;
    buildingText = _("Building Cylindrical Map ...");
  } else {
    // Longitude spans twice the latitude: twice as wide a picture keeps
    // the cells square. Stays doubled until the label is read again.
    state.width *= 2;
    const Bounds b = ReadBounds(tree, tree.GetChild(rendererSection, 7), readers, false,
                                Bounds{-90.0, 90.0, -180.0, 180.0}, " Incoherent spherical bounds. Defaults used.",
                                notes);
    sphere.SetArea(b.a0, b.a1, b.b0, b.b1);
    builder = &sphere;
    buildingText = _("Building Spherical Map ...");
  }

  // Everything the rest needs is taken now: handlers that run during the
  // yields below may change the state, but only for the next render.
  CheckSize(state.width, state.height);
  CheckMemory(view, texture || normals, state.width, state.height);
  const int width = static_cast<int>(state.width);
  const int height = static_cast<int>(state.height);
  const wxString terrainFileName = state.terrainFileName;
  const wxString rawFileName = state.rawFileName;
  const wxString heightFileName = state.heightFileName;

  // The long steps run through the runner, which in the window keeps the
  // event loop going meanwhile; they touch nothing but what this function
  // owns. The current picture is replaced only once its step is done, so
  // a cancelled render leaves it as it was.
  RenderRunner& runner = view.GetRunner();
  const int threads = runner.GetThreadCount();
  noise::utils::WorkControl& work = runner.GetWorkControl();
  const std::vector<ModuleGraph> copies = BuildGraphCopies(tree, threads - 1);
  NoiseMapBuilder::Sources sources{target};
  for (const ModuleGraph& copy : copies) {
    sources.push_back(copy.GetTarget());
  }

  NoiseMap map;
  builder->SetTargetSize(width, height);
  builder->SetTarget(map);
  status.SetStatusText(buildingText);
  std::shared_ptr<const MapReport> report;
  runner.Run([&] {
    builder->BuildMap(sources, work);
    // Summed up once, here, so that the statistics view opens at once.
    report = MakeMapReport(map, renderer.GetGradient());
  });
  state.lastMap = report;
  // What a height-field file holds, for the status line.
  wxString written;

  if (normals) {
    colours.Resize(width, height);
    noise::utils::NormalMapRenderer normalRenderer;
    normalRenderer.SetSource(map);
    normalRenderer.SetWrap(seamless);
    normalRenderer.SetTarget(colours);
    normalRenderer.SetBumpHeight(kNormalBumpHeight);
    status.SetStatusText(_("Rendering Normal Map..."));
    noise::utils::RgbPicture none;
    runner.Run([&] { normalRenderer.Render(work, threads, none); });
    RenderPicture picture = NewCheckedPicture(view, width, height);
    CopyNormalsToPicture(colours, picture);
  } else if (terrain) {
    noise::utils::TerrainWriter writer;
    writer.SetSource(map);
    writer.SetFileName(FileNameBytes(terrainFileName));
    writer.SetSpacing(kTerrainSpacing);
    status.SetStatusText(_("Exporting to Terrain File..."));
    try {
      writer.Write();
    } catch (const noise::ExceptionUnknown&) {
      Stop(_("Error: Could not write the terrain file ") + Quoted(terrainFileName) + _(". Export stopped."));
    }
    written = DescribeTerrainFile(terrainFileName, writer.GetWrittenSamples(), kTerrainSpacing);
  } else if (raw) {
    status.SetStatusText(_("Exporting to Raw Heightfield File..."));
    try {
      written = DescribeRawFile(rawFileName,
                                noise::utils::WriteRawHeightField(map, FileNameBytes(rawFileName), width, height));
    } catch (const noise::ExceptionUnknown&) {
      Stop(_("Error: Could not write the raw heightfield file ") + Quoted(rawFileName) + _(". Export stopped."));
    }
  } else if (heightMap) {
    status.SetStatusText(_("Exporting to Height Map File..."));
    try {
      written = WriteHeightMap(map, report->statistics, heightRequest, FileNameBytes(heightFileName));
    } catch (const noise::ExceptionUnknown&) {
      Stop(_("Error: Could not write the height map file ") + Quoted(heightFileName) + _(". Export stopped."));
    }
  } else {
    renderer.SetSource(map);
    status.SetStatusText(_("Rendering Vedodir..."));
    runner.Run([&] { renderer.Render(work, threads); });
    RenderPicture picture = NewCheckedPicture(view, width, height);
    CopyToPicture(colours, picture, mode == kModeGrayscale);
  }

  view.RefreshPreview();
  status.SetStatusText(_("Done.") + notes + written);
}

} // namespace

std::uint64_t MachineAvailableMemory()
{
  std::uint64_t available = 0;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") {
      available = kib * 1024;
      break;
    }
  }
  // A memory limit on the process group (cgroup v2) counts too.
  std::ifstream maxFile("/sys/fs/cgroup/memory.max");
  std::ifstream currentFile("/sys/fs/cgroup/memory.current");
  std::uint64_t limit = 0;
  std::uint64_t current = 0;
  if (maxFile >> limit && currentFile >> current) {
    const std::uint64_t left = limit > current ? limit - current : 0;
    available = available == 0 ? left : std::min(available, left);
  }
  return available;
}

std::uint64_t RenderMemoryNeeded(bool picture, unsigned width, unsigned height)
{
  // Rows are padded to 4 cells; 4 bytes a cell for the map, and for a
  // picture 4 for the colour image and 4 for the current image (RGB and
  // alpha).
  const std::uint64_t cells = ((static_cast<std::uint64_t>(width) + 3) / 4 * 4) * height;
  return cells * (picture ? 12 : 4);
}

void RenderSelectedNode(const wxString& mode, RenderState& state, RenderView& view)
{
  if (state.rendering) {
    return;
  }
  RenderSession session(state, view);
  // A cancel request belongs to the render it was made for.
  view.GetRunner().GetWorkControl().Reset();
  wxString error;
  try {
    RunRender(mode, state, view);
    return;
  } catch (const RenderCancelled&) {
    error = _("Render cancelled.");
  } catch (const RenderStopped& stopped) {
    error = stopped.line;
  } catch (const noise::ExceptionOutOfMemory&) {
    error = wxString::Format(_("Error: Not enough memory to render an image of %ux%u pixels. Render stopped."),
                             state.width, state.height);
  } catch (const std::bad_alloc&) {
    error = wxString::Format(_("Error: Not enough memory to render an image of %ux%u pixels. Render stopped."),
                             state.width, state.height);
  } catch (const noise::ExceptionInvalidParam&) {
    error = _("Error: The noise library refused a parameter of this project. Render stopped.");
  } catch (const noise::ExceptionNoModule&) {
    error = _("Error: A module lacks a source module. Render stopped.");
  } catch (const noise::Exception&) {
    error = _("Error: The noise library failed. Render stopped.");
  } catch (const std::exception& e) {
    error = _("Error: The render failed: ") + wxString::FromUTF8(e.what()) + _(". Render stopped.");
  } catch (...) {
    error = _("Error: The render failed. Render stopped.");
  }
  view.GetStatusSink().SetStatusText(error);
}

MemoryRenderView::MemoryRenderView(bool decimalComma)
{
  FillDefaultProject(tree, decimalComma);
  ResetColourList(colours, decimalComma);
}

RenderPicture MemoryRenderView::NewPicture(int width, int height)
{
  imageWidth = width;
  imageHeight = height;
  const std::size_t cells = static_cast<std::size_t>(width) * height;
  rgb.assign(cells * 3, 0);
  alpha.assign(cells, 255);
  RenderPicture picture;
  picture.rgb.data = rgb.data();
  picture.rgb.width = width;
  picture.rgb.height = height;
  picture.alpha = alpha.data();
  return picture;
}

MemoryRenderView::Pixel MemoryRenderView::GetPixel(int x, int y) const
{
  if (x < 0 || y < 0 || x >= imageWidth || y >= imageHeight) {
    return Pixel{0, 0, 0, 0};
  }
  const std::size_t at = static_cast<std::size_t>(y) * imageWidth + x;
  return Pixel{rgb[at * 3], rgb[at * 3 + 1], rgb[at * 3 + 2], alpha[at]};
}

} // namespace texmill
