// texmill_module.cpp: the Python module `texmill`. A project is rendered by
// texmill-render's own steps with the interpreter's lock released; the
// interpreter's signal handlers are polled meanwhile, so Ctrl+C cancels it.

#include "python/python_project.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <wx/init.h>
#include <wx/log.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifndef TEXMILL_VERSION
// Stands in when the build defines no version; Python code sees the text as texmill.__version__.
#define TEXMILL_VERSION "unknown"
#endif

namespace py = pybind11;
using namespace py::literals;

namespace texmill
{

namespace
{

// Runs the interpreter's signal handlers every time the runner's waiting
// thread looks up from a step (every 10 ms): an exception one raises
// (KeyboardInterrupt from Ctrl+C) cancels the render, and is raised once
// the render has stopped.
class SignalPoll : public noise::utils::Progress
{
public:
  SignalPoll() = default;
  // The three pointers are owned references, so a copied poll would release the same references
  // twice.
  SignalPoll(const SignalPoll&) = delete;
  SignalPoll& operator=(const SignalPoll&) = delete;
  // Destroyed with the lock held.
  ~SignalPoll() override
  {
    // The X forms accept null, which is what all three pointers hold unless a handler raised and
    // RaiseCaught has not yet handed the exception on.
    Py_XDECREF(m_type);
    Py_XDECREF(m_value);
    Py_XDECREF(m_traceback);
  }

  void SetValue(int) override {}
  void SetRange(int) override {}
  void Yield() override
  {
    // The render runs with the interpreter's lock released, so the lock has to be taken back
    // before any Python call and is dropped again when this scope ends.
    py::gil_scoped_acquire lock;
    // Python runs signal handlers on its main thread alone; called from another thread this
    // returns 0, so a render started there is not stopped by Ctrl+C.
    if (PyErr_CheckSignals() != 0) {
      // Fetching clears Python's error indicator and moves the exception into the members, so it
      // outlives the unwinding that the next throw starts and the release of the lock.
      PyErr_Fetch(&m_type, &m_value, &m_traceback);
      throw RenderCancelled();
    }
  }

  /// With the lock held: raises what a handler raised, if one did.
  void RaiseCaught()
  {
    if (m_type != nullptr) {
      // PyErr_Restore takes over the three references. They are nulled afterwards so that the
      // destructor does not release them a second time.
      PyErr_Restore(m_type, m_value, m_traceback);
      m_type = m_value = m_traceback = nullptr;
      throw py::error_already_set();
    }
  }

private:
  // All null until a handler raises; a non-null m_type is the sign that an exception is waiting
  // for RaiseCaught.
  PyObject* m_type = nullptr;
  PyObject* m_value = nullptr;
  PyObject* m_traceback = nullptr;
};

// Sets Python's error indicator for the kind of error, then throws the C++ exception that carries
// it to pybind11. Call it with the lock held.
[[noreturn]] void Raise(const ProjectError& error)
{
  switch (error.kind) {
  case ProjectError::File:
    // rfind with position 0 tests whether the message starts with these words. The choice hangs on
    // that wording: if the line changes, a missing file becomes a plain OSError. FileNotFoundError
    // derives from OSError, so callers catching OSError get both.
    PyErr_SetString(error.message.rfind("Settings file not found", 0) == 0 ? PyExc_FileNotFoundError : PyExc_OSError,
                    error.message.c_str());
    break;
  case ProjectError::Cancelled:
    // RenderReleased raises a handler's own exception before it gets here, so from there this
    // covers a cancel for which no handler's exception was kept.
    PyErr_SetString(PyExc_KeyboardInterrupt, error.message.c_str());
    break;
  case ProjectError::Value:
    PyErr_SetString(PyExc_ValueError, error.message.c_str());
    break;
  }
  throw py::error_already_set();
}

std::string PathText(const py::object& path)
{
  // os.fspath takes a str or a path object such as pathlib.Path and raises TypeError for objects
  // that are neither.
  return py::str(py::module_::import("os").attr("fspath")(path));
}

// A whole number as texmill-render reads one from its command line.
std::string WholeText(const py::handle& value, const char* what)
{
  // bool is a subclass of int and has __index__, so it needs its own test to be refused. NumPy
  // integers pass, while a float such as 640.0 has no __index__ and is refused.
  if (py::isinstance<py::bool_>(value) || !py::hasattr(value, "__index__")) {
    throw py::type_error(std::string(what) + " must be a whole number, not " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))));
  }
  // The number goes from Python int to text without passing through a C++ integer, so a huge value
  // is not cut short here; ranges are left to the option parser.
  return py::str(py::module_::import("operator").attr("index")(value));
}

