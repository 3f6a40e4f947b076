// texmill-render run as a process, with DISPLAY unset: exit codes and
// messages, outputs, statistics, options, and tiles.

#include "cli_test_util.h"

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include <dirent.h>
#include <unistd.h>

using namespace cli_test;

namespace
{

// The folder holds the project, the outputs and the captured output of the program. It is new for
// each test, which is what lets Leftovers treat a name it does not know as a fault.
class RenderProgram : public ::testing::Test
{
public:
  Folder folder;

  // Writes the default project unchanged and returns its path; several tests rely on its size of
  // 37 x 23 pixels.
  std::string SaveDefault(const char* name = "project.xml")
  {
    Project project;
    return project.Save(folder / name);
  }

  /// Every name in the folder apart from the ones given: leftovers.
  std::vector<std::string> Leftovers(std::initializer_list<std::string> expected)
  {
    // An expected name that is missing is not reported: an empty result says that there is nothing
    // extra, not that the expected files exist. Tests that need a file check it separately.
    std::vector<std::string> names = folder.Names();
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& n) {
                                 return std::find(expected.begin(), expected.end(), n) != expected.end();
                               }),
                names.end());
    return names;
  }
};

// ------------------------------------------------------------ exit codes

struct FailureCase
{
  // Shown in the trace alone.
  const char* name;
  /// Changes the saved project; null keeps the default one.
  std::function<void(Project&)> change;
  /// Arguments before PROJECT and OUTPUT.
  std::vector<std::string> options;
  /// OUTPUT's name in the folder; "" for none.
  std::string output;
  int exitCode;
  // A part of the message, looked for anywhere in standard error.
  const char* message;
};

// Each case runs twice, with nothing at OUTPUT and with a file already there. Exit code and
// message must be the same both times, nothing may go to standard output, and OUTPUT must be
// absent or untouched afterwards. The codes follow the stages: 1 for the arguments and what they
// name in the project, 2 for reading the settings file, 3 for the render, 4 for writing.
TEST_F(RenderProgram, EachFailureHasItsExitCodeAndLineAndLeavesTheOutputAsItWas)
{
  // The default project has one module, the Perlin; the rows delete it or change its parameters
  // through this.
  const auto firstModule = [](Project& p) { return p.tree.GetFirstChild(p.Modules()); };
  const FailureCase cases[] = {
    {"unknown option", nullptr, {"--colour"}, "out.png", 1, "unknown option '--colour'"},
    {"bad size", nullptr, {"--size", "12by7"}, "out.png", 1, "--size needs WIDTHxHEIGHT"},
    {"zero size", nullptr, {"--size", "0x7"}, "out.png", 1, "--size needs WIDTHxHEIGHT"},
    {"tile outside the split", nullptr, {"--tile", "2,0", "--tiles", "2,2"}, "out.png", 1, "must lie below"},
    {"tile without tiles", nullptr, {"--tile", "0,0"}, "out.png", 1, "--tile and --tiles go together"},
    {"more tiles than pixels", nullptr, {"--tiles", "38,1", "--tile", "0,0"}, "out.png", 1, "do not fit"},
    {"unknown extension", nullptr, {}, "out.xcf", 1, "OUTPUT must end in"},
    {"missing output", nullptr, {}, "", 1, "missing OUTPUT"},
    {"unknown module", nullptr, {"--module", "Voronoi"}, "out.png", 1, "has no module item Voronoi"},
    {"not well-formed", [](Project&) {}, {"--project-is-broken"}, "out.png", 2, "Failed to load XML settings."},
    {"bad project label", [](Project& p) { p.tree.SetLabel(p.tree.GetRoot(), "Projekt X 8x8"); }, {}, "out.png", 2,
     "Failed to read Project XML settings."},
    {"no generator first",
     [&](Project& p) {
       // With the Perlin gone the ScaleBias becomes item 0, so the list starts with a module that
       // needs a source.
       p.tree.Delete(firstModule(p));
       p.AddModule("ScaleBias", {"SourceModule=0 Perlin", "Bias=0.0", "Scale=1.0"});
     },
     {}, "out.png", 3, "Error: Please add a generator module first."},
    {"source whose module was deleted", [](Project& p) { p.AddModule("Abs", {"SourceModule=(unlinked)"}); }, {},
     "out.png", 3, "Error: Bad source module setting. 1 Abs: Source lost its link when the module it read was deleted."},
    {"failing module", [&](Project& p) { p.tree.SetLabel(p.tree.GetChild(firstModule(p), 2), "OctaveCount=99"); }, {},
     "out.png", 3, "Error: Bad module parameter."},
    {"no module at all", [&](Project& p) { p.tree.Delete(firstModule(p)); }, {}, "out.png", 3,
     "Error: There is no module to render."},
    {"bad renderer parameter", [](Project& p) { p.tree.SetLabel(p.tree.GetChild(p.Renderer(), 3), "LightContrast=0"); },
     {}, "out.png", 3, "The light contrast read from \"0\" must be greater than 0."},
    {"light elevation not a number",
     [](Project& p) { p.tree.SetLabel(p.tree.GetChild(p.Renderer(), 4), "LightElev=nan"); }, {}, "out.png", 3,
     "Error: Bad renderer parameter. The light elevation read from \"nan\" is not a finite number. Render stopped."},
    {"light azimuth infinite",
     [](Project& p) { p.tree.SetLabel(p.tree.GetChild(p.Renderer(), 0), "LightAzimuth=-inf"); }, {}, "out.png", 3,
     "The light azimuth read from \"-inf\" is not a finite number."},
    {"one gradient position",
     [](Project& p) {
       // Two entries at the same position 0.5: the number of entries would do, but the number of
       // different positions does not.
       p.colours.Clear();
       p.colours.Append("0.5=rgba(1,2,3,255)");
       p.colours.Append("0.5=rgba(4,5,6,255)");
     },
     {}, "out.png", 3, "Error: The render colors need at least 2 different positions."},
    {"size refused", nullptr, {"--size", "40000x2"}, "out.png", 3, "Error: An image of 40000x2 pixels cannot be made"},
    {"picture not writable", nullptr, {}, "missing/out.png", 4, "Error: Could not write the image file "},
    {"raw not writable", nullptr, {}, "missing/out.raw", 4, "Error: Could not write the raw heightfield file "},
    {"terrain not writable", nullptr, {}, "missing/out.ter", 4, "Error: Could not write the terrain file "},
  };
  for (const FailureCase& c : cases) {
    for (bool existing : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (existing ? ", output there before" : ""));
      // A folder for each run, so that a temporary file left by one case is not blamed on the
      // next.
      Folder local;
      Project project;
      std::string projectFile = local / "project.xml";
      if (c.change) {
        c.change(project);
      }
      project.Save(projectFile);
      std::vector<std::string> arguments;
      for (const std::string& o : c.options) {
        // Not an option of the program but a mark for this loop: it overwrites the saved project
        // with XML that breaks off inside a tag. That has to come after Save, which would
        // otherwise put the whole file back.
        if (o == "--project-is-broken") {
          std::ofstream(projectFile) << "<Project Data=\"Project X 8x8\"><Item";
        } else {
          arguments.push_back(o);
        }
      }
      arguments.push_back(projectFile);
      // An empty name means that OUTPUT is left out altogether; passing "" as an argument would be
      // another case.
      const std::string output = c.output.empty() ? "" : local / c.output;
      if (!output.empty()) {
        arguments.push_back(output);
      }
      // "missing/out.png" lies in a folder that does not exist, so no file can be put there
      // beforehand; the second run is skipped for it and for a missing OUTPUT.
      const bool canExist = !output.empty() && c.output.find('/') == std::string::npos;
      if (existing && !canExist) {
        continue;
      }
      if (existing) {
        std::ofstream(output) << "what was there";
      }

      const RunResult result = RunRender(arguments, local.Path());
      EXPECT_EQ(result.exitCode, c.exitCode);
      EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
      EXPECT_TRUE(result.out.empty()) << result.out;
      if (existing) {
        EXPECT_EQ(ReadFile(output), "what was there");
      } else if (!output.empty()) {
        EXPECT_FALSE(Exists(output));
      }
      // No temporary file stays behind.
      for (const std::string& name : local.Names()) {
        // What may remain is the project and, in the second run, the file that was there before.
        EXPECT_TRUE(name == "project.xml" || (existing && local / name == output)) << name;
      }
    }
  }
}

