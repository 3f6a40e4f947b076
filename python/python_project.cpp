/*
 * Keeps one project in memory for callers that read it from a file or XML text, list and change
 * its modules, save it, or render it to arrays or to a file. Changes pass through the command-line
 * option parser and are made on a copy, which replaces the held project only once they are
 * accepted. Renders work on a snapshot and a runner handed in as arguments, not on the held
 * project. Exit codes of the command layer become a ProjectError through one mapping, so reading
 * and rendering report failures alike.
 */
#include "python/python_project.h"

#include "cli/overrides.h"
#include "project/module_types.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <utility>

namespace texmill
{

namespace
{

std::string Utf8(const wxString& text)
{
  return std::string(text.utf8_str().data());
}

// The name a project read from text goes by in texmill-render's lines.
const char* const kXmlProjectName = "XML text";

// Walks depth first and appends in sibling order, so a module keeps its position in the copy. Only
// labels and the bold flag are carried over.
void CopyChildren(const ProjectTree& from, TreeItem fromParent, ProjectTree& to, TreeItem toParent)
{
  for (TreeItem item = from.GetFirstChild(fromParent); item.IsOk(); item = from.GetNextSibling(item)) {
    const TreeItem copy = to.AppendItem(toParent, from.GetLabel(item));
    to.SetBold(copy, from.IsBold(item));
    CopyChildren(from, item, to, copy);
  }
}

// Keeps the map or the picture of a render, in one copy of its own.
class ArrayCapture : public RenderCapture
{
public:
  ArrayCapture(CaptureKind kind, CapturedRender& out) : m_kind(kind), m_out(out) {}

  bool WantsPicture() const override { return m_kind == CaptureKind::Picture; }

  void TakeMap(const RenderMap& map) override
  {
    m_out.statistics = map.statistics;
    m_out.width = map.width;
    m_out.height = map.height;
    // Statistics and size are kept whatever the kind; the heights are copied only when asked for.
    if (m_kind != CaptureKind::Heights) {
      return;
    }
    // The picture may start inside a larger map, so top and left are added on reading, while the
    // copy is packed with no gap between rows. With width 4, top 1 and left 1, y = 2 reads row 3
    // from column 1 and writes from element 8.
    const std::size_t width = static_cast<std::size_t>(map.width);
    m_out.heights.reset(new float[width * static_cast<std::size_t>(map.height)]);
    for (int y = 0; y < map.height; ++y) {
      const float* row = map.map.Row(y + map.top) + map.left;
      std::copy(row, row + width, m_out.heights.get() + static_cast<std::size_t>(y) * width);
    }
  }

