// gradient_bar.h: the render colour list drawn as the gradient the render
// makes of it, with one marker per entry to add, move, recolour and remove
// entries with the mouse and the keyboard.

#ifndef TEXMILL_APP_PANELS_GRADIENT_BAR_H
#define TEXMILL_APP_PANELS_GRADIENT_BAR_H

#include "app/panels/panel_host.h"
#include "project/colour_list_view.h"
#include "render/gradient_editing.h"
#include "render/value_readers.h"

#include <wx/bitmap.h>
#include <wx/window.h>

#include <vector>

class wxDC;

namespace texmill
{

/// Draws the list afresh from its entries whenever it paints, so it shows
/// whatever the list holds; the owner calls Refresh when the list changes.
/// The list's selection is the bar's selected marker. Every change is one
/// step of the window's history, a drag when it ends.
class GradientBar : public wxWindow
{
public:
  /// decimalComma: how the positions the bar writes are written.
  GradientBar(wxWindow* parent, PanelHost& host, ColourListView& list, ValueReaders& readers, bool decimalComma);

  /// The gradient's strip inside the bar, in the bar's coordinates; the
  /// markers hang below it.
  wxRect GetStripRect() const;
  GradientScale GetScale() const;
  /// The middle of the marker of entry, in the bar's coordinates;
  /// wxDefaultPosition when the entry has no marker.
  wxPoint GetMarkerPoint(unsigned entry) const;
  /// The bar as it paints now.
  wxBitmap DrawBitmap() const;

  /// The commands of the keys: recolour the selected entry with the colour
  /// dialog (Enter), remove it (Delete).
  void RecolourSelection();
  void RemoveSelection();

  bool AcceptsFocus() const override { return true; }

private:
  void Draw(wxDC& dc) const;
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnDoubleClick(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  /// The entry of the marker at x, or -1.
  int EntryAt(int x) const;
  void SelectNeighbour(int step);
  /// Ends a drag: keeps the move as one step, or puts the entry back.
  void EndDrag(bool keep);
  /// Ends a press: the capture released, a drag kept as one step.
  void EndPress();

  PanelHost& m_host;
  ColourListView& m_list;
  ValueReaders& m_readers;
  bool m_decimalComma;

  /// A press on a marker: its entry, where it went down, and once the
  /// pointer has moved far enough, the drag with the entry as it was.
  int m_pressEntry = -1;
  int m_pressX = 0;
  bool m_dragging = false;
  unsigned m_dragFrom = 0;
  wxString m_dragBefore;
  /// The entry's text as the drag last wrote it.
  wxString m_dragNow;
};

} // namespace texmill

#endif
