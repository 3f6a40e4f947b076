// colour_list.h: the render colour list's entries ("0.5=rgba(255,128,0,255)"),
// the rgba colour reader, the three list commands and the conversion of the
// list into a renderer's gradient.
//
// Everything here works on the entries' texts through ColourListView; the
// window only turns the results into widget changes.

#ifndef TEXMILL_RENDER_COLOUR_LIST_H
#define TEXMILL_RENDER_COLOUR_LIST_H

#include "noisemap/noiseutils.h"
#include "project/colour_list_view.h"
#include "render/value_readers.h"

#include <wx/string.h>

#include <vector>

namespace texmill
{

/// Four channels as read from an rgba colour text; all -1 when the text
/// was refused.
struct RgbaValues
{
  long red = -1;
  long green = -1;
  long blue = -1;
  long alpha = -1;

  bool IsValid() const { return red >= 0 && green >= 0 && blue >= 0 && alpha >= 0; }
  noise::utils::Color ToColor() const;
};

/// Reads "rgba(r,g,b,a)": exactly four integers 0..255 (blanks around
/// them allowed) between "rgba(" and ")". Anything else shows the failure
/// line on the readers' status sink and gives -1 in all four channels. The
/// line starts with lineStart, by default "Error: Bad render color. " (the
/// colour of a gradient entry).
RgbaValues ReadRgbaColour(const wxString& text, ValueReaders& readers, const wxString& lineStart = wxString());

/// The two parts of an entry: before and after the first "=".
wxString EntryPositionText(const wxString& entry);
wxString EntryColourText(const wxString& entry);

/// "<position>=rgba(r,g,b,a)" with every number written "%i".
wxString FormatColourEntry(const wxString& positionText, long red, long green, long blue, long alpha);

/// The built-in texts in the build's number format.
wxString DefaultEntryText(bool decimalComma);      ///< "0.0=rgba(128,128,128,255)"
wxString DefaultFirstEntry(bool decimalComma);     ///< "-1.0=rgba(255,255,255,255)"
wxString DefaultLastEntry(bool decimalComma);      ///< "1.0=rgba(0,0,0,255)"

/// Empties the list and puts the two default entries in.
void ResetColourList(ColourListView& list, bool decimalComma);

/// What the window must do after "Add Point".
struct AddPointResult
{
  bool changed = false;    ///< an entry was inserted: set the changed flag
  bool resetEntry = false; ///< put DefaultEntryText back into the text box
};

/// "Add Point": inserts the entry typed into the text box, keeping the list
/// sorted by position. Refusals are reported on the readers' status sink.
AddPointResult AddColourPoint(ColourListView& list, const wxString& entryText, ValueReaders& readers);

/// "Remove": deletes the selected entry. True when the changed flag must be
/// set (more than two entries remain).
bool RemoveColourPoint(ColourListView& list);

/// Lets the user pick a colour; the window implements it with
/// wxColourDialog in full mode.
class ColourChooser
{
public:
  virtual ~ColourChooser() {}
  /// Starts from red, green, blue (opaque); on OK stores the choice in them
  /// and returns true, on cancel returns false.
  virtual bool ChooseColour(unsigned char& red, unsigned char& green, unsigned char& blue) = 0;
};

/// Double click: lets the user recolour the selected entry, keeping its
/// position text and alpha. True when the entry changed.
bool EditColourPoint(ColourListView& list, ColourChooser& chooser, ValueReaders& readers);

/// One point of the render's gradient and the list entry it came from.
struct ColourPoint
{
  unsigned entry = 0;
  double position = 0.0;
  noise::utils::Color colour;
};

/// The points the list gives the render's gradient, by increasing position.
/// An entry is skipped when its position was already taken (the first entry
/// of a position wins), when its position is not finite, or when its colour
/// is refused; an unreadable position counts as 0. Refusals show their
/// lines on the readers' status sink.
std::vector<ColourPoint> ReadGradientPoints(const ColourListView& list, ValueReaders& readers);

/// Outcome of turning the list into gradient points.
struct GradientFill
{
  int points = 0;     ///< gradient points added (distinct positions)
  bool reset = false; ///< the list had fewer than two entries and was reset
};

/// Fills the renderer's gradient from the list. A list of fewer than two
/// entries is reset to the defaults first and the note is appended to notes.
/// An entry is skipped when its position was already taken, when its
/// position is not finite, or when its colour is refused; so AddColorPoint
/// never throws. The caller checks GradientFill::points >= 2 before a
/// texture render.
GradientFill FillGradient(ColourListView& list, noise::utils::TextureRenderer& renderer, ValueReaders& readers,
                          bool decimalComma, wxString& notes);

} // namespace texmill

#endif
