// project_render: the bytes are read as a small project in text, one line
// each: the project label; surface, Seamless, file and mode as digits; then
// the tree's items indented by one blank a level (modules of any type with
// their source and parameter lines, the Renderer section) and colour
// entries after "@". It is rendered headless at no more than 64 x 64 and 256
// points (larger sizes that would really be rendered are left out). The render must end
// with "Done." (and its notes) or with exactly one other line, and leave the
// guard clear.

#include "fuzz/fuzz_support.h"

#include "render/render_job.h"
#include "render/render_time_estimate.h"
#include "render/value_readers.h"
#include "tests/support/memory_render_view.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace texmill;

namespace
{

const RenderMode kModes[] = {RenderMode::Texture, RenderMode::Grayscale, RenderMode::Normals, RenderMode::Terrain,
                             RenderMode::Raw};

// At most this many items and modules are read, so that every run stays
// fast: a module read by several others is sampled once for each, so the
// time can grow with the power of the number of modules.
const std::size_t kMaxItems = 400;
const std::size_t kMaxModules = 5;

std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size)
{
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += static_cast<char>(data[i]);
    }
  }
  return lines;
}

// Whether the render would sample more than 256 points or a side over 64:
// such inputs are left out, so that the fuzzer tries many projects a second.
// Sizes the render stops at before sampling (the warning of a render expected to be slow, a
// side of 0) still go through.
bool TooLargeToRender(const wxString& label, bool sphere)
{
  MemoryStatus quiet;
  ValueReaders readers(quiet);
  const std::optional<ProjectLabel> parsed = readers.ParseProjectLabel(label);
  if (!parsed) {
    return false; // the size stays as it was: small
  }
  const unsigned width = sphere ? parsed->width * 2 : parsed->width;
  if (RenderTimeEstimate().IsSlow(std::uint64_t{width} * parsed->height)) {
    return false;
  }
  return width > 64 || parsed->height > 64 || width * parsed->height > 256;
}

bool OneLine(const wxString& text) { return !text.empty() && text.Find('\n') == wxNOT_FOUND; }

// The window's gate: a render expected to be slow stops before anything is
// sampled, with its warning line. Without it such a size would really be
// rendered, which the fuzzer cannot afford.
class SlowSizeGate : public RenderGate
{
public:
  SlowSizeGate(StatusSink& status, RenderSurface surface) : m_status(status), m_surface(surface) {}
  void ProjectRead(const RenderState&) override {}
  bool MayRender(const RenderState& state) override
  {
    if (!state.timeEstimate.IsSlow(MapCells(state.width, state.height, m_surface))) {
      return true;
    }
    m_status.SetStatusText("Warning: An image of this size will take long to render.");
    return false;
  }

private:
  StatusSink& m_status;
  RenderSurface m_surface;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::vector<std::string> lines = Lines(data, size);
  MemoryRenderView view;
  RenderState state;
  // A refused label leaves the size as it was: start small enough for a
  // sphere to double the width.
  state.width = 8;
  state.height = 8;

  // Second line: surface digit, Seamless digit, file digit, mode digit
  // (a texture when it names none).
  const std::string controls = lines.size() > 1 ? lines[1] : std::string();
  auto digit = [&](std::size_t at) { return at < controls.size() ? controls[at] - '0' : 0; };
  view.surface = digit(0) == 0 ? RenderSurface::Plane : digit(0) == 1 ? RenderSurface::Cylinder : RenderSurface::Sphere;
  view.seamless = digit(1) == 1;
  state.terrainFileName = digit(2) == 1 ? "/dev/null" : "";
  state.rawFileName = state.terrainFileName;
  const int modeDigit = digit(3);
  const RenderMode mode =
    modeDigit >= 0 && modeDigit < static_cast<int>(std::size(kModes)) ? kModes[modeDigit] : RenderMode::Texture;
  const bool sphere = view.surface == RenderSurface::Sphere;

  // First line: the project label.
  MemoryTree& tree = view.tree;
  const wxString label = wxString::FromUTF8(lines[0]);
  if (TooLargeToRender(label, sphere)) {
    return -1;
  }
  tree.DeleteAllItems();
  const TreeItem root = tree.AddRoot(label);
  tree.SetBold(root);
  tree.SetBlue(root);

  // Then the items, indented by one blank a level below the root; a ">"
  // after the blanks selects the item, "@" starts a colour entry.
  std::vector<TreeItem> parents{root};
  TreeItem selected;
  bool colours = false;
  std::size_t items = 0;
  std::size_t modules = 0;
  std::size_t skipBelow = 0; // skip the items deeper than this, when not 0
  for (std::size_t i = 2; i < lines.size() && items < kMaxItems; ++i, ++items) {
    const std::string& line = lines[i];
    if (!line.empty() && line[0] == '@') {
      if (!colours) {
        view.colours.Clear();
        colours = true;
      }
      view.colours.Append(wxString::FromUTF8(line.substr(1)));
      continue;
    }
    std::size_t depth = line.find_first_not_of(' ');
    depth = depth == std::string::npos ? line.size() : depth;
    std::string text = line.substr(depth);
    const bool select = !text.empty() && text[0] == '>';
    if (select) {
      text.erase(0, 1);
    }
    depth = std::min(depth, parents.size() - 1);
    if (skipBelow != 0 && depth > skipBelow) {
      continue;
    }
    skipBelow = 0;
    if (depth == 1 && parents[0] == root && tree.GetFirstChild(root) == parents[1] && ++modules > kMaxModules) {
      skipBelow = 1;
      continue;
    }
    parents.resize(depth + 1);
    const TreeItem item = tree.AppendItem(parents[depth], wxString::FromUTF8(text));
    tree.SetBold(parents[depth]);
    parents.push_back(item);
    if (select) {
      selected = item;
    }
  }
  if (selected.IsOk()) {
    tree.SelectItem(selected);
  }

  const std::size_t linesBefore = view.status.GetHistory().size();
  SlowSizeGate gate(view.status, view.surface);
  RenderSelectedNode(mode, state, view, &gate);

  fuzz::Check(!state.rendering, "the render guard is still set");
  fuzz::Check(!view.shownRunning, "the render button stays a cancel button");
  const wxString last = view.status.GetStatusText();
  if (last.StartsWith("Done.")) {
    const bool picture = IsPictureMode(mode);
    fuzz::Check(!picture || (view.imageWidth >= 1 && view.imageWidth <= 64 && view.imageHeight >= 1 &&
                             view.imageHeight <= 64 && view.imageWidth * view.imageHeight <= 256),
                "a finished render has no picture of the size asked for");
  } else {
    fuzz::Check(view.status.GetHistory().size() > linesBefore && OneLine(last),
                "the render did not end with \"Done.\" or one line: \"" + last.utf8_string() + "\"");
  }
  return 0;
}
