// python_project.h: the Python module's project, without Python: a settings
// file read and rendered as texmill-render reads and renders it, its
// options given as texmill-render's, its maps and pictures kept in memory.

#ifndef TEXMILL_PYTHON_PYTHON_PROJECT_H
#define TEXMILL_PYTHON_PYTHON_PROJECT_H

#include "cli/render_command.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace texmill
{

/// A refusal, with texmill-render's line and what kind of error it is.
struct ProjectError
{
  enum Kind
  {
    Value,    ///< a refused option, value or project
    File,     ///< a file that cannot be read or written
    Cancelled ///< the render was cancelled
  };
  Kind kind;
  std::string message;
};

/// One module item of the project.
struct ModuleInfo
{
  std::size_t index = 0;
  std::string label;
  /// The module type the label names; empty when it names none.
  std::string type;
  /// The parameter items' keys and values as written.
  std::vector<std::pair<std::string, std::string>> parameters;
};

/// What a render keeps in memory.
enum class CaptureKind
{
  Heights,   ///< the map's values, row after row
  Picture,   ///< RGBA, 4 bytes a pixel, row after row
  Statistics ///< the map's statistics alone
};

/// A render's result: one buffer of rows, its size, the part's statistics.
struct CapturedRender
{
  int width = 0;
  int height = 0;
  std::unique_ptr<float[]> heights;
  std::unique_ptr<std::uint8_t[]> rgba;
  noise::utils::MapStatistics statistics;
  /// "Done." and the notes of values that were read as their defaults.
  std::string line;
};

class PythonProject
{
public:
  /// Throw ProjectError with texmill-render's line when refused.
  static std::unique_ptr<PythonProject> Load(const std::string& fileName);
  static std::unique_ptr<PythonProject> FromXml(const std::string& text);

  /// Throws ProjectError (File) when the file cannot be written.
  void Save(const std::string& fileName) const;

  std::vector<ModuleInfo> Modules() const;
  std::string Name() const;
  unsigned Width() const;
  unsigned Height() const;

  /// "MODULE.KEY" to value, read as texmill-render reads --set; the
  /// project is left as it was when refused.
  void Set(const std::string& name, const std::string& value);
  /// Adds offset to every Seed, as --seed-offset does.
  void SeedOffset(const std::string& offset);

  /// texmill-render's options (without PROJECT and OUTPUT) parsed as it
  /// parses them; throws ProjectError (Value) with its line.
  static CliOptions ParseOptions(const std::vector<std::string>& arguments, const std::string& output);

  /// Copies the project for one render: a render changes the project it
  /// renders, and the copy leaves this one free for other threads.
  std::unique_ptr<CommandProject> Snapshot() const;

  /// Renders the snapshot as the options say into memory, through runner.
  /// Throws ProjectError on a refusal or a cancel.
  static CapturedRender Capture(const CliOptions& options, CommandProject& snapshot, RenderRunner& runner,
                                CaptureKind kind);
  /// Renders the snapshot into the options' OUTPUT; returns the last
  /// status line.
  static std::string Write(const CliOptions& options, CommandProject& snapshot, RenderRunner& runner);

private:
  PythonProject() = default;
  void Apply(const std::vector<std::string>& arguments);

  std::unique_ptr<CommandProject> m_project;
};

/// Turns a texmill-render exit code and line into the error it raises.
ProjectError ErrorOfExit(int exitCode, const wxString& line);

} // namespace texmill

#endif
