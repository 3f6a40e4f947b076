// value_readers.h: reading parameter labels ("key=value") as numbers,
// keywords, source references and control points, and the project label.
//
// A reader that cannot accept its value shows one error line, marks the
// pass as failed and returns a fixed substitute; the caller decides what the
// failure means. A real number may be written with either '.' or ',' as its
// decimal separator, whatever the locale.

#ifndef TEXMILL_RENDER_VALUE_READERS_H
#define TEXMILL_RENDER_VALUE_READERS_H

#include "project/project_tree.h"

#include <wx/arrstr.h>
#include <wx/string.h>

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

/// One real number, the whole text, with '.' or ',' as decimal separator
/// and no grouping; leading blanks, "inf", "nan" and hexadecimal forms are
/// numbers too. False, result untouched, when the text is not one number.
bool ConvertNumber(const wxString& text, double& result);

/// The text between double quotes, as error lines show a refused value.
wxString Quoted(const wxString& text);

class ValueReaders
{
public:
  explicit ValueReaders(StatusSink& status);

  /// The text after the first "=", or the whole label when it has none.
  static wxString ValueOf(const wxString& label);

  /// Whole value one real number; 0.0 on failure.
  double ParseDouble(const wxString& label);
  /// Leading integer within [lower, upper]; 1 on failure.
  int ParseBoundedInt(const wxString& label, int lower, int upper);
  /// QUALITY_FAST, QUALITY_STD, QUALITY_BEST as 0, 1, 2; 0 on failure.
  int ParseQuality(const wxString& label);
  /// "true"/"True", "false"/"False"; false on failure.
  bool ParseBool(const wxString& label);
  /// "index name" naming one of the first builtCount modules; 0 on failure.
  int ParseSourceModule(const wxString& label, const wxArrayString& moduleNames, int builtCount);
  /// Comma-separated reals (semicolon-separated when the value holds a
  /// ";", so that each may have a decimal comma); the values read before
  /// the first failure.
  std::vector<double> ParseControlPoints(const wxString& label, int minCount);
  /// "Project <name> <width>x<height>"; false (nothing stored) otherwise,
  /// also when the width or height is out of bounds (negative).
  bool ParseProjectLabel(const wxString& label, ProjectLabel& out);

  /// Whether a reader has failed since the last ClearFailure.
  bool HasFailed() const { return m_failed; }
  void ClearFailure() { m_failed = false; }
  /// Marks the pass as failed, for readers built on top of these (the rgba
  /// colour reader) that report their own line.
  void MarkFailed()
  {
    m_failed = true;
    ++m_failureCount;
  }
  StatusSink& GetStatus() { return m_status; }

  /// Shows a line and marks the pass as failed, for checks made by callers
  /// (limits of the noise library that no reader knows).
  void ReportFailure(const wxString& line) { Fail(line); }
  /// Failures so far, never reset: comparing two readings tells whether one
  /// particular call failed, whatever failed before it.
  unsigned GetFailureCount() const { return m_failureCount; }

private:
  void Fail(const wxString& line);

  StatusSink& m_status;
  bool m_failed;
  unsigned m_failureCount = 0;
};

} // namespace texmill

#endif
