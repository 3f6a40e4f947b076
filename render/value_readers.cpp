#include "render/value_readers.h"

#include "noisemap/noiseutils.h"

#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

} // namespace

StatusLine ImageSizeRefusedLine(const wxString& width, const wxString& height)
{
  return Stopped(wxString::Format(_("An image of %sx%s pixels cannot be made; width and height must lie "
                                    "between 1 and %d."),
                                  width, height, noise::utils::RASTER_MAX_WIDTH));
}

wxString Quoted(const wxString& text)
{
  return "\"" + text + "\"";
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

ValueReaders::ValueReaders(StatusSink& status) : m_status(status) {}

wxString ValueReaders::ValueOf(const wxString& label)
{
  const int pos = label.Find('=');
  if (pos == wxNOT_FOUND) {
    return label;
  }
  return label.Mid(static_cast<size_t>(pos) + 1);
}

Reading<double> ValueReaders::ParseDouble(const wxString& label)
{
  const wxString value = ValueOf(label);
  double d = 0.0;
  if (!ConvertNumber(value, d)) {
    m_status.SetStatusLine(Stopped(_("Bad module parameter. Failed to parse double value from ") + Quoted(value) + "."));
    return {0.0, false};
  }
  return {d, true};
}

Reading<int> ValueReaders::ParseBoundedInt(const wxString& label, int lower, int upper)
{
  const wxString value = ValueOf(label);
  const int n = ConvertInt(value);
  if (n < lower || n > upper) {
    m_status.SetStatusLine(OutOfBounds(value));
    return {1, false};
  }
  return {n, true};
}

Reading<int> ValueReaders::ParseQuality(const wxString& label)
{
  const wxString value = ValueOf(label);
  if (value == _("QUALITY_FAST")) {
    return {0, true};
  }
  if (value == _("QUALITY_STD")) {
    return {1, true};
  }
  if (value == _("QUALITY_BEST")) {
    return {2, true};
  }
  m_status.SetStatusLine(Stopped(_("Bad module parameter. Failed to parse quality from ") + Quoted(value) + "."));
  return {0, false};
}

Reading<bool> ValueReaders::ParseBool(const wxString& label)
{
  const wxString value = ValueOf(label);
  if (value == _("true") || value == _("True")) {
    return {true, true};
  }
  if (value == _("false") || value == _("False")) {
    return {false, true};
  }
  m_status.SetStatusLine(Stopped(_("Bad module parameter. Failed to parse boolean value from ") + Quoted(value) + "."));
  return {false, false};
}

Reading<int> ValueReaders::ParseSourceModule(const wxString& label, const wxArrayString& moduleNames,
                                             int builtCount)
{
  const wxString value = ValueOf(label);
  const StatusLine badIndex = Stopped(_("Bad module parameter. Failed to parse source module from ") + Quoted(value) + ".");
  const Reading<int> failed{0, false};
  if (value.empty()) {
    m_status.SetStatusLine(badIndex);
    return failed;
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
    m_status.SetStatusLine(badIndex);
    return failed;
  }
  if (moduleNames[static_cast<size_t>(index)] != name) {
    m_status.SetStatusLine(
      Stopped(_("Bad source module setting. Could not locate correct source module for ") + Quoted(value) + "."));
    return failed;
  }
  return {index, true};
}

Reading<std::vector<double>> ValueReaders::ParseControlPoints(const wxString& label, int minCount)
{
  const wxString value = ValueOf(label);
  // A decimal comma cannot stand in a comma-separated list, so a value that
  // holds a ";" is cut at ";" instead: "-1,0;-1,0;1,0;1,0" as the
  // decimal-comma program writes it. Values without ";" are cut at ",".
  const wxUniChar separator = value.Find(';') != wxNOT_FOUND ? wxUniChar(';') : wxUniChar(',');
  Reading<std::vector<double>> read{{}, true};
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
      m_status.SetStatusLine(Stopped(_("Bad module parameter. Failed to parse double value from ") + Quoted(piece) + "."));
      read.ok = false;
    }
    if (cut == wxString::npos) {
      break;
    }
    start = cut + 1;
  }
  if (read.value.size() < static_cast<size_t>(minCount < 0 ? 0 : minCount)) {
    m_status.SetStatusLine(
      Stopped(wxString::Format(_("Bad module parameter. The control point array requires %d values."), minCount)));
    read.ok = false;
  }
  return read;
}

std::optional<ProjectLabel> ValueReaders::ParseProjectLabel(const wxString& label)
{
  const int firstSpace = label.Find(' ');
  const int lastSpace = label.Find(' ', true);
  if (firstSpace == wxNOT_FOUND || lastSpace == wxNOT_FOUND) {
    return std::nullopt;
  }
  // The built-in label is not translated, so neither is its first word.
  if (label.Left(static_cast<size_t>(firstSpace)) != "Project") {
    return std::nullopt;
  }
  const size_t first = static_cast<size_t>(firstSpace);
  const size_t last = static_cast<size_t>(lastSpace);
  // The size is the last word alone: an "x" in the name does not count.
  const wxString size = label.Mid(last + 1);
  const int lastX = size.Find('x', true);
  if (lastX == wxNOT_FOUND) {
    return std::nullopt;
  }
  const size_t x = static_cast<size_t>(lastX);
  const wxString name =
      first == last ? label.Mid(first + 1) : label.Mid(first + 1, last - first - 1);
  const wxString widthText = size.Left(x);
  const wxString heightText = size.Mid(x + 1);

  // A size out of bounds rejects the label instead of becoming 1 pixel.
  const int width = ConvertInt(widthText);
  if (width < 0) {
    m_status.SetStatusLine(OutOfBounds(widthText));
    return std::nullopt;
  }
  const int height = ConvertInt(heightText);
  if (height < 0) {
    m_status.SetStatusLine(OutOfBounds(heightText));
    return std::nullopt;
  }
  // A number beyond what the size holds is refused as written, not as the
  // largest number it would be read as (or, on the sphere, twice that).
  if (width == INT_MAX || height == INT_MAX) {
    m_status.SetStatusLine(ImageSizeRefusedLine(widthText, heightText));
    return std::nullopt;
  }
  ProjectLabel read;
  read.name = name;
  read.width = static_cast<unsigned>(width);
  read.height = static_cast<unsigned>(height);
  return read;
}

} // namespace texmill