// Two whole numbers, "A,B".
std::string PairText(const py::handle& value, const char* what)
{
  // A str is a sequence too, so it is excluded first; otherwise a two-character text would count
  // as a pair.
  if (py::isinstance<py::str>(value) || !py::isinstance<py::sequence>(value) || py::len(value) != 2) {
    throw py::type_error(std::string(what) + " must be a pair of whole numbers");
  }
  const py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
  return WholeText(pair[0], what) + "," + WholeText(pair[1], what);
}

// A parameter's value as its label's text.
std::string ValueText(const py::handle& value)
{
  // Must come before the __index__ test: True has __index__, and WholeText would refuse it.
  if (py::isinstance<py::bool_>(value)) {
    return value.cast<bool>() ? "true" : "false";
  }
  if (py::isinstance<py::str>(value)) {
    return value.cast<std::string>();
  }
  // Must come before the __float__ test, because an int has both methods: 3 has to become "3", not
  // "3.0".
  if (py::hasattr(value, "__index__")) {
    return WholeText(value, "the value");
  }
  // The value is made a Python float first, so a NumPy scalar is written like a plain number: 0.5
  // gives "0.5".
  if (py::hasattr(value, "__float__")) {
    // The shortest text that reads back as the same number.
    return py::repr(py::float_(py::reinterpret_borrow<py::object>(value)));
  }
  throw py::type_error("a parameter's value must be a str, int, float or bool, not " +
                       std::string(py::str(py::type::handle_of(value).attr("__name__"))));
}

// The keyword options every render takes, as texmill-render's options.
struct RenderArguments
{
  // None in an object field means the caller did not give that option. CaptureMethod and write
  // fill this struct by position, so the order of the fields matters.
  py::object module;
  py::object surface;
  py::object seamless;
  py::object tile;
  py::object tiles;
  py::object overlap;
  py::object threads;
  bool strict = false;
  py::object evaluator;

  std::vector<std::string> Arguments(const py::object& width, const py::object& height) const
  {
    // Each option is a single "--name=value" item, so values need no quoting. Width 640 and height
    // 480 give "--size=640x480".
    std::vector<std::string> a{"--size=" + WholeText(width, "width") + "x" + WholeText(height, "height")};
    if (!module.is_none()) {
      // A str is passed on as it stands and anything else must be a whole number, so module=2 and
      // module="2" produce the same option.
      a.push_back("--module=" + (py::isinstance<py::str>(module) ? module.cast<std::string>()
                                                                   : WholeText(module, "module")));
    }
    if (!surface.is_none()) {
      a.push_back("--surface=" + surface.cast<std::string>());
    }
    if (!seamless.is_none()) {
      // There are three states: None sends neither option, while True and False each send their
      // own.
      a.push_back(seamless.cast<bool>() ? "--seamless" : "--no-seamless");
    }
    if (!tile.is_none()) {
      // Either ready text or a pair: tile=(2, 3) gives "--tile=2,3", the same as tile="2,3".
      a.push_back("--tile=" + (py::isinstance<py::str>(tile) ? tile.cast<std::string>() : PairText(tile, "tile")));
    }
    if (!tiles.is_none()) {
      a.push_back("--tiles=" + PairText(tiles, "tiles"));
    }
    // Converted before the comparison, so a value of the wrong type is refused even though 0, the
    // keyword's default, sends no option.
    const std::string overlapText = WholeText(overlap, "overlap");
    if (overlapText != "0") {
      a.push_back("--tile-overlap=" + overlapText);
    }
    const std::string threadsText = WholeText(threads, "threads");
    if (threadsText != "0") {
      a.push_back("--threads=" + threadsText);
    }
    if (strict) {
      a.push_back("--strict");
    }
    if (!evaluator.is_none()) {
      a.push_back("--evaluator=" + evaluator.cast<std::string>());
    }
    return a;
  }
};

int ThreadsOf(const CliOptions& options)
{
  // With no thread count given, the render uses as many threads as the hardware count reports.
  return options.threads > 0 ? static_cast<int>(options.threads) : noise::utils::HardwareThreadCount();
}