TEST_F(RenderProgram, AnOutputThatCannotBeReplacedExitsFourAndStaysAsItWas)
{
  // A folder where the picture should go: the rename into place fails.
  const std::string output = folder / "out.png";
  // A regular file cannot be renamed onto a folder, so the write gets as far as its last step and
  // fails there.
  ASSERT_EQ(::mkdir(output.c_str(), 0755), 0);
  // The file inside would disappear if the program removed what stands in its way.
  std::ofstream(output + "/keep") << "kept";
  const RunResult result = RunRender({SaveDefault(), output}, folder.Path());
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_NE(result.err.find("Error: Could not write the image file " + output + "."), std::string::npos);
  EXPECT_EQ(ReadFile(output + "/keep"), "kept");
  // The finished picture that could not be moved into place must be gone as well.
  EXPECT_EQ(Leftovers({"project.xml", "out.png"}), std::vector<std::string>());
}

// An OUTPUT that cannot be made is found before the render, which would
// otherwise run to its end first: the line comes with no status line of a
// render before it.
TEST_F(RenderProgram, AnOutputThatCannotBeMadeFailsBeforeTheRender)
{
  const std::string project = SaveDefault();
  // A folder at the output's own name; "project.xml/x.png" is the opposite case, a file where a
  // folder is needed.
  ASSERT_EQ(::mkdir((folder / "dir.png").c_str(), 0755), 0);
  const struct
  {
    const char* output;
    std::vector<std::string> options;
    const char* line;
  } cases[] = {
    {"/nonexistent/dir/x.png", {}, "Error: Could not write the image file /nonexistent/dir/x.png."},
    {"/nonexistent/dir/x.raw", {}, "Error: Could not write the raw heightfield file \"/nonexistent/dir/x.raw\". Export stopped."},
    {"/nonexistent/dir/x.ter", {}, "Error: Could not write the terrain file \"/nonexistent/dir/x.ter\". Export stopped."},
    {"/nonexistent/dir/x.tif", {"--mode", "height"}, "Error: Could not write the height map file \"/nonexistent/dir/x.tif\". Export stopped."},
    {"project.xml/x.png", {}, nullptr},
    {"dir.png", {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    // Names that begin with a slash are used as they are, the others are put into the test's
    // folder.
    const std::string output = c.output[0] == '/' ? std::string(c.output) : folder / c.output;
    std::vector<std::string> arguments = c.options;
    // Nine million pixels, so a render started first would print its status lines and take
    // noticeable time.
    for (const std::string& a : {std::string("--size"), std::string("3000x3000"), project, output}) {
      arguments.push_back(a);
    }
    const RunResult result = RunRender(arguments, folder.Path());
    EXPECT_EQ(result.exitCode, 4);
    // The rows without a line use the picture's message, which holds a path known only at run
    // time.
    const std::string line = c.line ? std::string(c.line) : "Error: Could not write the image file " + output + ".";
    // The whole text is compared, so "Building Planar Map ..." before the line would fail this.
    EXPECT_EQ(result.err, line + "\n");
  }
}

TEST_F(RenderProgram, AMissingSettingsFileIsNamedAsTheWindowNamesIt)
{
  const std::string missing = folder / "gone.xml";
  const RunResult result = RunRender({missing, folder / "a.png"}, folder.Path());
  EXPECT_EQ(result.exitCode, 2);
  // Compared in full: this line has no "Error:" in front, and no status line may come with it.
  EXPECT_EQ(result.err, "Settings file not found: " + missing + "\n");
  EXPECT_FALSE(Exists(folder / "a.png"));
}

// A refusal says why: the loader's limit the file broke, the size of a
// label as written.
TEST_F(RenderProgram, RefusalsNameTheLimitOrTheSizeAsWritten)
{
  // 70 * 1024 is 71680 bytes, over the limit of 65536. The root element and its label are in
  // order, so the long attribute is the one thing to refuse.
  const std::string long_attribute = folder / "long.xml";
  // The stream is a temporary object: it is closed at the end of this statement, so the file is
  // complete before the program reads it.
  std::ofstream(long_attribute) << "<TexmillSettings Data='Project A 8x8'><Item Data='"
                                 << std::string(70 * 1024, 'a') << "'/></TexmillSettings>";
  RunResult result = RunRender({long_attribute, folder / "a.png"}, folder.Path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err,
            "Error: " + long_attribute + ": Failed to load XML settings: an attribute is longer than 64 KiB.\n");

  Project project;
  // The width is too large for 32 bits, and the message must still show its digits, not a wrapped
  // or clamped number.
  project.tree.SetLabel(project.tree.GetRoot(), "Project x 99999999999x1");
  // A sphere's map is twice as wide as the label says, yet the refusal has to quote 99999999999,
  // not the doubled width.
  result = RunRender({"--surface", "sphere", project.Save(folder / "p.xml"), folder / "b.png"}, folder.Path());
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.err, "Error: An image of 99999999999x1 pixels cannot be made; width and height must lie between "
                        "1 and 32767. Render stopped.\n");
}

// A renderer value is never called a module's, and each line is printed
// once, ending as the render did.
TEST_F(RenderProgram, ARendererValueIsReportedAsTheRenderersOnce)
{
  const struct
  {
    // The item's place below the renderer item, counted from 0.
    std::size_t child;
    const char* label;
    int exitCode;
    // All of standard error. Comparing it whole is what proves that a line is printed once and
    // that nothing calls the value a module's.
    const char* err;
  } cases[] = {
    {3, "LightContrast=abc", 3,
     "Error: Bad renderer parameter. The light contrast read from \"abc\" must be greater than 0. Render stopped.\n"},
    {5, "LightIntensity=abc", 3,
     "Error: Bad renderer parameter. The light intensity read from \"abc\" must not be negative. Render stopped.\n"},
    {0, "LightAzimuth=abc", 0,
     "Building Planar Map ...\nRendering Vedodir...\nDone. Error: Bad renderer parameter. Failed to parse double "
     "value from \"abc\". Value ignored.\n"},
    {2, "LightColor=red", 0,
     "Building Planar Map ...\nRendering Vedodir...\nDone. Error: Bad renderer parameter. Failed to parse color "
     "values from \"red\". Color ignored.\n"},
  };
  // Two rows stop the render, since a contrast or an intensity that cannot be read falls outside
  // its range. The other two ignore the value, finish with exit code 0 and put the note behind
  // "Done.".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Project project;
    project.tree.SetLabel(project.tree.GetChild(project.Renderer(), c.child), c.label);
    const RunResult result = RunRender({project.Save(folder / "p.xml"), folder / "a.png"}, folder.Path());
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(RenderProgram, HelpAndVersionExitZeroAndHelpStatesTheExitCodes)
{
  const RunResult help = RunRender({"--help"}, folder.Path());
  EXPECT_EQ(help.exitCode, 0);
  // Help goes to standard output and must begin with the usage line, so nothing may be printed
  // ahead of it.
  EXPECT_EQ(help.out.rfind("Usage: texmill-render [options] PROJECT.xml OUTPUT", 0), 0u);
  for (const char* line : {"  0  done", "  1  usage error", "  2  the settings file cannot be read",
                           "  3  the project cannot be rendered", "  4  the output cannot be written"}) {
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
  }
  const RunResult version = RunRender({"--version"}, folder.Path());
  EXPECT_EQ(version.exitCode, 0);
  // The number that follows is left open, so a new version does not break this.
  EXPECT_EQ(version.out.rfind("texmill-render ", 0), 0u);
}

TEST_F(RenderProgram, StatusLinesGoToStandardErrorAndQuietKeepsOnlyFailures)
{
  const std::string project = SaveDefault();
  const RunResult loud = RunRender({project, folder / "a.png"}, folder.Path());
  // The lines and their order for a texture. Other tests wait for "Building" or "Rendering
  // Vedodir..." in this text before they send a signal, so a change of wording reaches them too.
  EXPECT_EQ(loud.err, "Building Planar Map ...\nRendering Vedodir...\nDone.\n");
  const RunResult quiet = RunRender({"--quiet", project, folder / "b.png"}, folder.Path());
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, "");
  // 40000 is over the largest width, 32767. --quiet drops the status lines but must keep the
  // reason for a failure.
  const RunResult failed = RunRender({"--quiet", "--size", "40000x1", project, folder / "c.png"}, folder.Path());
  EXPECT_EQ(failed.exitCode, 3);
  EXPECT_EQ(failed.err.rfind("Error: An image of 40000x1 pixels", 0), 0u) << failed.err;
}

TEST_F(RenderProgram, BoundsNotesFollowDone)
{
  Project project;
  // Child 6 of the renderer item is the group of bounds, and its child 1 the lower X bound. Bounds
  // that do not fit together are replaced by defaults, so the render ends with 0 and a note.
  project.tree.SetLabel(project.tree.GetChild(project.tree.GetChild(project.Renderer(), 6), 1), "LowerXBound=5.0");
  const RunResult result = RunRender({project.Save(folder / "p.xml"), folder / "a.png"}, folder.Path());
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.err.find("Done. Incoherent planar bounds. Defaults used.\n"), std::string::npos) << result.err;
}

