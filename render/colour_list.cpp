#include "render/colour_list.h"

#include "project/default_project.h"

#include <wx/arrstr.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace texmill
{

namespace
{

// One channel: an integer of digits alone, blanks around it allowed, no
// more than 255.
bool ReadChannel(const wxString& piece, long& value)
{
  wxString digits = piece;
  digits.Trim(true).Trim(false);
  if (digits.empty()) {
    return false;
  }
  long n = 0;
  for (const wxUniChar c : digits) {
    if (c < '0' || c > '9') {
      return false;
    }
    n = n * 10 + (static_cast<long>(c.GetValue()) - '0');
    if (n > 255) {
      return false;
    }
  }
  value = n;
  return true;
}

wxString ColourRefusedLine(const wxString& text)
{
  return _("Error: Failed to parse color from ") + Quoted(text) + _(". Color ignored.");
}

wxString PositionRefusedLine(const wxString& text)
{
  return _("Error: Failed to parse color position from ") + Quoted(text) + _(". Color ignored.");
}

// Positions taken by the commands; NaN fails both comparisons and is refused.
bool IsCommandPosition(double position)
{
  return position >= -1.0 && position <= 1.0;
}

} // namespace

noise::utils::Color RgbaValues::ToColor() const
{
  return noise::utils::Color(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                             static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(alpha));
}

namespace
{

// The position of a colour entry; 0 with the colour list's own line when
// it is no number (the module readers' line would call it a module
// parameter).
double ReadEntryPosition(const wxString& entry, ValueReaders& readers)
{
  double position = 0.0;
  const wxString text = EntryPositionText(entry);
  if (!ConvertNumber(text, position)) {
    readers.GetStatus().SetStatusText(_("Error: Bad render color. Failed to parse double value from ") + Quoted(text) +
                                      _(". Value ignored."));
    return 0.0;
  }
  return position;
}

} // namespace

RgbaValues ReadRgbaColour(const wxString& text, ValueReaders& readers, const wxString& lineStart)
{
  wxString inner;
  if (text.StartsWith("rgba(", &inner) && inner.EndsWith(")", &inner)) {
    const wxArrayString pieces = wxSplit(inner, ',', '\0');
    RgbaValues values;
    if (pieces.size() == 4 && ReadChannel(pieces[0], values.red) && ReadChannel(pieces[1], values.green) &&
        ReadChannel(pieces[2], values.blue) && ReadChannel(pieces[3], values.alpha)) {
      return values;
    }
  }
  readers.GetStatus().SetStatusText((lineStart.empty() ? _("Error: Bad render color. ") : lineStart) +
                                    _("Failed to parse color values from ") + Quoted(text) + _(". Color ignored."));
  return RgbaValues();
}

wxString EntryPositionText(const wxString& entry)
{
  return entry.BeforeFirst('=');
}

wxString EntryColourText(const wxString& entry)
{
  return entry.AfterFirst('=');
}

wxString FormatColourEntry(const wxString& positionText, long red, long green, long blue, long alpha)
{
  const wxString comma = _(",");
  return positionText + _("=rgba(") + wxString::Format("%i", static_cast<int>(red)) + comma +
         wxString::Format("%i", static_cast<int>(green)) + comma + wxString::Format("%i", static_cast<int>(blue)) +
         comma + wxString::Format("%i", static_cast<int>(alpha)) + _(")");
}

wxString DefaultEntryText(bool decimalComma)
{
  return DefaultText(wxGetTranslation("0.0=rgba(128,128,128,255)").utf8_str(), decimalComma);
}

wxString DefaultFirstEntry(bool decimalComma)
{
  return DefaultText(wxGetTranslation("-1.0=rgba(255,255,255,255)").utf8_str(), decimalComma);
}

wxString DefaultLastEntry(bool decimalComma)
{
  return DefaultText(wxGetTranslation("1.0=rgba(0,0,0,255)").utf8_str(), decimalComma);
}

void ResetColourList(ColourListView& list, bool decimalComma)
{
  list.Clear();
  list.Append(DefaultFirstEntry(decimalComma));
  list.Append(DefaultLastEntry(decimalComma));
}

AddPointResult AddColourPoint(ColourListView& list, const wxString& entryText, ValueReaders& readers)
{
  StatusSink& status = readers.GetStatus();
  AddPointResult refused;
  refused.resetEntry = true;

  if (entryText.Find('=') == wxNOT_FOUND) {
    status.SetStatusText(ColourRefusedLine(entryText));
    return refused;
  }
  const wxString positionText = EntryPositionText(entryText);
  double position = 0.0;
  if (!ConvertNumber(positionText, position)) {
    status.SetStatusText(PositionRefusedLine(entryText));
    return refused;
  }
  const RgbaValues colour = ReadRgbaColour(EntryColourText(entryText), readers);
  if (!colour.IsValid() || !IsCommandPosition(position)) {
    status.SetStatusText(ColourRefusedLine(entryText));
    return refused;
  }

  const wxString entry = FormatColourEntry(positionText, colour.red, colour.green, colour.blue, colour.alpha);
  // After any entries of equal position, so the list stays sorted and the
  // first of equal positions keeps winning in the render.
  unsigned insertAt = list.GetCount();
  for (unsigned i = 0; i < list.GetCount(); ++i) {
    if (ReadEntryPosition(list.GetString(i), readers) > position) {
      insertAt = i;
      break;
    }
  }
  list.Insert(entry, insertAt);

  AddPointResult added;
  added.changed = true;
  return added;
}

bool RemoveColourPoint(ColourListView& list)
{
  const int selection = list.GetSelection();
  if (selection >= 0) {
    list.Delete(static_cast<unsigned>(selection));
  }
  // Down to two entries the render has nothing new to show.
  return list.GetCount() > 2;
}

bool EditColourPoint(ColourListView& list, ColourChooser& chooser, ValueReaders& readers)
{
  const int selection = list.GetSelection();
  if (selection < 0) {
    return false;
  }
  StatusSink& status = readers.GetStatus();
  const wxString entry = list.GetString(static_cast<unsigned>(selection));
  const wxString positionText = EntryPositionText(entry);
  double position = 0.0;
  if (!ConvertNumber(positionText, position)) {
    status.SetStatusText(PositionRefusedLine(entry));
    return false;
  }
  const RgbaValues colour = ReadRgbaColour(EntryColourText(entry), readers);
  if (!colour.IsValid() || !IsCommandPosition(position)) {
    status.SetStatusText(ColourRefusedLine(entry));
    return false;
  }

  unsigned char red = static_cast<unsigned char>(colour.red);
  unsigned char green = static_cast<unsigned char>(colour.green);
  unsigned char blue = static_cast<unsigned char>(colour.blue);
  if (!chooser.ChooseColour(red, green, blue)) {
    return false;
  }
  list.SetString(static_cast<unsigned>(selection),
                 FormatColourEntry(positionText, red, green, blue, colour.alpha));
  return true;
}

std::vector<ColourPoint> ReadGradientPoints(const ColourListView& list, ValueReaders& readers)
{
  // Every position taken so far, not only the last one: a list loaded from
  // a file may repeat a position further down, and the gradient refuses
  // duplicates by throwing. The first entry of a position wins.
  std::set<double> taken;
  std::vector<ColourPoint> points;
  for (unsigned i = 0; i < list.GetCount(); ++i) {
    const wxString entry = list.GetString(i);
    const double position = ReadEntryPosition(entry, readers);
    // "inf" and "nan" read as numbers but cannot be interpolated.
    if (!std::isfinite(position)) {
      continue;
    }
    if (taken.count(position) != 0) {
      continue;
    }
    // A refused colour has already shown its line; leaving it out is better
    // than painting it white.
    const RgbaValues colour = ReadRgbaColour(EntryColourText(entry), readers);
    if (!colour.IsValid()) {
      continue;
    }
    taken.insert(position);
    ColourPoint point;
    point.entry = i;
    point.position = position;
    point.colour = colour.ToColor();
    points.push_back(point);
  }
  // In increasing order each point goes to the end of the gradient.
  std::sort(points.begin(), points.end(),
            [](const ColourPoint& a, const ColourPoint& b) { return a.position < b.position; });
  return points;
}

GradientFill FillGradient(ColourListView& list, noise::utils::TextureRenderer& renderer, ValueReaders& readers,
                          bool decimalComma, wxString& notes)
{
  GradientFill fill;
  if (list.GetCount() < 2) {
    ResetColourList(list, decimalComma);
    notes += _(" Please set at least 2 render colors. Render colors reset to default.");
    fill.reset = true;
  }

  renderer.ClearColorPoints();
  const std::vector<ColourPoint> points = ReadGradientPoints(list, readers);
  for (const ColourPoint& point : points) {
    renderer.AddColorPoint(point.position, point.colour);
  }
  fill.points = static_cast<int>(points.size());
  return fill;
}

} // namespace texmill
