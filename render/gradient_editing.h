// gradient_editing.h: the render colour list seen as a gradient bar: where
// each entry's marker sits, which marker a point of the bar hits, the colour
// at a place of the bar, and the bar's edits (add, move, recolour) as
// changes of the list's entries.
//
// The bar spans the positions -1 to 1, the range the list's commands take,
// from the strip's first pixel column to its last.

#ifndef TEXMILL_RENDER_GRADIENT_EDITING_H
#define TEXMILL_RENDER_GRADIENT_EDITING_H

#include "noisemap/noiseutils.h"
#include "project/colour_list_view.h"
#include "render/colour_list.h"
#include "render/value_readers.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace texmill
{

/// An entry of the list as the bar shows it.
struct GradientMarker
{
  unsigned entry = 0;    ///< its place in the list
  double position = 0.0; ///< as read, also outside -1 to 1
  RgbaValues colour;
};

/// One marker for every entry whose position and colour read, in list
/// order. Reads quietly: a bad entry has no marker and shows no line (the
/// render reports it).
std::vector<GradientMarker> ReadGradientMarkers(const ColourListView& list);

/// The render's gradient of the list (ReadGradientPoints), read quietly.
/// Holds fewer than two points when the list gives fewer.
void BuildGradient(const ColourListView& list, noise::utils::GradientColor& gradient);

/// The gradient's colour at position; with no point at all, the grey the
/// entry text box starts with.
noise::utils::Color GradientColourAt(const noise::utils::GradientColor& gradient, double position);

/// The horizontal scale of a bar whose strip runs from pixel column first
/// to pixel column last (last > first).
class GradientScale
{
public:
  GradientScale(int first, int last);
  int First() const { return m_first; }
  int Last() const { return m_last; }
  /// The position at the middle of column x, held to -1 to 1.
  double PositionAt(int x) const;
  /// The column of position, held to the strip (a marker outside -1 to 1
  /// sits at its end).
  int ColumnOf(double position) const;

private:
  int m_first;
  int m_last;
};

/// Half the width of a marker: a press this close to a marker's column
/// takes the marker.
constexpr int kMarkerReach = 5;

/// The index in markers of the marker at column x, or -1. The nearest
/// marker wins; among markers at one column, the selected entry, else the
/// first (the one the render uses).
int MarkerAt(const std::vector<GradientMarker>& markers, const GradientScale& scale, int x, int selectedEntry);

/// A position the bar writes: rounded to hundredths, with a decimal part
/// ("0.25", "-1.0"), with the decimal comma when asked.
wxString GradientPositionText(double position, bool decimalComma);

/// Adds an entry at position (rounded as written) with the gradient's
/// colour there, after any entries of an equal position as "Add Point"
/// puts it. Returns the new entry's index, or -1 when nothing was added.
int AddGradientPoint(ColourListView& list, double position, bool decimalComma, ValueReaders& readers);

/// Gives entry a new position (rounded as written), keeping its colour and
/// the list sorted: the entry may change places. Returns its index after
/// the move; the list is unchanged (and entry returned) when the entry has
/// no marker or another entry already holds the new position.
unsigned MoveGradientPoint(ColourListView& list, unsigned entry, double position, bool decimalComma);

/// Gives entry the colour, keeping its position text. False when the entry
/// has no marker or already has that colour.
bool RecolourGradientPoint(ColourListView& list, unsigned entry, const RgbaValues& colour);

/// The strip's pixels, RGB row after row, one column for each of the
/// scale's columns and height rows: the gradient at each column, its alpha
/// laid over a checker pattern of squares of kCheckerSize pixels, light in
/// the top left one.
constexpr int kCheckerSize = 6;
constexpr std::uint8_t kCheckerLight = 255;
constexpr std::uint8_t kCheckerDark = 204;
std::vector<unsigned char> DrawGradientStrip(const noise::utils::GradientColor& gradient, const GradientScale& scale,
                                             int height);

} // namespace texmill

#endif