  void TakePicture(PictureBuffer&& picture) override
  {
    m_out.width = picture.width;
    m_out.height = picture.height;
    const std::size_t pixels = picture.GetPixelCount();
    m_out.rgba.reset(new std::uint8_t[pixels * 4]);
    std::uint8_t* rgba = m_out.rgba.get();
    // Colour and alpha lie in separate arrays and are interleaved here. Pixel 2 takes rgb bytes 6
    // to 8 and alpha[2], and fills output bytes 8 to 11.
    for (std::size_t p = 0; p < pixels; ++p, rgba += 4) {
      std::memcpy(rgba, picture.rgb + p * 3, 3);
      rgba[3] = picture.alpha[p];
    }
  }

private:
  CaptureKind m_kind;
  CapturedRender& m_out;
};

// A project read by read (from a file or from text), or the error.
template <typename Read>
std::unique_ptr<CommandProject> ReadProject(const Read& read)
{
  auto project = std::make_unique<CommandProject>();
  wxString line;
  const int code = read(*project, line);
  if (code != kExitDone) {
    throw ErrorOfExit(code, line);
  }
  return project;
}

} // namespace

// Call it only for a failed exit code: kExitDone would fall into the default and become a Value
// error. FromXml relies on that default to turn its kExitUsage into Value.
ProjectError ErrorOfExit(int exitCode, const wxString& line)
{
  switch (exitCode) {
  case kExitProjectUnread:
  case kExitWriteFailed:
    return ProjectError{ProjectError::File, Utf8(line)};
  case kExitInterrupted:
    return ProjectError{ProjectError::Cancelled, Utf8(line)};
  default:
    return ProjectError{ProjectError::Value, Utf8(line)};
  }
}

std::unique_ptr<PythonProject> PythonProject::Load(const std::string& fileName)
{
  std::unique_ptr<PythonProject> project(new PythonProject);
  try {
    project->m_project = ReadProject(
      [&](CommandProject& out, wxString& line) { return ReadCommandProject(fileName, out, line); });
  } catch (ProjectError& error) {
    // A file that opens but is refused is a refused project, not a file
    // that cannot be read.
    if (error.kind == ProjectError::File && std::ifstream(fileName, std::ios::binary)) {
      // The error is caught by reference, so the bare throw below passes on the changed kind.
      error.kind = ProjectError::Value;
    }
    throw;
  }
  return project;
}

std::unique_ptr<PythonProject> PythonProject::FromXml(const std::string& text)
{
  std::unique_ptr<PythonProject> project(new PythonProject);
  project->m_project = ReadProject([&](CommandProject& out, wxString& line) {
    const int code = ReadCommandProjectText(text, kXmlProjectName, out, line);
    // Text is no file: its refusal is a refused value.
    return code == kExitProjectUnread ? static_cast<int>(kExitUsage) : code;
  });
  return project;
}

void PythonProject::Save(const std::string& fileName) const
{
  const wxString name = wxString::FromUTF8(fileName.c_str());
  // A project without a surface of its own is saved as Plane.
  if (!SaveSettingsFile(name, m_project->tree, m_project->colours,
                        m_project->surface.value_or(RenderSurface::Plane))) {
    throw ProjectError{ProjectError::File, "Error: Could not write the settings file " + fileName + "."};
  }
}

std::vector<ModuleInfo> PythonProject::Modules() const
{
  std::vector<ModuleInfo> modules;
  const ProjectTree& tree = m_project->tree;
  const TreeItem section = tree.GetFirstChild(tree.GetRoot());
  for (TreeItem item = tree.GetFirstChild(section); item.IsOk(); item = tree.GetNextSibling(item)) {
    ModuleInfo module;
    // Taken before the module is appended, so it is the module's zero-based position in the
    // section.
    module.index = modules.size();
    module.label = Utf8(tree.GetLabel(item));
    // The type name stays empty when no module type matches the label.
    if (const ModuleType* type = FindModuleType(tree.GetLabel(item))) {
      module.type = type->name;
    }
    for (TreeItem parameter = tree.GetFirstChild(item); parameter.IsOk(); parameter = tree.GetNextSibling(parameter)) {
      const wxString label = tree.GetLabel(parameter);
      // Cut at the first "=" only: "a=b=c" gives "a" and "b=c", and a label without "=" gives
      // itself and an empty value.
      module.parameters.emplace_back(Utf8(label.BeforeFirst('=')), Utf8(label.AfterFirst('=')));
    }
    modules.push_back(std::move(module));
  }
  return modules;
}

std::string PythonProject::Name() const
{
  return Utf8(m_project->label.name);
}

unsigned PythonProject::Width() const
{
  return m_project->label.width;
}

unsigned PythonProject::Height() const
{
  return m_project->label.height;
}

CliOptions PythonProject::ParseOptions(const std::vector<std::string>& arguments, const std::string& output)
{
  std::vector<std::string> all = arguments;
  // The project is in memory: its name is never read. Without OUTPUT the
  // render is kept in memory, as for --stats alone.
  all.push_back("--");
  all.push_back("-");
  if (output.empty()) {
    // Put in front because what follows "--" is no longer read as an option.
    all.insert(all.begin(), "--stats");
  } else {
    all.push_back(output);
  }
  const ParseResult parsed = ParseRenderOptions(all);
  if (parsed.exitCode != kExitDone) {
    throw ProjectError{ProjectError::Value, parsed.error};
  }
  CliOptions options = parsed.options;
  // Cleared whether it was added above or passed by the caller; it was needed only to let the
  // arguments parse without an output.
  options.stats = false;
  options.quiet = true;
  return options;
}

void PythonProject::Apply(const std::vector<std::string>& arguments)
{
  const CliOptions options = ParseOptions(arguments, std::string());
  // On a copy: a refused change leaves the project as it was.
  std::unique_ptr<CommandProject> changed = Snapshot();
  // Only the overrides and the seed offset take effect here; other options are parsed, then
  // dropped with the rest of the result.
  const std::string refused = ApplyOverrides(changed->tree, options.overrides, options.seedOffset);
  if (!refused.empty()) {
    throw ProjectError{ProjectError::Value, refused};
  }
  m_project = std::move(changed);
}

void PythonProject::Set(const std::string& name, const std::string& value)
{
  Apply({"--set", name + "=" + value});
}

void PythonProject::SeedOffset(const std::string& offset)
{
  // Joined by "=" into one argument, so a negative offset such as -3 does not stand alone where it
  // could pass for an option.
  Apply({"--seed-offset=" + offset});
}

// The tree is rebuilt item by item, so changing the copy's tree leaves the held one alone. A new
// member of CommandProject must be added here too, or Apply would lose it when it swaps the copy
// in.
std::unique_ptr<CommandProject> PythonProject::Snapshot() const
{
  auto copy = std::make_unique<CommandProject>();
  copy->name = m_project->name;
  copy->colours = m_project->colours;
  copy->label = m_project->label;
  copy->seamless = m_project->seamless;
  copy->surface = m_project->surface;
  const ProjectTree& from = m_project->tree;
  const TreeItem root = from.GetRoot();
  if (root.IsOk()) {
    const TreeItem copyRoot = copy->tree.AddRoot(from.GetLabel(root));
    copy->tree.SetBold(copyRoot, from.IsBold(root));
    CopyChildren(from, root, copy->tree, copyRoot);
  }
  return copy;
}

CapturedRender PythonProject::Capture(const CliOptions& options, CommandProject& snapshot, RenderRunner& runner,
                                      CaptureKind kind)
{
  CapturedRender captured;
  // The capture holds a reference to captured, which therefore has to be declared first and
  // outlive the render.
  ArrayCapture capture(kind, captured);
  std::ostringstream out;
  const CommandResult result = RenderCommandProject(options, snapshot, runner, out, &capture);
  if (result.exitCode != kExitDone) {
    throw ErrorOfExit(result.exitCode, result.line);
  }
  captured.line = Utf8(result.line);
  return captured;
}

// Passes no capture, so the caller gets only the closing line; text written to the local stream is
// dropped.
std::string PythonProject::Write(const CliOptions& options, CommandProject& snapshot, RenderRunner& runner)
{
  std::ostringstream out;
  const CommandResult result = RenderCommandProject(options, snapshot, runner, out, nullptr);
  if (result.exitCode != kExitDone) {
    throw ErrorOfExit(result.exitCode, result.line);
  }
  return Utf8(result.line);
}

} // namespace texmill
