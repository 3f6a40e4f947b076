// colour_panel.h: the render colour list, its entry row, and the surface
// and Seamless choices.

#ifndef TEXMILL_APP_PANELS_COLOUR_PANEL_H
#define TEXMILL_APP_PANELS_COLOUR_PANEL_H

#include "app/frame_adapters.h"
#include "app/panels/panel_host.h"
#include "project/render_surface.h"
#include "render/value_readers.h"

#include <wx/panel.h>

#include <memory>

class wxButton;
class wxCheckBox;
class wxListBox;
class wxRadioBox;
class wxTextCtrl;

namespace texmill
{

class GradientBar;

/// "Render Colors && Surface Settings": the gradient bar over the list
/// shows the same entries; a double click on an entry picks its colour, Add
/// Point adds the entry row's text, Remove takes the selected entry out.
/// Seamless shows for the plane only.
class ColourPanel : public wxPanel
{
public:
  /// readers: for the colour entries' numbers, failures shown in the status.
  ColourPanel(wxWindow* parent, PanelHost& host, ValueReaders& readers, bool decimalComma);

  /// The list box seen through the colour list's interface.
  ColourListView& GetColourList() { return *m_colourList; }

  RenderSurface GetSurface() const;
  /// Shows the surface, Seamless with it for the plane only.
  void SetSurface(RenderSurface surface);
  bool IsSeamless() const;
  void SetSeamless(bool seamless);

  wxListBox* GetListBox() const { return m_list; }
  GradientBar* GetGradientBar() const { return m_bar; }
  wxTextCtrl* GetEntryText() const { return m_entry; }
  wxButton* GetAddPointButton() const { return m_buttonAdd; }
  wxButton* GetRemoveButton() const { return m_buttonRemove; }
  wxRadioBox* GetSurfaceRadioBox() const { return m_surface; }
  wxCheckBox* GetSeamlessCheckBox() const { return m_seamless; }

private:
  void OnListDoubleClick(wxCommandEvent& event);
  void OnAddPoint(wxCommandEvent& event);
  void OnRemovePoint(wxCommandEvent& event);
  void OnSurfaceSelected(wxCommandEvent& event);
  void OnSeamlessClicked(wxCommandEvent& event);

  PanelHost& m_host;
  ValueReaders& m_readers;
  bool m_decimalComma;
  wxListBox* m_list;
  GradientBar* m_bar;
  wxTextCtrl* m_entry;
  wxButton* m_buttonAdd;
  wxButton* m_buttonRemove;
  wxRadioBox* m_surface;
  wxCheckBox* m_seamless;
  /// The surface as the last step left it, the "before" of the next one.
  RenderSurface m_surfaceShown = RenderSurface::Plane;
  std::unique_ptr<ListBoxColours> m_colourList;
};

} // namespace texmill

#endif
