#include "project/values.h"

#include "project/module_types.h"

#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace texmill
{

namespace
{

// The value's bytes for the C conversions, NULs included so that an
// embedded one cannot pass as the end of the value.
std::string ToBytes(const wxString& value)
{
  const wxScopedCharBuffer bytes = value.utf8_str();
  return std::string(bytes.data(), bytes.length());
}

// The "C" locale, for conversions that must not depend on the user's.
locale_t CLocale()
{
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

// strtol base 10 with no check of what follows the digits, saturated to the
// 32-bit range (long is wider than int here).
int ConvertInt(const wxString& value)
{
  const std::string text = ToBytes(value);
  errno = 0;
  const long n = strtol_l(text.c_str(), nullptr, 10, CLocale());
  if (n > INT_MAX) {
    return INT_MAX;
  }
  if (n < INT_MIN) {
    return INT_MIN;
  }
  return static_cast<int>(n);
}

StatusLine Stopped(const wxString& message)
{
  return StatusLine{message, StatusLine::RenderStopped};
}

StatusLine OutOfBounds(const wxString& value)
{
  return Stopped(_("Bad module parameter. Value parsed from ") + Quoted(value) + _(" is out of bounds."));
}

template <class T>
ValueRead<T> Failed(T substitute, const StatusLine& line)
{
  ValueRead<T> read;
  read.value = std::move(substitute);
  read.lines.push_back(line);
  return read;
}

template <class T>
ValueRead<T> Succeeded(T value)
{
  ValueRead<T> read;
  read.value = std::move(value);
  read.ok = true;
  return read;
}

bool HasNaN(const std::vector<double>& values, std::size_t step)
{
  for (std::size_t i = 0; i < values.size(); i += step) {
    if (std::isnan(values[i])) {
      return true;
    }
  }
  return false;
}

// The values hold no NaN (checked before), so they sort.
bool HasRepeats(const std::vector<double>& values, std::size_t step)
{
  std::vector<double> sorted;
  sorted.reserve(values.size() / step + 1);
  for (std::size_t i = 0; i < values.size(); i += step) {
    sorted.push_back(values[i]);
  }
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

} // namespace

wxString NumberFormat::Real(double value) const
{
  // The shortest text that reads back as the same number, whatever the
  // locale.
  char buffer[64];
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
  wxString text = wxString::FromAscii(buffer, static_cast<size_t>(end.ptr - buffer));
  if (std::isfinite(value) && text.find_first_of(".e") == wxString::npos) {
    text += ".0";
  }
  if (m_comma) {
    text.Replace(".", ",");
  }
  return text;
}

wxString NumberFormat::Points(const std::vector<double>& values) const
{
  wxString text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) {
      text += m_comma ? ";" : ",";
    }
    text += Real(values[i]);
  }
  return text;
}

wxString NumberFormat::Default(const char* text) const
{
  wxString s = wxString::FromUTF8(text);
  if (m_comma) {
    s.Replace(".", ",");
  }
  return s;
}

wxString ValueOfLabel(const wxString& label)
{
  const int pos = label.Find('=');
  if (pos == wxNOT_FOUND) {
    return label;
  }
  return label.Mid(static_cast<size_t>(pos) + 1);
}

wxString KeyOfLabel(const wxString& label)
{
  return label.BeforeFirst('=');
}

wxString Quoted(const wxString& text)
{
  return "\"" + text + "\"";
}

StatusLine ImageSizeRefusedLine(const wxString& width, const wxString& height)
{
  return Stopped(wxString::Format(_("An image of %sx%s pixels cannot be made; width and height must lie "
                                    "between 1 and %d."),
                                  width, height, kMaxPictureSide));
}

bool ConvertNumber(const wxString& value, double& result)
{
  // Either separator, whatever the locale: a file or a habit from one
  // program must read the same in the other. No grouping: a second
  // separator of either kind leaves characters unread, and the value fails.
  std::string text = ToBytes(value);
  std::replace(text.begin(), text.end(), ',', '.');
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double d = strtod_l(begin, &end, CLocale());
  // The end is compared with the full length: an embedded NUL must not
  // pass as the end of the value.
  if (end == begin || end != begin + text.size() || errno == ERANGE) {
    return false;
  }
  result = d;
  return true;
}

ValueRead<double> ReadReal(const wxString& label)
{
  const wxString value = ValueOfLabel(label);
  double d = 0.0;
  if (!ConvertNumber(value, d)) {
    return Failed(0.0, Stopped(_("Bad module parameter. Failed to parse double value from ") + Quoted(value) + "."));
  }
  return Succeeded(d);
}

ValueRead<int> ReadBoundedInt(const wxString& label, int lower, int upper)
{
  const wxString value = ValueOfLabel(label);
  const int n = ConvertInt(value);
  if (n < lower || n > upper) {
    return Failed(1, OutOfBounds(value));
  }
  return Succeeded(n);
}

ValueRead<Quality> ReadQuality(const wxString& label)
{
  const wxString value = ValueOfLabel(label);
  if (value == _("QUALITY_FAST")) {
    return Succeeded(Quality::Fast);
  }
  if (value == _("QUALITY_STD")) {
    return Succeeded(Quality::Standard);
  }
  if (value == _("QUALITY_BEST")) {
    return Succeeded(Quality::Best);
  }
  return Failed(Quality::Fast, Stopped(_("Bad module parameter. Failed to parse quality from ") + Quoted(value) + "."));
}

ValueRead<bool> ReadBool(const wxString& label)
{
  const wxString value = ValueOfLabel(label);
  if (value == _("true") || value == _("True")) {
    return Succeeded(true);
  }
  if (value == _("false") || value == _("False")) {
    return Succeeded(false);
  }
  return Failed(false, Stopped(_("Bad module parameter. Failed to parse boolean value from ") + Quoted(value) + "."));
}

ValueRead<int> ReadSourceIndex(const wxString& label, const wxArrayString& moduleNames, int builtCount)
{
  const wxString value = ValueOfLabel(label);
  const StatusLine badIndex = Stopped(_("Bad module parameter. Failed to parse source module from ") + Quoted(value) + ".");
  if (value.empty()) {
    return Failed(0, badIndex);
  }
  // The index text keeps its space; with no space it is empty (index 0)
  // and the whole value is the name.
  wxString indexText;
  wxString name = value;
  const int space = value.Find(' ');
  if (space != wxNOT_FOUND) {
    indexText = value.Left(static_cast<size_t>(space) + 1);
    name = value.Mid(static_cast<size_t>(space) + 1);
  }
  const int index = ConvertInt(indexText);
  if (index < 0 || index >= builtCount || static_cast<size_t>(index) >= moduleNames.size()) {
    return Failed(0, badIndex);
  }
  if (moduleNames[static_cast<size_t>(index)] != name) {
    return Failed(0, Stopped(_("Bad source module setting. Could not locate correct source module for ") +
                             Quoted(value) + "."));
  }
  return Succeeded(index);
}

ValueRead<std::vector<double>> ReadControlPoints(const wxString& label, int minCount)
{
  const wxString value = ValueOfLabel(label);
  // A decimal comma cannot stand in a comma-separated list, so a value that
  // holds a ";" is cut at ";" instead: "-1,0;-1,0;1,0;1,0" as the
  // decimal-comma program writes it. Values without ";" are cut at ",".
  const wxUniChar separator = value.Find(';') != wxNOT_FOUND ? wxUniChar(';') : wxUniChar(',');
  ValueRead<std::vector<double>> read;
  read.ok = true;
  // Each piece is found from where the last one ended, so that a long list
  // is read in one pass.
  for (size_t start = 0;;) {
    const size_t cut = value.find(separator, start);
    const wxString piece = value.substr(start, cut == wxString::npos ? wxString::npos : cut - start);
    // Each piece is read whole: an "=" inside it is not a key separator.
    double d = 0.0;
    if (ConvertNumber(piece, d)) {
      if (read.ok) {
        read.value.push_back(d);
      }
    } else {
      read.lines.push_back(Stopped(_("Bad module parameter. Failed to parse double value from ") + Quoted(piece) + "."));
      read.ok = false;
    }
    if (cut == wxString::npos) {
      break;
    }
    start = cut + 1;
  }
  if (read.value.size() < static_cast<size_t>(minCount < 0 ? 0 : minCount)) {
    read.lines.push_back(
      Stopped(wxString::Format(_("Bad module parameter. The control point array requires %d values."), minCount)));
    read.ok = false;
  }
  return read;
}

ValueRead<std::optional<ProjectLabelValue>> ReadProjectLabelValue(const wxString& label)
{
  ValueRead<std::optional<ProjectLabelValue>> read;
  const int firstSpace = label.Find(' ');
  const int lastSpace = label.Find(' ', true);
  if (firstSpace == wxNOT_FOUND || lastSpace == wxNOT_FOUND) {
    return read;
  }
  // The built-in label is not translated, so neither is its first word.
  if (label.Left(static_cast<size_t>(firstSpace)) != "Project") {
    return read;
  }
  const size_t first = static_cast<size_t>(firstSpace);
  const size_t last = static_cast<size_t>(lastSpace);
  // The size is the last word alone: an "x" in the name does not count.
  const wxString size = label.Mid(last + 1);
  const int lastX = size.Find('x', true);
  if (lastX == wxNOT_FOUND) {
    return read;
  }
  const size_t x = static_cast<size_t>(lastX);
  const wxString name = first == last ? label.Mid(first + 1) : label.Mid(first + 1, last - first - 1);
  const wxString widthText = size.Left(x);
  const wxString heightText = size.Mid(x + 1);

  // A size out of bounds rejects the label instead of becoming 1 pixel.
  const int width = ConvertInt(widthText);
  if (width < 0) {
    read.lines.push_back(OutOfBounds(widthText));
    return read;
  }
  const int height = ConvertInt(heightText);
  if (height < 0) {
    read.lines.push_back(OutOfBounds(heightText));
    return read;
  }
  // A number beyond what the size holds is refused as written, not as the
  // largest number it would be read as (or, on the sphere, twice that).
  if (width == INT_MAX || height == INT_MAX) {
    read.lines.push_back(ImageSizeRefusedLine(widthText, heightText));
    return read;
  }
  ProjectLabelValue value;
  value.name = name;
  value.width = static_cast<unsigned>(width);
  value.height = static_cast<unsigned>(height);
  read.value = value;
  read.ok = true;
  return read;
}

PointsFault ControlPointsFault(bool curve, const std::vector<double>& values)
{
  const std::size_t step = curve ? 2 : 1;
  // A lone last value would silently shift nothing but hide a typo: refuse.
  if (values.size() % step != 0) {
    return PointsFault::OddCount;
  }
  const std::size_t points = values.size() / step;
  if (points < static_cast<std::size_t>(curve ? kFewestCurvePoints : kFewestTerracePoints)) {
    return PointsFault::TooFew;
  }
  if (points > static_cast<std::size_t>(kMostControlPoints)) {
    return PointsFault::TooMany;
  }
  if (HasNaN(values, step)) {
    return PointsFault::NotANumber;
  }
  return HasRepeats(values, step) ? PointsFault::Repeated : PointsFault::None;
}

std::optional<StatusLine> CurvePointsProblem(const std::vector<double>& values)
{
  switch (ControlPointsFault(true, values)) {
  case PointsFault::None:
    return std::nullopt;
  case PointsFault::OddCount:
    return Stopped(_("Bad module parameter. The control point array requires an even number of values."));
  case PointsFault::TooFew:
    return Stopped(wxString::Format(_("Bad module parameter. The curve requires at least %d control points (%d "
                                      "values)."),
                                    kFewestCurvePoints, 2 * kFewestCurvePoints));
  case PointsFault::TooMany:
    return Stopped(wxString::Format(_("Bad module parameter. The curve takes at most %d control points (%d values)."),
                                    kMostControlPoints, 2 * kMostControlPoints));
  case PointsFault::NotANumber:
    return Stopped(_("Bad module parameter. A control point input value is not a number."));
  case PointsFault::Repeated:
    break;
  }
  return Stopped(_("Bad module parameter. The control point input values must differ."));
}

std::optional<StatusLine> TerracePointsProblem(const std::vector<double>& values)
{
  switch (ControlPointsFault(false, values)) {
  case PointsFault::None:
    return std::nullopt;
  case PointsFault::OddCount: // every count pairs with itself
  case PointsFault::TooFew:
    return Stopped(wxString::Format(_("Bad module parameter. The terrace requires at least %d control points."),
                                    kFewestTerracePoints));
  case PointsFault::TooMany:
    return Stopped(
        wxString::Format(_("Bad module parameter. The terrace takes at most %d control points."), kMostControlPoints));
  case PointsFault::NotANumber:
    return Stopped(_("Bad module parameter. A control point value is not a number."));
  case PointsFault::Repeated:
    break;
  }
  return Stopped(_("Bad module parameter. The control point values must differ."));
}

wxString QualityText(Quality quality)
{
  switch (quality) {
  case Quality::Fast:
    return "QUALITY_FAST";
  case Quality::Standard:
    return "QUALITY_STD";
  case Quality::Best:
    return "QUALITY_BEST";
  }
  return "QUALITY_FAST";
}

wxString BoolText(bool value)
{
  return value ? "true" : "false";
}

wxString IntText(int value)
{
  return wxString::Format("%d", value);
}

bool SplitSourceLine(const wxString& line, std::size_t& index, wxString& name)
{
  wxString value;
  if (!line.StartsWith("SourceModule=", &value)) {
    return false;
  }
  const int space = value.Find(' ');
  if (space <= 0) {
    return false;
  }
  const wxString digits = value.Left(static_cast<std::size_t>(space));
  unsigned long n = 0;
  if (!digits.IsNumber() || digits.Find('-') != wxNOT_FOUND || digits.Find('+') != wxNOT_FOUND ||
      !digits.ToULong(&n)) {
    return false;
  }
  index = n;
  name = value.Mid(static_cast<std::size_t>(space) + 1);
  return true;
}

wxString KeyValueLabel(const wxString& key, const wxString& value)
{
  return key + "=" + value;
}

} // namespace texmill
