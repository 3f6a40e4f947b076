/*
 * Paints the colour list as a gradient strip with triangular markers and turns mouse and key input
 * into changes of that list. The bar keeps no copy of the entries: painting, hit testing and key
 * moves read the markers from the list anew, and the list's selection is shared. A press on a
 * marker passes through OnLeftDown, OnMotion and EndPress, with m_pressEntry following the entry;
 * a press elsewhere adds a point at once. Changes reach the list first and are then recorded with
 * apply false, so the state before must be taken ahead of the change.
 */
#include "app/panels/gradient_bar.h"

#include "app/window_ids.h"
#include "project/edits.h"

#include <wx/colordlg.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace texmill
{

namespace
{

// The strip's rows (inside a one-pixel frame), then the markers below it.
constexpr int kStripTop = 1;
constexpr int kStripHeight = 20;
constexpr int kMarkerTop = kStripTop + kStripHeight + 1;
constexpr int kMarkerHeight = 10;
// Rows add up to 33: the frame at 0 and 21, the strip from 1 to 20, the markers from 22 to 31, and
// one spare row below.
constexpr int kBarHeight = kMarkerTop + kMarkerHeight + 1;
// A press must move this far before it drags, so that a click or a double
// click never nudges a marker.
constexpr int kDragThreshold = 3;

wxColour HighlightColour()
{
  return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
}

} // namespace

GradientBar::GradientBar(wxWindow* parent, PanelHost& host, ColourListView& list, ValueReaders& readers,
                         bool decimalComma)
  : m_host(host), m_list(list), m_readers(readers), m_decimalComma(decimalComma)
{
  // Painted whole on every paint, through a buffer.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // The base is default-constructed and created here, so the background style is set before the
  // window exists. The strip stretches with the width, hence the full repaint on resize;
  // wxWANTS_CHARS lets Tab and Enter reach OnKeyDown.
  Create(parent, ID_GRADIENTBAR, wxDefaultPosition, wxSize(350, kBarHeight),
         wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS | wxBORDER_NONE, "ID_GRADIENTBAR");
  SetMinSize(wxSize(60, kBarHeight));
  SetToolTip(_("Click to add a point. Drag a marker to move it; double-click it or press Enter to pick its colour, "
               "Delete to remove it."));

  Bind(wxEVT_PAINT, &GradientBar::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &GradientBar::OnLeftDown, this);
  Bind(wxEVT_MOTION, &GradientBar::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &GradientBar::OnLeftUp, this);
  Bind(wxEVT_LEFT_DCLICK, &GradientBar::OnDoubleClick, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &GradientBar::OnCaptureLost, this);
  Bind(wxEVT_KEY_DOWN, &GradientBar::OnKeyDown, this);
  // The frame shows where the keys go.
  auto focusChanged = [this](wxFocusEvent& event) {
    Refresh();
    // Skipped so that the toolkit's own focus handling still runs.
    event.Skip();
  };
  Bind(wxEVT_SET_FOCUS, focusChanged);
  Bind(wxEVT_KILL_FOCUS, focusChanged);
}

wxRect GradientBar::GetStripRect() const
{
  // Leaves room at both ends for half a marker, so that one at the very end of the gradient is not
  // cut off.
  const int first = kMarkerReach + 1;
  // At least two columns, so that the scale's first and last column differ even in a bar too
  // narrow for a strip.
  const int width = std::max(GetClientSize().x - 2 * first, 2);
  return wxRect(first, kStripTop, width, kStripHeight);
}

GradientScale GradientBar::GetScale() const
{
  const wxRect strip = GetStripRect();
  // GetRight is the last column inside the strip, not the one after it: a strip at 10 with width
  // 100 gives 10 to 109.
  return GradientScale(strip.GetLeft(), strip.GetRight());
}

wxPoint GradientBar::GetMarkerPoint(unsigned entry) const
{
  for (const GradientMarker& marker : ReadGradientMarkers(m_list)) {
    if (marker.entry == entry) {
      return wxPoint(GetScale().ColumnOf(marker.position), kMarkerTop + kMarkerHeight / 2);
    }
  }
  return wxDefaultPosition;
}

wxBitmap GradientBar::DrawBitmap() const
{
  const wxSize size = GetClientSize();
  // A bitmap needs at least one pixel each way, and the client area may be empty.
  wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
  wxMemoryDC dc(bitmap);
  Draw(dc);
  // The bitmap must be out of the DC before it is handed to the caller.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

void GradientBar::Draw(wxDC& dc) const
{
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();

  const wxRect strip = GetStripRect();
  const GradientScale scale = GetScale();
  noise::utils::GradientColor gradient;
  BuildGradient(m_list, gradient);
  std::vector<unsigned char> pixels = DrawGradientStrip(gradient, scale, strip.height);
  // The image borrows the pixels; the bitmap copies them.
  const wxImage image(strip.width, strip.height, pixels.data(), true);
  dc.DrawBitmap(wxBitmap(image), strip.GetTopLeft());

  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(wxPen(HasFocus() ? HighlightColour() : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawRectangle(wxRect(strip).Inflate(1));

  // The selected marker is drawn last, over any at the same place.
  const int selected = m_list.GetSelection();
  std::vector<GradientMarker> markers = ReadGradientMarkers(m_list);
  // Moves the selected marker to the end and keeps the others in list order. With no selection
  // nothing matches and the order stays as it was.
  std::stable_partition(markers.begin(), markers.end(),
                        [selected](const GradientMarker& m) { return static_cast<int>(m.entry) != selected; });
  for (const GradientMarker& marker : markers) {
    const int x = scale.ColumnOf(marker.position);
    const wxPoint triangle[3] = {wxPoint(x, kMarkerTop), wxPoint(x - kMarkerReach, kMarkerTop + kMarkerHeight - 1),
                                 wxPoint(x + kMarkerReach, kMarkerTop + kMarkerHeight - 1)};
    const bool isSelected = static_cast<int>(marker.entry) == selected;
    dc.SetBrush(wxBrush(wxColour(static_cast<unsigned char>(marker.colour.red),
                                 static_cast<unsigned char>(marker.colour.green),
                                 static_cast<unsigned char>(marker.colour.blue))));
    dc.SetPen(isSelected ? wxPen(HighlightColour(), 2) : wxPen(*wxBLACK));
    dc.DrawPolygon(3, triangle);
  }
}

void GradientBar::OnPaint(wxPaintEvent&)
{
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
}

int GradientBar::EntryAt(int x) const
{
  const std::vector<GradientMarker> markers = ReadGradientMarkers(m_list);
  const int found = MarkerAt(markers, GetScale(), x, m_list.GetSelection());
  // MarkerAt gives a place among the markers, which is not the list index once an entry has no
  // marker: if entry 1 has none, marker 1 belongs to entry 2.
  return found < 0 ? -1 : static_cast<int>(markers[static_cast<std::size_t>(found)].entry);
}

void GradientBar::OnLeftDown(wxMouseEvent& event)
{
  SetFocus();
  // A press during a drag must not replace m_pressEntry, by which EndDrag finds the moved entry.
  if (m_dragging) {
    return;
  }
  const int x = event.GetX();
  const int entry = EntryAt(x);
  if (entry >= 0) {
    m_list.SetSelection(entry);
    m_pressEntry = entry;
    m_pressX = x;
    // With the capture, motion and release still arrive when the pointer leaves the bar. EndPress
    // gives it back.
    if (!HasCapture()) {
      CaptureMouse();
    }
    Refresh();
    return;
  }
  // The same step as "Add Point" makes.
  const std::vector<wxString> before = ColourEntries(m_list);
  const int added = AddGradientPoint(m_list, GetScale().PositionAt(x), m_decimalComma, m_readers);
  // A negative index means no point was added, so there is nothing to select or record. This press
  // does not set m_pressEntry, so it does not go on to drag the new marker.
  if (added >= 0) {
    m_list.SetSelection(added);
    m_host.RecordStep(MakeColourListEdit(before, m_list), false);
  }
  Refresh();
}

void GradientBar::OnMotion(wxMouseEvent& event)
{
  if (m_pressEntry < 0 || !event.LeftIsDown()) {
    event.Skip();
    return;
  }
  const unsigned entry = static_cast<unsigned>(m_pressEntry);
  if (!m_dragging) {
    // Pressed at column 100, a move to 102 is still a click and 103 starts the drag. Once
    // dragging, the threshold no longer counts, so the marker can return to its start.
    if (std::abs(event.GetX() - m_pressX) < kDragThreshold) {
      return;
    }
    if (entry >= m_list.GetCount()) {
      m_pressEntry = -1;
      return;
    }
    m_dragging = true;
    m_dragFrom = entry;
    m_dragBefore = m_list.GetString(entry);
    // Both texts start equal; from here m_dragNow follows each move, and a mismatch with the list
    // reveals a change from elsewhere.
    m_dragNow = m_dragBefore;
  } else if (entry >= m_list.GetCount() || m_list.GetString(entry) != m_dragNow) {
    // Something else changed the list (an undo from the keyboard): the
    // drag has nothing left to move.
    m_dragging = false;
    m_pressEntry = -1;
    return;
  }
  // The list follows the pointer; the history gets the move when it ends.
  const unsigned at = MoveGradientPoint(m_list, entry, GetScale().PositionAt(event.GetX()), m_decimalComma);
  // The entry's index may change as it moves past others, so the press follows the index returned.
  m_pressEntry = static_cast<int>(at);
  m_dragNow = m_list.GetString(at);
  if (m_list.GetSelection() != static_cast<int>(at)) {
    m_list.SetSelection(static_cast<int>(at));
  }
  Refresh();
}

void GradientBar::OnLeftUp(wxMouseEvent& event)
{
  EndPress();
  event.Skip();
}

void GradientBar::EndPress()
{
  // The capture is released before the step is recorded, so the host is never called while the bar
  // holds the mouse.
  if (HasCapture()) {
    ReleaseMouse();
  }
  if (m_dragging) {
    EndDrag(true);
  }
  m_pressEntry = -1;
}

// The toolkit requires a window that captures the mouse to handle this. The capture is already
// gone, so it is not released here; no button release ended the drag, so the entry goes back to
// where it was.
void GradientBar::OnCaptureLost(wxMouseCaptureLostEvent&)
{
  if (m_dragging) {
    EndDrag(false);
  }
  m_pressEntry = -1;
}

void GradientBar::EndDrag(bool keep)
{
  // The drag state is cleared before the list or the host is touched; at keeps the index for the
  // rest of the method.
  m_dragging = false;
  const int at = m_pressEntry;
  m_pressEntry = -1;
  // If the entry is gone or its text is not what the drag last wrote, the list was changed from
  // elsewhere and is left alone.
  if (at < 0 || static_cast<unsigned>(at) >= m_list.GetCount() ||
      m_list.GetString(static_cast<unsigned>(at)) != m_dragNow) {
    return;
  }
  const unsigned to = static_cast<unsigned>(at);
  if (!keep) {
    m_list.Delete(to);
    // m_dragFrom is right only once the moved entry is out: dragged from 1 to 3, it is deleted at
    // 3 and inserted at 1, and the others fall back into place.
    m_list.Insert(m_dragBefore, m_dragFrom);
    m_list.SetSelection(static_cast<int>(m_dragFrom));
    Refresh();
    return;
  }
  // A marker dragged away and back to the same index and text leaves no step in the history.
  if (to != m_dragFrom || m_dragNow != m_dragBefore) {
    m_host.RecordStep(MakeColourPointMove(m_dragFrom, to, m_dragBefore, m_dragNow), false);
  }
}

void GradientBar::OnDoubleClick(wxMouseEvent& event)
{
  // Any press still open is closed first, so that the modal dialog does not open with the mouse
  // captured.
  EndPress();
  const int entry = EntryAt(event.GetX());
  if (entry < 0) {
    return;
  }
  m_list.SetSelection(entry);
  RecolourSelection();
}

void GradientBar::RecolourSelection()
{
  const int selection = m_list.GetSelection();
  if (selection < 0) {
    return;
  }
  const unsigned entry = static_cast<unsigned>(selection);
  // An entry without a marker is not found here, so no dialog opens for it.
  for (const GradientMarker& marker : ReadGradientMarkers(m_list)) {
    if (marker.entry != entry) {
      continue;
    }
    wxColourData data;
    data.SetChooseFull(true);
    data.SetChooseAlpha(true);
    data.SetColour(wxColour(static_cast<unsigned char>(marker.colour.red),
                            static_cast<unsigned char>(marker.colour.green),
                            static_cast<unsigned char>(marker.colour.blue),
                            static_cast<unsigned char>(marker.colour.alpha)));
    wxColourDialog dialog(wxGetTopLevelParent(this), &data);
    if (dialog.ShowModal() != wxID_OK) {
      return;
    }
    const wxColour chosen = dialog.GetColourData().GetColour();
    // The dialog runs its own event loop, so the list may have become shorter meanwhile; the index
    // is checked again, and the before state is read only afterwards.
    if (!chosen.IsOk() || entry >= m_list.GetCount()) {
      return;
    }
    RgbaValues colour;
    colour.red = chosen.Red();
    colour.green = chosen.Green();
    colour.blue = chosen.Blue();
    colour.alpha = chosen.Alpha();
    // The same step as a double click in the list makes.
    const std::vector<wxString> before = ColourEntries(m_list);
    if (RecolourGradientPoint(m_list, entry, colour)) {
      m_list.SetSelection(selection);
      m_host.RecordStep(MakeColourListEdit(before, m_list), false);
    }
    Refresh();
    return;
  }
}

void GradientBar::RemoveSelection()
{
  // Removing during a drag would take away the entry the drag is moving.
  if (m_list.GetSelection() < 0 || m_dragging) {
    return;
  }
  // The same step as "Remove" makes; like it, the bar keeps no minimum:
  // the render puts the defaults back into a list of fewer than two.
  const std::vector<wxString> before = ColourEntries(m_list);
  RemoveColourPoint(m_list);
  std::unique_ptr<ProjectEdit> step = MakeColourListEdit(before, m_list);
  // No edit comes back when there is nothing to record, and the history then gets no empty step.
  if (step) {
    m_host.RecordStep(std::move(step), false);
  }
  Refresh();
}

void GradientBar::SelectNeighbour(int step)
{
  std::vector<GradientMarker> markers = ReadGradientMarkers(m_list);
  if (markers.empty()) {
    return;
  }
  // Neighbours go by position along the strip, not by list order; markers at the same position
  // keep their list order.
  std::stable_sort(markers.begin(), markers.end(),
                   [](const GradientMarker& a, const GradientMarker& b) { return a.position < b.position; });
  const int selected = m_list.GetSelection();
  int at = -1;
  for (std::size_t i = 0; i < markers.size(); ++i) {
    if (static_cast<int>(markers[i].entry) == selected) {
      at = static_cast<int>(i);
    }
  }
  const int last = static_cast<int>(markers.size()) - 1;
  // Without a selected marker, Right starts at the first and Left at the last. Otherwise the ends
  // hold: with four markers, Right on index 3 gives 4, clamped to 3.
  const int next = at < 0 ? (step > 0 ? 0 : last) : std::clamp(at + step, 0, last);
  m_list.SetSelection(static_cast<int>(markers[static_cast<std::size_t>(next)].entry));
  Refresh();
}

void GradientBar::OnKeyDown(wxKeyEvent& event)
{
  // Tested before the modifiers, because Shift+Tab carries one and would otherwise be skipped
  // below.
  if (event.GetKeyCode() == WXK_TAB && !event.ControlDown() && !event.AltDown()) {
    // The bar asks for every key; Tab still moves on.
    Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
    return;
  }
  // Keys with modifiers are the menus' accelerators.
  if (event.GetModifiers() != wxMOD_NONE) {
    event.Skip();
    return;
  }
  switch (event.GetKeyCode()) {
  case WXK_DELETE:
  case WXK_NUMPAD_DELETE:
    RemoveSelection();
    return;
  case WXK_RETURN:
  case WXK_NUMPAD_ENTER:
    RecolourSelection();
    return;
  case WXK_LEFT:
    SelectNeighbour(-1);
    return;
  case WXK_RIGHT:
    SelectNeighbour(1);
    return;
  default:
    event.Skip();
  }
}

} // namespace texmill