// Renders with the lock released, on a runner whose waiting thread polls
// the signal handlers; the render's result, or what stopped it raised.
template <typename Result, typename Render>
Result RenderReleased(const CliOptions& options, const PythonProject& project, const Render& render)
{
  // Taken while the lock is still held, so no other Python thread can be inside set or seed_offset
  // while the project is copied.
  std::unique_ptr<CommandProject> snapshot = project.Snapshot();
  // Declared outside the block below, so it is destroyed after the lock has been taken back, as
  // its destructor requires.
  SignalPoll poll;
  std::optional<Result> result;
  std::optional<ProjectError> error;
  {
    py::gil_scoped_release release;
    // Declared after release, so it is destroyed before release takes the lock back.
    ThreadedRunner runner(poll, ThreadsOf(options));
    try {
      result.emplace(render(*snapshot, runner));
    } catch (const ProjectError& refused) {
      // Kept rather than raised here, because setting a Python exception needs the lock.
      // Exceptions of other types leave the block, and release takes the lock back as they pass.
      error = refused;
    }
    // Frees the render's copy while other Python threads can still run.
    snapshot.reset();
  }
  // Comes before the refusal check: a cancelled render also reports an error, and the handler's
  // own exception, such as KeyboardInterrupt, has to win over it.
  poll.RaiseCaught();
  if (error) {
    Raise(*error);
  }
  // Reached only when render returned normally, so result holds a value.
  return std::move(*result);
}

// Keeps a buffer alive as long as the array that shows it.
template <typename T>
py::array Adopt(std::unique_ptr<T[]> data, std::vector<py::ssize_t> shape)
{
  T* cells = data.release();
  // The capsule becomes the array's base object: NumPy uses the cells without copying them, and
  // they are deleted once the last array or view referring to them is gone. The cast must name the
  // type the buffer was allocated with.
  py::capsule owner(cells, [](void* p) { delete[] static_cast<T*>(p); });
  return py::array_t<T>(std::move(shape), cells, owner);
}

// Values that were read as their defaults are noted after "Done.".
void WarnNotes(const std::string& line)
{
  // PyErr_WarnEx returns non-zero when the caller's warning filters turn the warning into an
  // exception. That exception is already set, so it is only passed on, and the render's result is
  // dropped.
  if (line != "Done." && !line.empty() && PyErr_WarnEx(PyExc_UserWarning, line.c_str(), 2) != 0) {
    throw py::error_already_set();
  }
}

py::object Captured(const PythonProject& project, const py::object& width, const py::object& height,
                    const RenderArguments& arguments, CaptureKind kind, RenderMode mode)
{
  CliOptions options = PythonProject::ParseOptions(arguments.Arguments(width, height), std::string());
  // Set after parsing, so the Python method decides the mode and not an option.
  options.mode = mode;
  // Capturing by reference works because RenderReleased calls this before it returns, while
  // options is still alive.
  const auto capture = [&](CommandProject& snapshot, RenderRunner& runner) {
    return PythonProject::Capture(options, snapshot, runner, kind);
  };
  CapturedRender render = RenderReleased<CapturedRender>(options, project, capture);
  WarnNotes(render.line);
  // NumPy shapes put rows first: width 640 and height 480 give (480, 640), matching buffers stored
  // row after row.
  const py::ssize_t rows = render.height;
  const py::ssize_t columns = render.width;
  switch (kind) {
  case CaptureKind::Heights:
    return Adopt(std::move(render.heights), {rows, columns});
  case CaptureKind::Picture:
    return Adopt(std::move(render.rgba), {rows, columns, py::ssize_t(4)});
  case CaptureKind::Statistics:
    break;
  }
  const noise::utils::MapStatistics& s = render.statistics;
  py::dict statistics;
  statistics["width"] = render.width;
  statistics["height"] = render.height;
  statistics["cells"] = s.cells;
  statistics["non_finite"] = s.nonFinite;
  statistics["minimum"] = s.minimum;
  statistics["maximum"] = s.maximum;
  statistics["mean"] = s.mean;
  statistics["standard_deviation"] = s.standardDeviation;
  statistics["histogram"] = StatisticsHistogram(s);
  return py::object(std::move(statistics));
}

py::object TypeOf(const ModuleInfo& info)
{
  // The casts give both branches one type, which the conditional operator needs.
  return info.type.empty() ? py::object(py::none()) : py::object(py::str(info.type));
}