// ---------------------------------------------------------------- outputs

TEST_F(RenderProgram, EachOutputTypeHasItsSizeAndMagicBytes)
{
  // 37 is odd on purpose for the BMP: a row takes 37 * 3 = 111 bytes and is padded to 112, so the
  // file has 54 + 112 * 23 = 2630 bytes. The .raw file is 37 * 23 * 2 = 1702 bytes without a
  // header, and .ter adds 64 to that.
  const std::string project = SaveDefault(); // 37 x 23
  const struct
  {
    const char* name;
    // The TIFF rows give the length 4 explicitly, since their last byte is zero and would end an
    // ordinary C string.
    std::string magic;
    std::size_t size; // 0: only bounded below
  } cases[] = {
    {"out.png", "\x89PNG\r\n\x1a\n", 0},
    {"out.jpg", "\xff\xd8\xff", 0},
    {"out.JPEG", "\xff\xd8\xff", 0},
    {"out.bmp", "BM", 54 + ((37 * 3 + 3) & ~3) * 23},
    // Deflate-compressed: the size depends on the picture.
    {"out.tif", std::string("II*\0", 4), 0},
    {"out.tiff", std::string("II*\0", 4), 0},
    {"out.gif", "GIF89a", 0},
    {"out.ter", "TERRAGENTERRAIN ", 64 + 37 * 23 * 2},
    {"out.raw", "", 37 * 23 * 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = RunRender({project, folder / c.name}, folder.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string bytes = ReadFile(folder / c.name);
    // Compares the first bytes with the magic. For .raw the magic is empty and this passes
    // whatever the file holds; its size is the check there.
    EXPECT_EQ(bytes.compare(0, c.magic.size(), c.magic), 0);
    if (c.size != 0) {
      EXPECT_EQ(bytes.size(), c.size);
    } else {
      EXPECT_GT(bytes.size(), 40u);
    }
  }
  // The picture's size is in the headers.
  const std::string png = ReadFile(folder / "out.png");
  // In a PNG the signature takes 8 bytes and the chunk length 4, so the name IHDR starts at 12.
  // Width and height follow with the high byte first: 0x25 is 37 and 0x17 is 23.
  EXPECT_EQ(png.substr(12, 12), std::string("IHDR\0\0\0\x25\0\0\0\x17", 12));
  const std::string gif = ReadFile(folder / "out.gif");
  // A GIF has its size right after the 6 bytes of "GIF89a", with the low byte first. The last
  // byte, 0x3b, ends the file, so a picture cut short fails below.
  EXPECT_EQ(gif.substr(6, 4), std::string("\x25\0\x17\0", 4));
  EXPECT_EQ(gif.back(), '\x3b');
  // File permissions as any new file gets them, not the temporary file's.
  struct stat s;
  ASSERT_EQ(::stat((folder / "out.png").c_str(), &s), 0);
  // The umask can be read only by setting it, so it is set to 0 and put back at once. The program
  // inherits the same mask: with 022 the file should have 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(s.st_mode & 0777, 0666 & ~mask);
}

// The same project through the window's render job and through the program.
TEST_F(RenderProgram, PicturesAndHeightFieldsEqualTheWindowRenderJobs)
{
  // Goes through 3 surfaces, seamless on and off, and 9 modes, which makes 54 pairs. The job runs
  // inside this process and the program outside it, both on the same saved project.
  const std::string project = SaveDefault();
  const struct
  {
    texmill::RenderMode jobMode;
    const char* mode;
  } modes[] = {{texmill::RenderMode::Texture, "texture"}, {texmill::RenderMode::Grayscale, "grayscale"}, {texmill::RenderMode::Normals, "normals"}};
  const char* surfaces[] = {"plane", "cylinder", "sphere"};
  for (int surface = 0; surface < 3; ++surface) {
    for (bool seamless : {false, true}) {
      const std::vector<std::string> common = {"--surface", surfaces[surface], seamless ? "--seamless" : "--no-seamless"};
      for (const auto& m : modes) {
        SCOPED_TRACE(std::string(m.mode) + " on " + surfaces[surface] + (seamless ? ", seamless" : ""));
        // job has to stay alive until the comparison, since the picture is taken from its view.
        auto job = RenderInWindowJob(project, m.jobMode, surface, seamless);
        std::vector<std::string> arguments = common;
        arguments.insert(arguments.end(), {"--mode", m.mode, project, folder / "out.png"});
        const RunResult result = RunRender(arguments, folder.Path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Pixels are compared here, not bytes: the job leaves its picture in memory and writes no
        // PNG.
        EXPECT_TRUE(SamePixels(PictureOf(job->view), ReadPng(folder / "out.png")));
      }
      const struct
      {
        texmill::RenderMode jobMode;
        const char* output;
        // .png and .tif are ordinary pictures without --mode height. Plain .raw and .ter must not
        // get it, because it would turn .raw into the 16-bit height map and refuse .ter.
        bool heightMode;
      } files[] = {{texmill::RenderMode::Raw, "out.raw", false},
                   {texmill::RenderMode::Terrain, "out.ter", false},
                   {texmill::RenderMode::HeightPng, "out.png", true},
                   {texmill::RenderMode::HeightR16, "out.r16", true},
                   {texmill::RenderMode::HeightTiff, "out.tif", true},
                   {texmill::RenderMode::HeightExr, "out.exr", true}};
      for (const auto& f : files) {
        const std::string kind = texmill::RenderModeName(f.jobMode);
        SCOPED_TRACE(kind + " on " + surfaces[surface] + (seamless ? ", seamless" : ""));
        // Named after the mode, so that the job's file and the program's output never share a
        // name.
        const std::string jobFile = folder / ("job." + kind);
        RenderInWindowJob(project, f.jobMode, surface, seamless, jobFile);
        const std::string output = folder / f.output;
        std::vector<std::string> arguments = common;
        if (f.heightMode) {
          arguments.insert(arguments.end(), {"--mode", "height"});
        }
        arguments.insert(arguments.end(), {project, output});
        const RunResult result = RunRender(arguments, folder.Path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string expected = ReadFile(jobFile);
        // Two empty files would be equal too, and the comparison below would prove nothing.
        EXPECT_FALSE(expected.empty());
        EXPECT_TRUE(ReadFile(output) == expected);
      }
    }
  }
}

// ------------------------------------------------------------- statistics

// The few JSON forms --stats prints: numbers, and one array of numbers.
std::map<std::string, std::vector<double>> ParseFlatJson(const std::string& text)
{
  // at is always the next character to read. The reader allows no spaces and no nested objects, so
  // it also checks the exact layout of the output. A single number is stored as a list of one,
  // which is why callers write json["width"][0].
  std::map<std::string, std::vector<double>> values;
  std::size_t at = text.find('{');
  EXPECT_NE(at, std::string::npos);
  ++at;
  while (at < text.size() && text[at] != '}') {
    EXPECT_EQ(text[at], '"');
    const std::size_t end = text.find('"', at + 1);
    const std::string key = text.substr(at + 1, end - at - 1);
    at = end + 1;
    EXPECT_EQ(text[at], ':');
    ++at;
    const bool array = text[at] == '[';
    at += array ? 1 : 0;
    // Runs once for a single number. In an array it goes on as long as a comma follows; the ++at
    // in the condition steps over that comma and is never 0, so it does not end the loop by
    // itself.
    do {
      char* stop = nullptr;
      // strtod follows this process's locale, so the locale must be one with a decimal point when
      // this is called.
      values[key].push_back(std::strtod(text.c_str() + at, &stop));
      // strtod leaves stop at the beginning when it finds no number.
      EXPECT_NE(stop, text.c_str() + at) << "number expected at " << text.substr(at);
      at = static_cast<std::size_t>(stop - text.c_str());
    } while (array && text[at] == ',' && ++at);
    if (array) {
      EXPECT_EQ(text[at], ']');
      ++at;
    }
    if (text[at] == ',') {
      ++at;
    }
  }
  // After the closing brace comes one line break and nothing more: the statistics are a single
  // object.
  EXPECT_EQ(text.substr(at), "}\n");
  return values;
}

// Checks the printed figures against heights read back from a raw file of the same run, so they
// are verified without repeating the program's own arithmetic on the map.
TEST_F(RenderProgram, StatsPrintTheMapsFiguresAsJsonWithOrWithoutAFile)
{
  // Heights scaled so that the raw file's whole numbers check the figures.
  Project project("Project Stats 40x30");
  // Noise of roughly -1 to 1 becomes heights in the hundreds, so that rounding down to whole
  // numbers in the raw file loses little.
  project.AddModule("ScaleBias", {"SourceModule=0 Perlin", "Bias=100.0", "Scale=1000.0"});
  const std::string file = project.Save(folder / "p.xml");
  const RunResult withFile = RunRender({"--stats", file, folder / "h.raw"}, folder.Path());
  ASSERT_EQ(withFile.exitCode, 0) << withFile.err;
  // --quiet silences the status lines but not the statistics, which go to standard output.
  const RunResult alone = RunRender({"--stats", "--quiet", file}, folder.Path());
  ASSERT_EQ(alone.exitCode, 0) << alone.err;
  EXPECT_EQ(alone.out, withFile.out);
  EXPECT_EQ(Leftovers({"p.xml", "h.raw"}), std::vector<std::string>());

  // The raw file holds the floor of every height: the figures must agree
  // with it to within one unit.
  const std::string raw = ReadFile(folder / "h.raw");
  ASSERT_EQ(raw.size(), 40u * 30u * 2u);
  std::vector<double> floors;
  for (std::size_t i = 0; i < raw.size(); i += 2) {
    // The raw file holds signed 16-bit numbers with the high byte first: the bytes FF 38 give
    // 0xFF38, which is -200. The casts to unsigned char keep a low byte above 127 from spreading
    // its sign over the high byte.
    floors.push_back(static_cast<std::int16_t>((static_cast<unsigned char>(raw[i]) << 8) |
                                               static_cast<unsigned char>(raw[i + 1])));
  }
  const double low = *std::min_element(floors.begin(), floors.end());
  const double high = *std::max_element(floors.begin(), floors.end());
  double sum = 0.0;
  for (double f : floors) {
    sum += f;
  }
  auto json = ParseFlatJson(withFile.out);
  EXPECT_EQ(json["width"][0], 40);
  EXPECT_EQ(json["height"][0], 30);
  EXPECT_EQ(json["cells"][0], 1200);
  EXPECT_EQ(json["nonFinite"][0], 0);
  // Rounding down keeps the order of the heights, so the floor of the smallest height is exactly
  // the smallest floor. The same holds for the largest, and neither check needs a tolerance.
  EXPECT_EQ(std::floor(json["min"][0]), low);
  EXPECT_EQ(std::floor(json["max"][0]), high);
  // Each height lies between its floor and its floor plus 1, so the true mean is between the mean
  // of the floors and that plus 1. That is the middle, 0.5 above, give or take 0.5.
  EXPECT_NEAR(json["mean"][0], sum / floors.size() + 0.5, 0.5);
  EXPECT_GT(json["stddev"][0], 10.0);
  ASSERT_EQ(json["histogram"].size(), 16u);
  double counted = 0;
  for (double c : json["histogram"]) {
    counted += c;
  }
  // 40 * 30 cells, each counted in one class, and none lost at the edges.
  EXPECT_EQ(counted, 1200);
  // The first and last classes must hold the lowest and the highest cell, so the histogram spans
  // exactly min to max.
  EXPECT_GE(json["histogram"].front(), 1);
  EXPECT_GE(json["histogram"].back(), 1);
}

TEST_F(RenderProgram, StatisticsThatCannotBeWrittenAreAWriteFailure)
{
  const std::string project = SaveDefault();
  // Linux's /dev/full refuses each write as if the disk were full. The command goes through a
  // shell for the sake of the redirection, with the paths in quotes because they may contain
  // spaces.
  const std::string command = std::string("'") + TEXMILL_RENDER_PROGRAM + "' --stats '" + project +
                              "' > /dev/full 2> '" + (folder / "err") + "'";
  const int status = std::system(command.c_str());
  // WEXITSTATUS means something only for a process that ended by itself, not for one that a signal
  // killed.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_NE(ReadFile(folder / "err").find("Error: Could not write the statistics"), std::string::npos);
}

TEST_F(RenderProgram, StatsUseADecimalPointUnderACommaLocale)
{
  // Asks for the locale in this process just to learn whether the machine has it; the program
  // itself gets it through LC_ALL further down.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  }
  // Back to the decimal point, which ParseFlatJson needs in order to read the figures.
  std::setlocale(LC_NUMERIC, "C");
  // The project written with commas, as the comma build writes it.
  texmill::MemoryTree tree;
  texmill::FillDefaultProject(tree, true);
  tree.SetLabel(tree.GetRoot(), "Project Komma 16x16");
  texmill::MemoryColourList colours;
  texmill::ResetColourList(colours, true);
  ASSERT_TRUE(texmill::SaveSettingsFile(folder / "k.xml", tree, colours, texmill::RenderSurface::Plane));
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  // The program inherits LC_ALL from this process. The variable is reset right after the run,
  // before any check can leave the test, so later tests are not run under the comma locale.
  const RunResult result = RunRender({"--stats", folder / "k.xml", folder / "k.png"}, folder.Path());
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // This note would come if the bounds written with commas were read wrongly.
  EXPECT_EQ(result.err.find("Incoherent"), std::string::npos) << result.err;
  auto json = ParseFlatJson(result.out);
  EXPECT_LT(json["min"][0], json["max"][0]);
  // The smallest height has a fractional part, so the digits after the point were printed and
  // read. With a decimal comma strtod would have stopped at the whole number.
  EXPECT_NE(json["min"][0], std::floor(json["min"][0]));
}

// ---------------------------------------------------------------- options

TEST_F(RenderProgram, SizeModuleSurfaceAndSeamlessOptionsChangeTheRenderAsInTheWindow)
{
  // Two modules and the Seamless item switched on, so that each option below has something to
  // change: the module picked, the surface and the seamless setting.
  Project project;
  project.AddModule("ScaleBias", {"SourceModule=0 Perlin", "Bias=0.5", "Scale=0.5"});
  project.SetSeamlessItem(true);
  const std::string file = project.Save(folder / "p.xml");

  // --size replaces the label's size; a sphere is twice as wide.
  ASSERT_EQ(RunRender({"--size", "21x9", file, folder / "a.png"}, folder.Path()).exitCode, 0);
  EXPECT_EQ(ReadPng(folder / "a.png").width, 21);
  EXPECT_EQ(ReadPng(folder / "a.png").height, 9);
  ASSERT_EQ(RunRender({"--size", "21x9", "--surface", "sphere", file, folder / "b.png"}, folder.Path()).exitCode, 0);
  EXPECT_EQ(ReadPng(folder / "b.png").width, 42);

  // The surface saved with the project is the default; --surface overrides it.
  Project onSphere;
  // Surface 2 is the sphere, and the label's width 37 becomes 74.
  onSphere.surface = 2;
  const std::string sphereFile = onSphere.Save(folder / "s.xml");
  ASSERT_EQ(RunRender({sphereFile, folder / "s.png"}, folder.Path()).exitCode, 0);
  EXPECT_EQ(ReadPng(folder / "s.png").width, 74);
  ASSERT_EQ(RunRender({"--surface", "plane", sphereFile, folder / "t.png"}, folder.Path()).exitCode, 0);
  EXPECT_EQ(ReadPng(folder / "t.png").width, 37);

  // The project's Seamless item is the default; the options override it.
  auto seamlessJob = RenderInWindowJob(file, texmill::RenderMode::Texture, 0, true);
  // The two jobs differ in nothing but the seamless setting; they are the two answers that the
  // program's runs are compared with.
  auto plainJob = RenderInWindowJob(file, texmill::RenderMode::Texture, 0, false);
  ASSERT_EQ(RunRender({file, folder / "c.png"}, folder.Path()).exitCode, 0);
  EXPECT_TRUE(SamePixels(PictureOf(seamlessJob->view), ReadPng(folder / "c.png")));
  ASSERT_EQ(RunRender({"--no-seamless", file, folder / "d.png"}, folder.Path()).exitCode, 0);
  EXPECT_TRUE(SamePixels(PictureOf(plainJob->view), ReadPng(folder / "d.png")));
  // If both settings gave the same picture, the two comparisons above could not tell them apart.
  EXPECT_FALSE(SamePixels(PictureOf(seamlessJob->view), PictureOf(plainJob->view)));

  // --module by index and by name renders that item, as selecting it does.
  Project firstOnly;
  // Contains just the default Perlin, so its complete render is what --module 0 must produce from
  // the project with two modules.
  firstOnly.SetSeamlessItem(true);
  auto perlinJob = RenderInWindowJob(firstOnly.Save(folder / "q.xml"), texmill::RenderMode::Texture, 1, true);
  for (const char* module : {"0", "Perlin"}) {
    SCOPED_TRACE(module);
    ASSERT_EQ(RunRender({"--module", module, "--surface", "cylinder", file, folder / "e.png"}, folder.Path()).exitCode, 0);
    EXPECT_TRUE(SamePixels(PictureOf(perlinJob->view), ReadPng(folder / "e.png")));
  }
  // The job renders the project to its end, which is item 1, the last one. Naming that item
  // explicitly must give the same picture.
  auto lastJob = RenderInWindowJob(file, texmill::RenderMode::Texture, 1, true);
  ASSERT_EQ(RunRender({"--module", "1", "--surface", "cylinder", file, folder / "f.png"}, folder.Path()).exitCode, 0);
  EXPECT_TRUE(SamePixels(PictureOf(lastJob->view), ReadPng(folder / "f.png")));
}

// ------------------------------------------------------------------ tiles

TEST_F(RenderProgram, TilesJoinedEqualTheWholeRenderPixelForPixelAndByteForByte)
{
  // 37 x 23 splits unevenly into 3 x 2 (and 2 x 2); heights scaled so that
  // the raw samples differ from cell to cell.
  Project project;
  // With a scale of 5000 neighbouring cells get different whole numbers, so a tile shifted by one
  // cell would not pass unnoticed in the raw files.
  project.AddModule("ScaleBias", {"SourceModule=0 Perlin", "Bias=0.0", "Scale=5000.0"});
  const std::string file = project.Save(folder / "p.xml");
  const struct
  {
    const char* surface;
    bool seamless;
  } settings[] = {{"plane", false}, {"plane", true}, {"cylinder", false}, {"sphere", false}, {"sphere", true}};
  const struct
  {
    unsigned nx, ny;
  } splits[] = {{2, 2}, {3, 2}};
  // Five settings, four kinds and two splits: 40 joined maps, each made of 4 or 6 runs and
  // compared with one whole render. The seamless settings and the normals matter most, since a
  // cell there may depend on more than its own position.
  for (const auto& s : settings) {
    for (const char* kind : {"texture", "normals", "raw", "r16"}) {
      // kind is a plain C string, so it is turned into std::string to compare the text and not the
      // address.
      const bool r16 = kind == std::string("r16");
      const bool raw = kind == std::string("raw") || r16;
      std::vector<std::string> common = {"--quiet", "--surface", s.surface, s.seamless ? "--seamless" : "--no-seamless"};
      if (r16) {
        // A 16-bit height map's tiles share one fixed range.
        common.insert(common.end(), {"--mode", "height", "--height-range", "-6000,6000"});
      } else if (!raw) {
        // The texture of the Perlin module itself; the normals of the
        // scaled heights.
        common.insert(common.end(), {"--mode", kind});
        if (kind == std::string("texture")) {
          common.insert(common.end(), {"--module", "Perlin"});
        }
      }
      const std::string extension = r16 ? ".r16" : raw ? ".raw" : ".png";
      std::vector<std::string> whole = common;
      // The whole render uses the same options as the tiles and differs from them only in --tile
      // and --tiles.
      whole.insert(whole.end(), {file, folder / ("whole" + extension)});
      ASSERT_EQ(RunRender(whole, folder.Path()).exitCode, 0);
      const int width = s.surface == std::string("sphere") ? 74 : 37;
      const int height = 23;
      const Rgba wholePicture = raw ? Rgba() : ReadPng(folder / "whole.png");
      const std::string wholeRaw = raw ? ReadFile(folder / ("whole" + extension)) : "";

      for (const auto& split : splits) {
        SCOPED_TRACE(std::string(kind) + " on " + s.surface + (s.seamless ? ", seamless, " : ", ") +
                     std::to_string(split.nx) + "x" + std::to_string(split.ny));
        Rgba joined;
        joined.width = width;
        joined.height = height;
        // The joined picture has its full size from the start, because the tiles are copied into
        // their places. A cell that no tile covers stays 0 and shows up in the comparison.
        joined.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
        std::string joinedRaw(static_cast<std::size_t>(width) * height * 2, '\0');
        for (unsigned j = 0; j < split.ny; ++j) {
          for (unsigned i = 0; i < split.nx; ++i) {
            // Multiplying before dividing spreads the remainder and makes each tile end where the
            // next begins. For a width of 37 in 3 columns the edges are 0, 12, 24 and 37, so the
            // tiles are 12, 12 and 13 wide; the height 23 in 2 rows gives 11 and 12.
            const int x0 = static_cast<int>(i * width / split.nx);
            const int x1 = static_cast<int>((i + 1) * width / split.nx);
            const int y0 = static_cast<int>(j * height / split.ny);
            const int y1 = static_cast<int>((j + 1) * height / split.ny);
            std::vector<std::string> tile = common;
            const std::string name = folder / ("tile" + extension);
            tile.insert(tile.end(), {"--tile", std::to_string(i) + "," + std::to_string(j), "--tiles",
                                     std::to_string(split.nx) + "," + std::to_string(split.ny), file, name});
            ASSERT_EQ(RunRender(tile, folder.Path()).exitCode, 0);
            const int w = x1 - x0;
            if (raw) {
              const std::string bytes = ReadFile(name);
              // Two bytes a cell. The size is asserted before the rows are copied, since the copy
              // would otherwise read past a tile that is too small.
              ASSERT_EQ(bytes.size(), static_cast<std::size_t>(w) * (y1 - y0) * 2);
              for (int y = y0; y < y1; ++y) {
                // Copies one row of the tile. The piece replaced and the piece put in have the
                // same length, so joinedRaw keeps its size and the offsets of later rows stay
                // right.
                joinedRaw.replace(static_cast<std::size_t>(y * width + x0) * 2, static_cast<std::size_t>(w) * 2,
                                  bytes, static_cast<std::size_t>((y - y0) * w) * 2, static_cast<std::size_t>(w) * 2);
              }
            } else {
              const Rgba part = ReadPng(name);
              ASSERT_EQ(part.width, w);
              ASSERT_EQ(part.height, y1 - y0);
              for (int y = y0; y < y1; ++y) {
                // Four bytes a pixel; the first offset counts in the whole picture's rows and the
                // second in the tile's own, narrower ones.
                std::memcpy(&joined.pixels[static_cast<std::size_t>(y * width + x0) * 4],
                            &part.pixels[static_cast<std::size_t>((y - y0) * w) * 4], static_cast<std::size_t>(w) * 4);
              }
            }
          }
        }
        if (raw) {
          EXPECT_TRUE(joinedRaw == wholeRaw);
        } else {
          EXPECT_TRUE(SamePixels(wholePicture, joined));
        }
      }
    }
  }
}

// ------------------------------------------------- height maps, threads

std::vector<unsigned> R16Samples(const std::string& bytes)
{
  // These files have the low byte first, unlike the plain raw file read for the statistics: the
  // bytes 34 12 give 0x1234, or 4660. The samples are unsigned, and an odd last byte would be left
  // out.
  std::vector<unsigned> samples;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return samples;
}

TEST_F(RenderProgram, HeightMapsStretchTheMapsRangeOrTheOneGiven)
{
  const std::string project = SaveDefault(); // 37 x 23
  // Without a range the map's own lowest and highest height are stretched to 0 and 65535, so both
  // ends must occur among the samples below.
  RunResult result = RunRender({"--mode", "height", project, folder / "own.r16"}, folder.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("stored as 0 to 65535."), std::string::npos) << result.err;
  const std::vector<unsigned> own = R16Samples(ReadFile(folder / "own.r16"));
  ASSERT_EQ(own.size(), 37u * 23u);
  EXPECT_EQ(*std::min_element(own.begin(), own.end()), 0u);
  EXPECT_EQ(*std::max_element(own.begin(), own.end()), 65535u);

  // The noise stays well inside -10 to 10: a narrow band about the middle.
  result = RunRender({"--mode", "height", "--height-range", "-10,10", project, folder / "fixed.raw"}, folder.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("Heights -10 to 10 stored as 0 to 65535."), std::string::npos) << result.err;
  const std::vector<unsigned> fixed = R16Samples(ReadFile(folder / "fixed.raw"));
  ASSERT_EQ(fixed.size(), own.size());
  // 20 units of height over 65535 steps make about 3277 steps a unit, with height 0 near 32768. So
  // 6554 steps on either side allow heights from about -2 to 2.
  EXPECT_GT(*std::min_element(fixed.begin(), fixed.end()), 32768u - 6554u);
  EXPECT_LT(*std::max_element(fixed.begin(), fixed.end()), 32768u + 6554u);

  // Values outside a narrow range are clamped, and the line says how many.
  result = RunRender({"--mode", "height", "--height-range", "-0.1,0.1", project, folder / "clamped.r16"},
                     folder.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The range -0.1 to 0.1 is narrower than the noise, so some cells must be clamped; their number
  // is left open.
  EXPECT_NE(result.err.find("cells outside that range were clamped."), std::string::npos) << result.err;
}

TEST_F(RenderProgram, EveryThreadCountMakesTheSameFiles)
{
  const std::string project = SaveDefault();
  for (const char* output : {"t.png", "t.raw"}) {
    // The run without --threads is the reference: the number of threads the program picks by
    // itself must not show in the files either.
    ASSERT_EQ(RunRender({"--mode", "normals", project, folder / (std::string("all_") + output)}, folder.Path()).exitCode,
              0);
    for (const char* threads : {"1", "3"}) {
      SCOPED_TRACE(std::string(output) + " on " + threads + " threads");
      // The thread count is part of the name, so the reference file is never overwritten.
      const std::string name = folder / (std::string(threads) + "_" + output);
      ASSERT_EQ(RunRender({"--threads", threads, "--mode", "normals", project, name}, folder.Path()).exitCode, 0);
      EXPECT_TRUE(ReadFile(name) == ReadFile(folder / (std::string("all_") + output)));
    }
  }
}

TEST_F(RenderProgram, StrictStopsOnAValueThatCannotBeReadWhichIsOtherwiseANote)
{
  Project project;
  // The first child of the renderer item is the light's azimuth.
  project.tree.SetLabel(project.tree.GetFirstChild(project.Renderer()), "LightAzimuth=abc");
  const std::string file = project.Save(folder / "p.xml");

  RunResult result = RunRender({file, folder / "a.png"}, folder.Path());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The searches below start at this position, so the note must stand after "Done." and not before
  // it.
  const std::size_t done = result.err.find("Done. ");
  ASSERT_NE(done, std::string::npos) << result.err;
  EXPECT_NE(result.err.find("abc", done), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Value ignored.", done), std::string::npos) << result.err;

  // An existing file, to show that the strict refusal leaves it alone.
  std::ofstream(folder / "b.png") << "old";
  result = RunRender({"--strict", file, folder / "b.png"}, folder.Path());
  EXPECT_EQ(result.exitCode, 3) << result.err;
  EXPECT_NE(result.err.find("Error: --strict"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(folder / "b.png"), "old");

  // A project with nothing to note renders as before.
  EXPECT_EQ(RunRender({"--strict", SaveDefault(), folder / "c.png"}, folder.Path()).exitCode, 0);
}

// The program must catch both signals and end in order: it reports the cancelling, removes what it
// has begun and returns 130 by itself. The code is the same for SIGTERM, although shells commonly
// show 143 for that signal.
TEST_F(RenderProgram, ASignalStopsTheRenderExits130AndLeavesTheOutputAsItWas)
{
  const std::string project = SaveDefault();
  for (int signal : {SIGINT, SIGTERM}) {
    for (const char* output : {"big.raw", "big.png"}) {
      SCOPED_TRACE(std::string(output) + (signal == SIGINT ? " SIGINT" : " SIGTERM"));
      const std::string name = folder / output;
      std::ofstream(name) << "old";
      // Large enough to take many seconds: the signal comes while the map
      // is built.
      const pid_t child = StartRender({"--size", "4000x4000", project, name}, folder.Path());
      bool building = false;
      // Looks every 50 ms, for at most 30 seconds, until the first status line is in the captured
      // standard error. A signal sent right after the start could arrive before the render has
      // begun.
      for (int i = 0; i < 600 && !building; ++i) {
        building = ReadFile(folder / ".stderr").find("Building") != std::string::npos;
        ::usleep(50 * 1000);
      }
      EXPECT_TRUE(building);
      ::kill(child, signal);
      // Waits for the process and collects its exit code and output, so it must come before the
      // checks.
      const RunResult result = FinishRender(child, folder.Path());
      EXPECT_EQ(result.exitCode, 130) << result.err;
      EXPECT_NE(result.err.find("Render cancelled."), std::string::npos) << result.err;
      EXPECT_EQ(ReadFile(name), "old");
      // Both outputs are named because the second round finds the file of the first still there.
      EXPECT_EQ(Leftovers({"project.xml", "big.raw", "big.png"}), std::vector<std::string>());
    }
  }
}

// A Perlin and then Abs after Abs, within a thousand modules of as many as
// a settings file can hold: both evaluators render it, to the same picture.
TEST_F(RenderProgram, AChainAsLongAsAFileHoldsRendersWithEitherEvaluator)
{
  Project project;
  const texmill::TreeItem modules = project.Modules();
  std::string previous = "0 Perlin";
  // Item 0 is the Perlin, so the loop adds 123999 Abs modules, numbered 1 to 123999.
  const int chain = 124000;
  for (int i = 1; i < chain; ++i) {
    // The inner call adds the module item and the outer one its single parameter, which names the
    // item before it.
    project.tree.AppendItem(project.tree.AppendItem(modules, "Abs"), wxString::FromUTF8(("SourceModule=" + previous).c_str()));
    previous = std::to_string(i) + " Abs";
  }
  const std::string file = project.Save(folder / "project.xml");
  std::string pictures[2];
  int k = 0;
  for (const char* evaluator : {"vector", "libnoise"}) {
    SCOPED_TRACE(evaluator);
    const std::string name = folder / (std::string(evaluator) + ".png");
    // A small picture and one thread: the length of the chain is what counts here, not the number
    // of cells.
    const RunResult result = RunRender({"--evaluator", evaluator, "--threads", "1", "--size", "24x16", file, name}, folder.Path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    pictures[k++] = ReadFile(name);
  }
  EXPECT_FALSE(pictures[0].empty());
  // Byte for byte, so the two evaluators may not differ even in rounding that reaches the picture.
  EXPECT_EQ(pictures[0], pictures[1]);

  // A thousand more are past the loader's limit.
  for (int i = chain; i < chain + 1000; ++i) {
    project.tree.AppendItem(project.tree.AppendItem(modules, "Abs"), wxString::FromUTF8(("SourceModule=" + previous).c_str()));
    previous = std::to_string(i) + " Abs";
  }
  // Saved over the same file, with the numbering continued from where previous stood. The refusal
  // must come from the loader, hence exit code 2 and not 3.
  project.Save(file);
  const RunResult refused = RunRender({file, folder / "more.png"}, folder.Path());
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("elements, attributes and texts"), std::string::npos) << refused.err;
}

// Forty Adds, each reading the one before twice: about 2^41 module
// evaluations a cell. The render says so before it starts, and a signal
// stops it at once although no cell is ever finished.
TEST_F(RenderProgram, ACostlyProjectIsNamedAndASignalStopsItsRender)
{
  Project project;
  for (int i = 0; i < 40; ++i) {
    // Item 1 reads the Perlin twice, item 2 reads item 1 twice, and so on. An item costs 1 plus
    // twice the cost of the one before: 1, 3, 7 and, for item 40, 2^41 - 1, which is the 2.2e12 in
    // the warning.
    const std::string source = "SourceModule=" + (i == 0 ? std::string("0 Perlin") : std::to_string(i) + " Add");
    project.AddModule("Add", {source.c_str(), source.c_str()});
  }
  const std::string file = project.Save(folder / "project.xml");
  const std::string warning =
    "Building Planar Map ... Each cell needs about 2.2e12 module evaluations: put a Cache after 20 Add.";
  for (const char* evaluator : {"vector", "libnoise"}) {
    SCOPED_TRACE(evaluator);
    const std::string name = folder / "out.png";
    const pid_t child = StartRender({"--evaluator", evaluator, file, name}, folder.Path());
    bool building = false;
    // The same wait as in the test of the signals: at most 600 looks, 50 ms apart.
    for (int i = 0; i < 600 && !building; ++i) {
      building = ReadFile(folder / ".stderr").find("Building") != std::string::npos;
      ::usleep(50 * 1000);
    }
    EXPECT_TRUE(building);
    ::kill(child, SIGTERM);
    const RunResult result = FinishRender(child, folder.Path());
    // No cell can be finished in any useful time, so getting here at all shows that the cancelling
    // is noticed inside the evaluation of a cell and not just between cells.
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_NE(result.err.find(warning), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Render cancelled."), std::string::npos) << result.err;
    // out.png is not among the names expected, so this also says that no output was made.
    EXPECT_EQ(Leftovers({"project.xml"}), std::vector<std::string>());
  }
}

// A signal during a step after the map's build (the picture, a height
// map's file) stops the render as the build's does: exit
// 130, no "Done.", nothing at OUTPUT but what was there.
TEST_F(RenderProgram, ASignalDuringThePictureOrTheFileStopsTheRenderToo)
{
  Project project;
  // Quick to sample: the map is soon built, and the steps after it take
  // several times as long.
  project.AddModule("Checkerboard", {});
  const std::string file = project.Save(folder / "project.xml");
  const struct
  {
    const char* output;
    // Goes before PROJECT and OUTPUT; empty for the picture, whose ending is enough.
    std::vector<std::string> mode;
    const char* size;
    const char* line; ///< the step's line, after which the signal comes
  } cases[] = {
    {"big.png", {}, "2000x2000", "Rendering Vedodir..."},
    // The 16-bit PNG's compression takes seconds at this size.
    {"height.png", {"--mode", "height"}, "4000x4000", "Exporting to Height Map File..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string name = folder / c.output;
    std::ofstream(name) << "old";
    // Picks the added module by its name; the default Perlin stays in the project but is not
    // rendered.
    std::vector<std::string> arguments = {"--module", "Checkerboard", "--size", c.size};
    arguments.insert(arguments.end(), c.mode.begin(), c.mode.end());
    arguments.insert(arguments.end(), {file, name});
    const pid_t child = StartRender(arguments, folder.Path());
    bool reached = false;
    // Bounded by far more than the build takes on a loaded machine.
    for (int i = 0; i < 30000 && !reached; ++i) {
      reached = ReadFile(folder / ".stderr").find(c.line) != std::string::npos;
      // Sleeps just as long as the line has not come, so the signal follows as soon as possible
      // and falls into the step that the line announces.
      if (!reached) {
        ::usleep(10 * 1000);
      }
    }
    EXPECT_TRUE(reached);
    ::kill(child, SIGTERM);
    const RunResult result = FinishRender(child, folder.Path());
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_NE(result.err.find("Render cancelled."), std::string::npos) << result.err;
    // "Done." would mean that the step had ended before the signal took effect.
    EXPECT_EQ(result.err.find("Done."), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(name), "old");
    EXPECT_EQ(Leftovers({"project.xml", "big.png", "height.png"}), std::vector<std::string>());
  }
}

// Whether the process has a file of the folder open other than its
// standard output and error: the picture's file while it is written, which
// has no name of its own until it is whole.
bool WritesInto(pid_t process, const std::string& folder)
{
  // Linux lists a process's open files here, one symbolic link for each descriptor, and the link's
  // target is the file's path.
  const std::string descriptors = "/proc/" + std::to_string(process) + "/fd";
  DIR* dir = ::opendir(descriptors.c_str());
  // The process may have ended already; then it writes nothing.
  if (dir == nullptr) {
    return false;
  }
  bool writes = false;
  while (dirent* entry = ::readdir(dir)) {
    char target[4096];
    // readlink adds no terminating zero, so the string is built from the length it returns. For
    // "." and "..", which are no links, it fails and leaves an empty name that matches nothing.
    const ssize_t length = ::readlink((descriptors + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    const std::string name = length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
    // A file without a name is still shown as a path inside its folder, so the comparison with the
    // folder finds it. The slash keeps a folder whose name merely begins the same from matching.
    // Once true, the result stays true.
    writes = writes || (name.rfind(folder + "/", 0) == 0 && name != folder + "/.stdout" && name != folder + "/.stderr");
  }
  ::closedir(dir);
  return writes;
}

// A signal while the picture's file is written: the process ends as
// cancelled (130, one "Render cancelled.", no "Done."), and neither a part
// of the new file nor a temporary file is left: OUTPUT holds what it held.
TEST_F(RenderProgram, ASignalWhileThePictureIsWrittenLeavesTheOutputAsItWas)
{
  Project project;
  // One octave of noise about a cell wide: quick to sample and light, slow
  // to deflate.
  project.AddModule("Perlin", {"Frequency=1733.7", "Lacunarity=2.0", "OctaveCount=1", "Persistence=0.5",
                               "Quality=QUALITY_STD", "Seed=0"});
  const std::string file = project.Save(folder / "project.xml");
  const std::string name = folder / "big.png";
  std::ofstream(name) << "old";
  // Module 1 is the noise added above. Sixteen million pixels that hardly compress keep the file
  // open long enough to be seen.
  const pid_t child = StartRender({"--module", "1", "--size", "4000x4000", file, name}, folder.Path());
  bool writing = false;
  // Bounded by far more than the steps before take on a loaded machine.
  bool ended = false;
  // Waits up to 150000 times 2 ms, five minutes. It also gives up when the render has finished or
  // failed, so that a missed moment fails at once and does not use up the whole time.
  for (int i = 0; i < 150000 && !writing && !ended; ++i) {
    // The open files are looked at first, and standard error just when nothing is found, so that
    // little time passes between seeing the file and sending the signal.
    writing = WritesInto(child, folder.Path());
    if (!writing) {
      const std::string err = ReadFile(folder / ".stderr");
      ended = err.find("Done.") != std::string::npos || err.find("Error") != std::string::npos;
      ::usleep(2 * 1000);
    }
  }
  EXPECT_TRUE(writing);
  ::kill(child, SIGTERM);
  const RunResult result = FinishRender(child, folder.Path());
  EXPECT_EQ(result.exitCode, 130) << result.err;
  const std::size_t cancelled = result.err.find("Render cancelled.");
  EXPECT_NE(cancelled, std::string::npos) << result.err;
  // Searches again from one character past the first match, so a second line of the same text
  // would be found.
  EXPECT_EQ(result.err.find("Render cancelled.", cancelled + 1), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("Done."), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(name), "old");
  EXPECT_EQ(Leftovers({"project.xml", "big.png"}), std::vector<std::string>());
}

} // namespace
