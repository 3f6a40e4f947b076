#include "render/value_readers.h"

#include <wx/intl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace texmill
{

namespace
{

// The text as the C library sees it in the current locale, so that strtod
// and strtol read what the user typed. Characters the locale cannot encode
// become '?', which no number conversion accepts: "12é" still reads 12 as
// an integer and fails as a real.
std::string ToLibc(const wxString& value)
{
  if (value.empty()) {
    return std::string();
  }
  const wxScopedCharBuffer whole = value.mb_str(wxConvLibc);
  if (whole.data() != nullptr && whole.length() > 0) {
    return std::string(whole.data(), whole.length());
  }
  std::string out;
  for (wxString::const_iterator it = value.begin(); it != value.end(); ++it) {
    const wxString one(*it);
    const wxScopedCharBuffer part = one.mb_str(wxConvLibc);
    if (part.data() != nullptr && part.length() > 0) {
      out.append(part.data(), part.length());
    } else {
      out += '?';
    }
  }
  return out;
}

bool ConvertDouble(const wxString& value, double& result)
{
  const std::string text = ToLibc(value);
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double d = std::strtod(begin, &end);
  // The end is compared with the full length: an embedded NUL must not
  // pass as the end of the value.
  if (end == begin || end != begin + text.size() || errno == ERANGE) {
    return false;
  }
  result = d;
  return true;
}

// strtol base 10 with no check of what follows the digits, saturated to the
// 32-bit range (long is wider than int here).
int ConvertInt(const wxString& value)
{
  const std::string text = ToLibc(value);
  errno = 0;
  const long n = std::strtol(text.c_str(), nullptr, 10);
  if (n > INT_MAX) {
    return INT_MAX;
  }
  if (n < INT_MIN) {
    return INT_MIN;
  }
  return static_cast<int>(n);
}

wxString Quoted(const wxString& value) { return "\"" + value + "\""; }

} // namespace

ValueReaders::ValueReaders(StatusSink& status) : m_status(status), m_failed(false) {}

wxString ValueReaders::ValueOf(const wxString& label)
{
  const int pos = label.Find('=');
  if (pos == wxNOT_FOUND) {
    return label;
  }
  return label.Mid(static_cast<size_t>(pos) + 1);
}

void ValueReaders::Fail(const wxString& line)
{
  m_status.SetStatusText(line);
  m_failed = true;
  ++m_failureCount;
}

double ValueReaders::ParseDouble(const wxString& label)
{
  const wxString value = ValueOf(label);
  double d = 0.0;
  if (!ConvertDouble(value, d)) {
    Fail(_("Error: Bad module parameter. Failed to parse double value from ") + Quoted(value) +
         _(". Module removed."));
    return 0.0;
  }
  return d;
}

int ValueReaders::ParseBoundedInt(const wxString& label, int lower, int upper)
{
  const wxString value = ValueOf(label);
  const int n = ConvertInt(value);
  if (n < lower || n > upper) {
    Fail(_("Error: Bad module parameter. Value parsed from ") + Quoted(value) +
         _(" is out of bounds. Module removed."));
    return 1;
  }
  return n;
}

int ValueReaders::ParseQuality(const wxString& label)
{
  const wxString value = ValueOf(label);
  if (value == _("QUALITY_FAST")) {
    return 0;
  }
  if (value == _("QUALITY_STD")) {
    return 1;
  }
  if (value == _("QUALITY_BEST")) {
    return 2;
  }
  Fail(_("Error: Bad module parameter. Failed to parse quality from ") + Quoted(value) +
       _(". Module removed."));
  return 0;
}

bool ValueReaders::ParseBool(const wxString& label)
{
  const wxString value = ValueOf(label);
  if (value == _("true") || value == _("True")) {
    return true;
  }
  if (value == _("false") || value == _("False")) {
    return false;
  }
  Fail(_("Error: Bad module parameter. Failed to parse boolean value from ") + Quoted(value) +
       _(". Module removed."));
  return false;
}

int ValueReaders::ParseSourceModule(const wxString& label, const wxArrayString& moduleNames,
                                    int builtCount)
{
  const wxString value = ValueOf(label);
  const wxString badIndex = _("Error: Bad module parameter. Failed to parse source module from ") +
                            Quoted(value) + _(". Module removed.");
  if (value.empty()) {
    Fail(badIndex);
    return 0;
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
    Fail(badIndex);
    return 0;
  }
  if (moduleNames[static_cast<size_t>(index)] != name) {
    Fail(_("Error: Bad source module setting. Could not locate correct source module for ") +
         Quoted(value) + _(". Module removed."));
    return 0;
  }
  return index;
}

std::vector<double> ValueReaders::ParseControlPoints(const wxString& label, int minCount)
{
  wxString rest = ValueOf(label);
  // A decimal comma cannot stand in a comma-separated list, so a value that
  // holds a ";" is cut at ";" instead: "-1,0;-1,0;1,0;1,0" under a decimal
  // comma locale. Values without ";" are cut at "," as always.
  const wxUniChar separator = rest.Find(';') != wxNOT_FOUND ? wxUniChar(';') : wxUniChar(',');
  std::vector<double> values;
  bool pieceFailed = false;
  for (;;) {
    const int cut = rest.Find(separator);
    const wxString piece = cut == wxNOT_FOUND ? rest : rest.Left(static_cast<size_t>(cut));
    // Each piece is read whole: an "=" inside it is not a key separator.
    double d = 0.0;
    if (ConvertDouble(piece, d)) {
      if (!pieceFailed) {
        values.push_back(d);
      }
    } else {
      Fail(_("Error: Bad module parameter. Failed to parse double value from ") + Quoted(piece) +
           _(". Module removed."));
      pieceFailed = true;
    }
    if (cut == wxNOT_FOUND) {
      break;
    }
    rest = rest.Mid(static_cast<size_t>(cut) + 1);
  }
  if (values.size() < static_cast<size_t>(minCount < 0 ? 0 : minCount)) {
    Fail(wxString::Format(
        _("Error: Bad module parameter. The control point array requires %d values. Module removed."),
        minCount));
  }
  return values;
}

bool ValueReaders::ParseProjectLabel(const wxString& label, ProjectLabel& out)
{
  const int firstSpace = label.Find(' ');
  const int lastSpace = label.Find(' ', true);
  const int lastX = label.Find('x', true);
  if (firstSpace == wxNOT_FOUND || lastSpace == wxNOT_FOUND || lastX == wxNOT_FOUND) {
    return false;
  }
  // The built-in label is not translated, so neither is its first word.
  if (label.Left(static_cast<size_t>(firstSpace)) != "Project") {
    return false;
  }
  const size_t first = static_cast<size_t>(firstSpace);
  const size_t last = static_cast<size_t>(lastSpace);
  const size_t x = static_cast<size_t>(lastX);
  const wxString name =
      first == last ? label.Mid(first + 1) : label.Mid(first + 1, last - first - 1);
  const wxString widthText = x > last ? label.Mid(last + 1, x - last - 1) : label.Mid(last + 1);
  const wxString heightText = label.Mid(x + 1);

  // A size out of bounds rejects the label instead of becoming 1 pixel.
  const wxString boundsPrefix = _("Error: Bad module parameter. Value parsed from ");
  const wxString boundsSuffix = _(" is out of bounds. Module removed.");
  const int width = ConvertInt(widthText);
  if (width < 0) {
    Fail(boundsPrefix + Quoted(widthText) + boundsSuffix);
    return false;
  }
  const int height = ConvertInt(heightText);
  if (height < 0) {
    Fail(boundsPrefix + Quoted(heightText) + boundsSuffix);
    return false;
  }
  out.name = name;
  out.width = static_cast<unsigned>(width);
  out.height = static_cast<unsigned>(height);
  return true;
}

} // namespace texmill
