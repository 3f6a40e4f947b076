// values.h: one reading and one writing of each kind of value a project
// label holds ("key=value"), the rules control points keep, and the number
// format the program writes numbers in.
//
// The readers show nothing: each returns what it read, whether it
// succeeded, and the lines a reader shows (the last is the one a status bar
// keeps). render/value_readers.h shows them through a StatusSink.

#ifndef TEXMILL_PROJECT_VALUES_H
#define TEXMILL_PROJECT_VALUES_H

#include "project/status_sink.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace texmill
{

/// How the program writes numbers: with a decimal point, or with a decimal
/// comma (lists of control points then take ";" between values).
class NumberFormat
{
public:
  constexpr NumberFormat() = default;
  static constexpr NumberFormat Point() { return NumberFormat(false); }
  static constexpr NumberFormat Comma() { return NumberFormat(true); }
  /// For code that still passes the separator as a flag.
  static constexpr NumberFormat FromComma(bool decimalComma) { return NumberFormat(decimalComma); }

  constexpr bool IsComma() const { return m_comma; }

  /// The shortest text that reads back as the same number, with a decimal
  /// part ("2.0"), in this format.
  wxString Real(double value) const;
  /// Values joined by "," (by ";" with the decimal comma).
  wxString Points(const std::vector<double>& values) const;
  /// A built-in default text with every "." made "," for the comma.
  wxString Default(const char* text) const;

  constexpr bool operator==(NumberFormat o) const { return m_comma == o.m_comma; }
  constexpr bool operator!=(NumberFormat o) const { return m_comma != o.m_comma; }

private:
  constexpr explicit NumberFormat(bool comma) : m_comma(comma) {}
  bool m_comma = false;
};

/// The widest and tallest picture the noise-map layer makes.
constexpr int kMaxPictureSide = 32767;

/// Most control points a Curve or Terrace module takes.
constexpr int kMostControlPoints = 1024;

/// The three quality settings, as QUALITY_FAST, QUALITY_STD, QUALITY_BEST.
enum class Quality
{
  Fast,
  Standard,
  Best
};

/// What a reader read: the value (after a failure the reader's fixed
/// substitute), whether it succeeded, and the lines it shows in order.
template <class T>
struct ValueRead
{
  T value{};
  bool ok = false;
  std::vector<StatusLine> lines;

  /// The line that stays shown: the last one; an empty line when none.
  StatusLine Line() const { return lines.empty() ? StatusLine() : lines.back(); }
};

/// The text after the first "=", or the whole label when it has none.
wxString ValueOfLabel(const wxString& label);
/// The text before the first "=", or the whole label when it has none.
wxString KeyOfLabel(const wxString& label);

/// One real number, the whole text, with '.' or ',' as decimal separator
/// and no grouping; leading blanks, "inf", "nan" and hexadecimal forms are
/// numbers too. False, result untouched, when the text is not one number.
bool ConvertNumber(const wxString& text, double& result);
/// The text between double quotes, as error lines show a refused value.
wxString Quoted(const wxString& text);
/// The line of a picture size that cannot be made, the sides as given.
StatusLine ImageSizeRefusedLine(const wxString& width, const wxString& height);

/// Whole value one real number; 0.0 on failure.
ValueRead<double> ReadReal(const wxString& label);
/// Leading integer within [lower, upper]; 1 on failure.
ValueRead<int> ReadBoundedInt(const wxString& label, int lower, int upper);
/// QUALITY_FAST, QUALITY_STD, QUALITY_BEST; Fast on failure.
ValueRead<Quality> ReadQuality(const wxString& label);
/// "true"/"True", "false"/"False"; false on failure.
ValueRead<bool> ReadBool(const wxString& label);
/// "index name" naming one of the first builtCount of the modules named;
/// 0 on failure.
ValueRead<int> ReadSourceIndex(const wxString& label, const wxArrayString& moduleNames, int builtCount);
/// Comma-separated reals (semicolon-separated when the value holds a ";");
/// on failure the values read before the first failing piece.
ValueRead<std::vector<double>> ReadControlPoints(const wxString& label, int minCount);

/// Name and size of a project label "Project <name> <width>x<height>".
struct ProjectLabelValue
{
  wxString name;
  unsigned width = 0;
  unsigned height = 0;
};
/// The project label read; no value when it is no project label, with a
/// line when a side is out of bounds.
ValueRead<std::optional<ProjectLabelValue>> ReadProjectLabelValue(const wxString& label);

/// Fewest values a Terrace takes (the noise-map layer needs two).
constexpr int kFewestTerracePoints = 2;

/// The control-point rule a list breaks, so that each place words it in its
/// own voice (the render's status line, the panel's refusal).
enum class PointsFault
{
  None,
  OddCount,   ///< a Curve's values do not make pairs
  TooFew,     ///< fewer points than the module takes
  TooMany,    ///< more than kMostControlPoints points
  NotANumber, ///< an input value (every value of a Terrace) is NaN
  Repeated    ///< two input values are the same
};
/// The first rule a Curve's (curve) or a Terrace's values break, tested in
/// the order of the list above.
PointsFault ControlPointsFault(bool curve, const std::vector<double>& values);

/// The rules a Curve's points keep: an even count, at least
/// kFewestCurvePoints and at most kMostControlPoints points, input values
/// that are numbers and differ. Empty when kept, else the reader's line.
std::optional<StatusLine> CurvePointsProblem(const std::vector<double>& values);
/// A Terrace's: at least kFewestTerracePoints and at most
/// kMostControlPoints values that are numbers and differ.
std::optional<StatusLine> TerracePointsProblem(const std::vector<double>& values);

/// The value texts the writers put after "=".
wxString QualityText(Quality quality);
wxString BoolText(bool value);
wxString IntText(int value);

/// Index and module label of a source line written as the program writes
/// it ("SourceModule=2 Perlin"); false for any other form (an index with a
/// sign, no label), which renumbering leaves as it is.
bool SplitSourceLine(const wxString& line, std::size_t& index, wxString& name);

/// "KEY=VALUE".
wxString KeyValueLabel(const wxString& key, const wxString& value);

} // namespace texmill

#endif