// The keyword arguments of every render, after width and height.
#define TEXMILL_RENDER_KEYWORDS                                                                                     \
  py::kw_only(), "module"_a = py::none(), "surface"_a = "plane", "seamless"_a = py::none(), "tile"_a = py::none(), \
    "tiles"_a = py::none(), "overlap"_a = 0, "threads"_a = 0, "strict"_a = false, "evaluator"_a = py::none()

// A method that renders into memory: kind and mode fixed, the keywords
// above.
auto CaptureMethod(CaptureKind kind, RenderMode mode)
{
  // kind and mode are captured by value because the returned function is stored in the class and
  // outlives this call.
  return [kind, mode](const PythonProject& project, const py::object& width, const py::object& height,
                      const py::object& module, const py::object& surface, const py::object& seamless,
                      const py::object& tile, const py::object& tiles, const py::object& overlap,
                      const py::object& threads, bool strict, const py::object& evaluator) {
    // Filled by position, and most of these are plain py::object, so two swapped names would still
    // compile. This order has to match the struct's fields, and the lambda's parameters have to
    // match TEXMILL_RENDER_KEYWORDS.
    const RenderArguments arguments{module, surface, seamless, tile, tiles, overlap, threads, strict, evaluator};
    return Captured(project, width, height, arguments, kind, mode);
  };
}

} // namespace

} // namespace texmill

