/*
 * Reads the render colour list as a gradient and turns a bar's actions back into edits of the
 * list's text entries. Nothing is kept between calls: each query parses the entries again, so
 * marker indices and entry numbers hold only until the list next changes. Reads for drawing drop
 * their status messages, while adding a point reports through the caller's readers. GradientScale
 * ties pixel columns to positions, both for painting the strip and for finding the marker at a
 * column.
 */
#include "render/gradient_editing.h"

#include "project/edits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace texmill
{

namespace
{

// Drawing reads the list many times a second; a bad entry's line belongs
// to the render, not to every repaint.
class QuietStatus : public StatusSink
{
public:
  void SetStatusText(const wxString&) override {}
  wxString GetStatusText() const override { return wxString(); }
};

// Adding, moving and formatting share this rounding, so the place that is sampled or compared is
// the one whose text gets written. Halves go away from zero: 0.125 becomes 0.13.
double RoundedPosition(double position)
{
  return std::round(position * 100.0) / 100.0;
}

// The entry's position and colour, when both read.
bool ReadMarker(const wxString& entry, GradientMarker& marker)
{
  double position = 0.0;
  // A NaN would compare false with every position and could not be turned into a pixel column.
  if (!ConvertNumber(EntryPositionText(entry), position) || !std::isfinite(position)) {
    return false;
  }
  QuietStatus quiet;
  ValueReaders readers(quiet);
  const RgbaValues colour = ReadRgbaColour(EntryColourText(entry), readers);
  if (!colour.IsValid()) {
    return false;
  }
  // Filled only once both parts have read, so a failed read leaves the caller's marker as it was.
  marker.position = position;
  marker.colour = colour;
  return true;
}

} // namespace

std::vector<GradientMarker> ReadGradientMarkers(const ColourListView& list)
{
  std::vector<GradientMarker> markers;
  for (unsigned i = 0; i < list.GetCount(); ++i) {
    GradientMarker marker;
    // Skipped entries make a marker's index differ from its place in the list: when entry 1 does
    // not read, entry 2 is marker 1.
    marker.entry = i;
    if (ReadMarker(list.GetString(i), marker)) {
      markers.push_back(marker);
    }
  }
  return markers;
}

void BuildGradient(const ColourListView& list, noise::utils::GradientColor& gradient)
{
  QuietStatus quiet;
  ValueReaders readers(quiet);
  gradient.ClearPoints();
  for (const ColourPoint& point : ReadGradientPoints(list, readers)) {
    gradient.AddPoint(point.position, point.colour);
  }
}

noise::utils::Color GradientColourAt(const noise::utils::GradientColor& gradient, double position)
{
  // Answered before GetColor is asked, so that the strip and a first added point have a colour
  // even with an empty list.
  if (gradient.GetPointCount() == 0) {
    return noise::utils::Color(128, 128, 128, 255);
  }
  return gradient.GetColor(position);
}

// A last column of at least first + 1 keeps the divisor in PositionAt above zero.
GradientScale::GradientScale(int first, int last) : m_first(first), m_last(std::max(last, first + 1)) {}

double GradientScale::PositionAt(int x) const
{
  // With columns 10 to 210, column 60 gives -1 + 2 * 50 / 200 = -0.5.
  const double position = -1.0 + 2.0 * (x - m_first) / (m_last - m_first);
  return std::clamp(position, -1.0, 1.0);
}

int GradientScale::ColumnOf(double position) const
{
  // Clamping before the conversion also keeps a far position from overflowing the int. With
  // columns 10 to 210, 0.25 gives 1.25 / 2 * 200 = 125, so column 135.
  const double held = std::clamp(position, -1.0, 1.0);
  return m_first + static_cast<int>(std::lround((held + 1.0) / 2.0 * (m_last - m_first)));
}

int MarkerAt(const std::vector<GradientMarker>& markers, const GradientScale& scale, int x, int selectedEntry)
{
  int found = -1;
  // One past the reach, so a marker exactly kMarkerReach away still counts as nearer.
  int foundDistance = kMarkerReach + 1;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const int distance = std::abs(scale.ColumnOf(markers[i].position) - x);
    const bool nearer = distance < foundDistance;
    // Markers on both sides of x can tie too: columns 98 and 102 are both 2 away from 100. Without
    // a selected entry among them, the earlier marker stays.
    const bool selectedAtTie = distance == foundDistance && static_cast<int>(markers[i].entry) == selectedEntry;
    if (distance <= kMarkerReach && (nearer || selectedAtTie)) {
      found = static_cast<int>(i);
      foundDistance = distance;
    }
  }
  return found;
}

