// value_readers.h: reading parameter labels ("key=value") as numbers,
// keywords, source references and control points, and the project label.
//
// Each reader returns what it read together with whether it succeeded. One
// that cannot accept its value shows one error line and returns a fixed
// substitute; the caller decides what the failure means. A real number may
// be written with either '.' or ',' as its decimal separator, whatever the
// locale.

#ifndef TEXMILL_RENDER_VALUE_READERS_H
#define TEXMILL_RENDER_VALUE_READERS_H

#include "project/project_tree.h"
#include "project/status_sink.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <optional>
#include <vector>

namespace texmill
{

/// Name and image size taken from a project label such as
/// "Project Default 512x512".
struct ProjectLabel
{
  wxString name;
  unsigned width = 0;
  unsigned height = 0;
};

/// What a reader read: the value, or after a failure (its line shown) the
/// reader's substitute, which callers that carry on use as it is.
template <class T>
struct Reading
{
  T value{};
  bool ok = false;
};

/// One real number, the whole text, with '.' or ',' as decimal separator
/// and no grouping; leading blanks, "inf", "nan" and hexadecimal forms are
/// numbers too. False, result untouched, when the text is not one number.
bool ConvertNumber(const wxString& text, double& result);

/// The line of a picture size that cannot be made, the sides as given:
/// "Error: An image of 40000x16 pixels cannot be made; ...".
StatusLine ImageSizeRefusedLine(const wxString& width, const wxString& height);

/// The text between double quotes, as error lines show a refused value.
wxString Quoted(const wxString& text);

class ValueReaders
{
public:
  explicit ValueReaders(StatusSink& status);

  /// The text after the first "=", or the whole label when it has none.
  static wxString ValueOf(const wxString& label);

  /// Whole value one real number; 0.0 on failure.
  Reading<double> ParseDouble(const wxString& label);
  /// Leading integer within [lower, upper]; 1 on failure.
  Reading<int> ParseBoundedInt(const wxString& label, int lower, int upper);
  /// QUALITY_FAST, QUALITY_STD, QUALITY_BEST as 0, 1, 2; 0 on failure.
  Reading<int> ParseQuality(const wxString& label);
  /// "true"/"True", "false"/"False"; false on failure.
  Reading<bool> ParseBool(const wxString& label);
  /// "index name" naming one of the first builtCount modules; 0 on failure.
  Reading<int> ParseSourceModule(const wxString& label, const wxArrayString& moduleNames, int builtCount);
  /// Comma-separated reals (semicolon-separated when the value holds a
  /// ";", so that each may have a decimal comma); on failure the values
  /// read before the first failing piece.
  Reading<std::vector<double>> ParseControlPoints(const wxString& label, int minCount);
  /// "Project <name> <width>x<height>"; nothing otherwise, also when the
  /// width or height is out of bounds (negative), which shows its line.
  std::optional<ProjectLabel> ParseProjectLabel(const wxString& label);

  /// Where the readers' lines go, for readers built on these (the rgba
  /// colour reader) and for checks made by callers (limits of the noise
  /// library that no reader knows).
  StatusSink& GetStatus() { return m_status; }

private:
  StatusSink& m_status;
};

} // namespace texmill

#endif
