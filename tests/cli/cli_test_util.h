// cli_test_util.h: running texmill-render as a process, projects on disk,
// the window's render job for comparison, and decoded pictures.

#ifndef TEXMILL_TESTS_CLI_TEST_UTIL_H
#define TEXMILL_TESTS_CLI_TEST_UTIL_H

#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/settings_file.h"
#include "render/colour_list.h"
#include "render/render_job.h"
#include "tests/support/memory_render_view.h"

#include <gtest/gtest.h>
#include <png.h>

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cli_test
{

struct RunResult
{
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline bool Exists(const std::string& path)
{
  struct stat s;
  return ::stat(path.c_str(), &s) == 0;
}

/// Starts texmill-render with DISPLAY unset, standard error not a terminal,
/// its output in files of the folder; FinishRender waits for it.
/// Another program (a shell around texmill-render) may run in its place.
inline pid_t StartRender(const std::vector<std::string>& arguments, const std::string& folder,
                         const char* program = TEXMILL_RENDER_PROGRAM)
{
  const std::string outPath = folder + "/.stdout";
  const std::string errPath = folder + "/.stderr";
  const pid_t child = ::fork();
  if (child == 0) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : arguments) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(127);
  }
  return child;
}

inline RunResult FinishRender(pid_t child, const std::string& folder)
{
  const std::string outPath = folder + "/.stdout";
  const std::string errPath = folder + "/.stderr";
  RunResult result;
  int status = 0;
  ::waitpid(child, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  ::unlink(outPath.c_str());
  ::unlink(errPath.c_str());
  return result;
}

/// Runs texmill-render to its end.
inline RunResult RunRender(const std::vector<std::string>& arguments, const std::string& folder,
                           const char* program = TEXMILL_RENDER_PROGRAM)
{
  return FinishRender(StartRender(arguments, folder, program), folder);
}

/// A fresh folder for one test, removed with everything in it afterwards.
class Folder
{
public:
  Folder()
  {
    char pattern[] = "/tmp/texmill_cli_XXXXXX";
    m_path = ::mkdtemp(pattern);
  }
  ~Folder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

  /// Names in the folder, hidden ones included.
  std::vector<std::string> Names() const { return NamesIn(m_path); }

  /// Names in any folder, hidden ones included.
  static std::vector<std::string> NamesIn(const std::string& path)
  {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
      while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
          names.push_back(name);
        }
      }
      ::closedir(dir);
    }
    return names;
  }

private:
  std::string m_path;
};

/// A project in memory: the default project and colour list, changed by
/// the tests, then written as a settings file.
struct Project
{
  texmill::MemoryTree tree;
  texmill::MemoryColourList colours;

  explicit Project(const char* label = "Project Test 37x23")
  {
    texmill::FillDefaultProject(tree, false);
    tree.SetLabel(tree.GetRoot(), label);
    colours.Append("-1.0=rgba(0,0,128,255)");
    colours.Append("0.0=rgba(0,200,255,200)");
    colours.Append("0.5=rgba(40,160,40,255)");
    colours.Append("1.0=rgba(255,255,255,255)");
  }

  texmill::TreeItem Modules() { return tree.GetChild(tree.GetRoot(), 0); }
  texmill::TreeItem Renderer() { return tree.GetChild(tree.GetRoot(), 1); }

  void AddModule(const char* type, std::initializer_list<const char*> params)
  {
    texmill::TreeItem module = tree.AppendItem(Modules(), type);
    tree.SetBold(module);
    for (const char* p : params) {
      tree.AppendItem(module, p);
    }
  }

  void SetSeamlessItem(bool on)
  {
    tree.SetLabel(tree.GetFirstChild(tree.GetChild(Renderer(), 6)), on ? "EnableSeamless=true" : "EnableSeamless=false");
  }

  /// The surface saved with the project: 0 plane, 1 cylinder, 2 sphere.
  int surface = 0;

  texmill::RenderSurface Surface() const { return static_cast<texmill::RenderSurface>(surface); }

  std::string Save(const std::string& path) const
  {
    EXPECT_TRUE(texmill::SaveSettingsFile(path, tree, colours, Surface()));
    return path;
  }
};

/// What the window's render job makes of a settings file.
struct WindowRender
{
  texmill::MemoryRenderView view;
  texmill::RenderState state;
};

inline std::unique_ptr<WindowRender> RenderInWindowJob(const std::string& projectFile, texmill::RenderMode mode, int surface,
                                                       bool seamless, const std::string& heightFile = "")
{
  auto render = std::make_unique<WindowRender>();
  texmill::SeamlessSetting unused;
  const auto result = texmill::LoadSettingsFile(
    projectFile, [](const wxString&) { return true; }, render->view.tree, render->view.colours, unused);
  EXPECT_EQ(result, texmill::LoadSettingsResult::Loaded);
  render->view.surface = static_cast<texmill::RenderSurface>(surface);
  render->view.seamless = seamless;
  render->state.rawFileName = heightFile;
  render->state.terrainFileName = heightFile;
  render->state.heightFileName = heightFile;
  texmill::RenderSelectedNode(mode, render->state, render->view);
  // A height field's line goes on with what the file holds.
  EXPECT_TRUE(render->view.status.GetStatusText().StartsWith("Done.")) << render->view.status.GetStatusText();
  return render;
}

/// A decoded PNG: RGBA, 4 bytes a pixel.
struct Rgba
{
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

inline Rgba ReadPng(const std::string& path)
{
  Rgba picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "not a PNG: " << path;
    return picture;
  }
  image.format = PNG_FORMAT_RGBA;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << "PNG not readable: " << path;
  }
  return picture;
}

/// The window job's picture as RGBA.
inline Rgba PictureOf(const texmill::MemoryRenderView& view)
{
  Rgba picture;
  picture.width = view.imageWidth;
  picture.height = view.imageHeight;
  for (int y = 0; y < view.imageHeight; ++y) {
    for (int x = 0; x < view.imageWidth; ++x) {
      const auto p = view.GetPixel(x, y);
      picture.pixels.insert(picture.pixels.end(), {p.red, p.green, p.blue, p.alpha});
    }
  }
  return picture;
}

inline ::testing::AssertionResult SamePixels(const Rgba& expected, const Rgba& got)
{
  if (expected.width != got.width || expected.height != got.height) {
    return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height << " instead of "
                                         << expected.width << "x" << expected.height;
  }
  for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
    if (expected.pixels[i] != got.pixels[i]) {
      const std::size_t pixel = i / 4;
      return ::testing::AssertionFailure() << "pixel " << pixel % expected.width << "," << pixel / expected.width
                                           << " channel " << i % 4 << " is " << int(got.pixels[i]) << " instead of "
                                           << int(expected.pixels[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

} // namespace cli_test

#endif