wxString GradientPositionText(double position, bool decimalComma)
{
  double rounded = RoundedPosition(position);
  // Negative zero compares equal to 0.0, so this swaps its sign; -0.004 rounds to it.
  if (rounded == 0.0) {
    rounded = 0.0; // no "-0.0"
  }
  // The shortest text that reads back as the rounded number, whatever the
  // locale.
  char buffer[64];
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, rounded);
  wxString text = wxString::FromAscii(buffer, static_cast<size_t>(end.ptr - buffer));
  // A whole number comes out of to_chars without a point. This test looks for a point, so it must
  // run before the decimal comma replaces it.
  if (text.find('.') == wxString::npos) {
    text += ".0";
  }
  if (decimalComma) {
    text.Replace(".", ",");
  }
  return text;
}

int AddGradientPoint(ColourListView& list, double position, bool decimalComma, ValueReaders& readers)
{
  noise::utils::GradientColor gradient;
  BuildGradient(list, gradient);
  const noise::utils::Color colour = GradientColourAt(gradient, RoundedPosition(position));
  // The new entry's index is found by comparing the list with this copy, which must therefore be
  // taken before the add.
  const std::vector<wxString> before = ColourEntries(list);
  // The same command as "Add Point", with the entry the bar makes.
  const AddPointResult result =
    AddColourPoint(list, FormatColourEntry(GradientPositionText(position, decimalComma), colour.red, colour.green,
                                           colour.blue, colour.alpha),
                   readers);
  if (!result.changed) {
    return -1;
  }
  return static_cast<int>(FirstColourChange(before, list));
}

unsigned MoveGradientPoint(ColourListView& list, unsigned entry, double position, bool decimalComma)
{
  GradientMarker moved;
  if (entry >= list.GetCount() || !ReadMarker(list.GetString(entry), moved)) {
    return entry;
  }
  const double target = RoundedPosition(position);
  if (target == moved.position) {
    return entry;
  }
  // Another entry at the same place would hide this one (or be hidden).
  for (const GradientMarker& other : ReadGradientMarkers(list)) {
    if (other.entry != entry && other.position == target) {
      return entry;
    }
  }
  const wxString text = FormatColourEntry(GradientPositionText(target, decimalComma), moved.colour.red,
                                          moved.colour.green, moved.colour.blue, moved.colour.alpha);
  // Deleting first means the search runs over the shortened list, so its index needs no
  // correction. Moving entry 0 of -1, 0, 1 to 0.5 leaves 0, 1 and inserts at 1.
  list.Delete(entry);
  // Before the first entry that lies beyond it; entries that do not read
  // stay where they are relative to their neighbours.
  unsigned at = list.GetCount();
  for (unsigned i = 0; i < list.GetCount(); ++i) {
    GradientMarker other;
    if (ReadMarker(list.GetString(i), other) && other.position > target) {
      at = i;
      break;
    }
  }
  list.Insert(text, at);
  return at;
}

bool RecolourGradientPoint(ColourListView& list, unsigned entry, const RgbaValues& colour)
{
  GradientMarker marker;
  if (entry >= list.GetCount() || !colour.IsValid() || !ReadMarker(list.GetString(entry), marker)) {
    return false;
  }
  // The position text is passed on as read, not formatted again, so a position with more than two
  // decimals is not rounded.
  const wxString text = FormatColourEntry(EntryPositionText(list.GetString(entry)), colour.red, colour.green,
                                          colour.blue, colour.alpha);
  if (text == list.GetString(entry)) {
    return false;
  }
  list.SetString(entry, text);
  return true;
}

std::vector<unsigned char> DrawGradientStrip(const noise::utils::GradientColor& gradient, const GradientScale& scale,
                                             int height)
{
  // Both end columns belong to the strip: 10 to 210 makes 201 pixels a row.
  const int width = scale.Last() - scale.First() + 1;
  height = std::max(height, 0);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int column = 0; column < width; ++column) {
    const noise::utils::Color colour = GradientColourAt(gradient, scale.PositionAt(scale.First() + column));
    const int alpha = colour.alpha;
    for (int row = 0; row < height; ++row) {
      const bool light = ((column / kCheckerSize) + (row / kCheckerSize)) % 2 == 0;
      const int back = light ? kCheckerLight : kCheckerDark;
      unsigned char* pixel = &pixels[(static_cast<std::size_t>(row) * width + column) * 3];
      const int channels[3] = {colour.red, colour.green, colour.blue};
      for (int c = 0; c < 3; ++c) {
        // The + 127 rounds to nearest instead of down. Channel 200 at alpha 128 over 255 gives
        // (25600 + 32385 + 127) / 255 = 227.
        pixel[c] = static_cast<unsigned char>((channels[c] * alpha + back * (255 - alpha) + 127) / 255);
      }
    }
  }
  return pixels;
}

} // namespace texmill