PYBIND11_MODULE(texmill, m)
{
  using namespace texmill;
  // wxBase alone: strings, files and the settings file's XML.
  if (!wxInitialize()) {
    // pybind11 turns an exception thrown here into an ImportError, so the import fails instead of
    // leaving a half-working module.
    throw std::runtime_error("texmill: the toolkit's base could not be initialised");
  }
  // Every failure is reported once, as an exception.
  wxLog::EnableLogging(false);

  m.doc() = "Texmill projects rendered into NumPy arrays, as texmill-render renders them.";
  m.attr("__version__") = TEXMILL_VERSION;

  // Python gets copies with read-only properties: a list taken from Project.modules does not
  // follow later calls of set.
  py::class_<ModuleInfo>(m, "Module", "A module item of a project.")
    .def_readonly("index", &ModuleInfo::index, "Place among the module items, from 0.")
    .def_readonly("label", &ModuleInfo::label, "The item's label.")
    .def_property_readonly("type", &TypeOf, "The module type, or None when the label names none.")
    .def_property_readonly(
      "parameters",
      [](const ModuleInfo& info) {
        py::dict parameters;
        for (const auto& parameter : info.parameters) {
          // If a key occurs twice, the later value replaces the earlier one in the dict.
          parameters[py::str(parameter.first)] = parameter.second;
        }
        return parameters;
      },
      "The parameter items: key to value, as written.")
    .def("__repr__", [](const ModuleInfo& info) {
      // The label goes through Python's repr, so quotes and special characters are escaped, as in
      // texmill.Module(index=0, label='Base', type=None).
      return "texmill.Module(index=" + std::to_string(info.index) + ", label=" +
             std::string(py::repr(py::str(info.label))) + ", type=" + std::string(py::repr(TypeOf(info))) + ")";
    });

  // No constructor is bound, so Python code gets a project only from load or from_xml, whose
  // unique_ptr the Python object takes over.
  py::class_<PythonProject, std::unique_ptr<PythonProject>>(m, "Project", "A Texmill project (settings file).")
    .def_static(
      "load", [](const py::object& path) { return PythonProject::Load(PathText(path)); }, "path"_a,
      "Reads a settings file as texmill-render reads it.")
    .def_static("from_xml", &PythonProject::FromXml, "text"_a, "Reads a settings file's text.")
    .def(
      "save", [](const PythonProject& project, const py::object& path) { project.Save(PathText(path)); }, "path"_a,
      "Writes the project to a settings file.")
    .def_property_readonly("modules", &PythonProject::Modules, "The module items, in order.")
    .def_property_readonly("name", &PythonProject::Name, "The project's name.")
    .def_property_readonly(
      "size", [](const PythonProject& project) { return py::make_tuple(project.Width(), project.Height()); },
      "The project's picture size (width, height).")
    .def(
      "set",
      [](PythonProject& project, const std::string& name, const py::handle& value) {
        // ValueText turns the Python value into text first: True is set as "true" and 0.5 as
        // "0.5".
        project.Set(name, ValueText(value));
      },
      "name"_a, "value"_a,
      "Sets MODULE.KEY (a module item's label or index) to value, read as texmill-render reads --set.")
    .def(
      "seed_offset", [](PythonProject& project, const py::object& offset) {
        project.SeedOffset(WholeText(offset, "the offset"));
      },
      "offset"_a, "Adds offset to every Seed, as texmill-render's --seed-offset.")
    .def("heights", CaptureMethod(CaptureKind::Heights, RenderMode::Raw), "width"_a, "height"_a,
         TEXMILL_RENDER_KEYWORDS, "The map's values: float32, shape (height, width).")
    .def("texture", CaptureMethod(CaptureKind::Picture, RenderMode::Texture), "width"_a, "height"_a,
         TEXMILL_RENDER_KEYWORDS, "The texture's RGBA pixels: uint8, shape (height, width, 4).")
    .def("normals", CaptureMethod(CaptureKind::Picture, RenderMode::Normals), "width"_a, "height"_a,
         TEXMILL_RENDER_KEYWORDS, "The normal map's RGBA pixels: uint8, shape (height, width, 4).")
    .def("grayscale", CaptureMethod(CaptureKind::Picture, RenderMode::Grayscale), "width"_a, "height"_a,
         TEXMILL_RENDER_KEYWORDS, "The grayscale picture's RGBA pixels: uint8, shape (height, width, 4).")
    .def("statistics", CaptureMethod(CaptureKind::Statistics, RenderMode::Raw), "width"_a, "height"_a,
         TEXMILL_RENDER_KEYWORDS,
         "Minimum, maximum, mean, standard deviation and the 16-bin histogram, as texmill-render --stats.")
    .def(
      "write",
      [](const PythonProject& project, const py::object& path, const py::object& width, const py::object& height,
         const py::object& module, const py::object& surface, const py::object& seamless, const py::object& tile,
         const py::object& tiles, const py::object& overlap, const py::object& threads, bool strict,
         const py::object& evaluator, const std::string& mode, const py::object& heightRange,
         const py::object& vrt) {
        const RenderArguments arguments{module, surface, seamless, tile, tiles, overlap, threads, strict, evaluator};
        std::vector<std::string> options = arguments.Arguments(width, height);
        // Here the mode is the caller's text and goes through the option parser, unlike the
        // in-memory methods, whose mode is fixed.
        options.push_back("--mode=" + mode);
        if (!heightRange.is_none()) {
          if (!py::isinstance<py::sequence>(heightRange) || py::len(heightRange) != 2) {
            throw py::type_error("height_range must be a pair of numbers (low, high)");
          }
          const py::sequence range = py::reinterpret_borrow<py::sequence>(heightRange);
          // Both ends may be ints or floats: (-1, 1.5) gives "--height-range=-1,1.5".
          options.push_back("--height-range=" + ValueText(range[0]) + "," + ValueText(range[1]));
        }
        if (!vrt.is_none()) {
          options.push_back("--vrt=" + PathText(vrt));
        }
        const CliOptions parsed = PythonProject::ParseOptions(options, PathText(path));
        // The status line is returned whole, so notes about defaulted values reach the caller in
        // it and not as a warning.
        return RenderReleased<std::string>(parsed, project, [&](CommandProject& snapshot, RenderRunner& runner) {
          return PythonProject::Write(parsed, snapshot, runner);
        });
      },
      "path"_a, "width"_a, "height"_a, TEXMILL_RENDER_KEYWORDS, "mode"_a = "texture", "height_range"_a = py::none(),
      "vrt"_a = py::none(),
      "Writes what texmill-render writes to path (its extension picks the output, mode='height' a height map); "
      "returns the status line.")
    .def("__repr__", [](const PythonProject& project) {
      return "<texmill.Project " + std::string(py::repr(py::str(project.Name()))) + " " +
             std::to_string(project.Width()) + "x" + std::to_string(project.Height()) + ", " +
             std::to_string(project.Modules().size()) + " modules>";
    });

  // Serves ProjectErrors that are thrown straight from calls such as Load, Set, Save and
  // ParseOptions, outside RenderReleased. An exception of another type leaves the translator
  // again, and pybind11 offers it to the next one.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) {
        std::rethrow_exception(thrown);
      }
    } catch (const ProjectError& error) {
      try {
        Raise(error);
      } catch (py::error_already_set& raised) {
        // A translator has to finish with Python's error indicator set. Raise moved the error into
        // a C++ exception, so it is put back here.
        raised.restore();
      }
    }
  });
}
