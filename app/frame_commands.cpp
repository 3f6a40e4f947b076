// The window's commands, one line each: the menu bar, the context menu,
// the accelerators and the frame's key hook are made from this table.

#include "app/texmill_frame.h"

#include "app/panels/gradient_bar.h"
#include "app/panels/points_editor.h"
#include "render/output_formats.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{

// A height-field export: its menu text is the output format's.
template <texmill::RenderMode mode>
TexmillFrame::Command ExportCommand(int id)
{
  // The mode is a template argument, so the lambda knows it without capturing anything and looks
  // like the other actions in the table. The format is read without a null check, so this may only
  // be instantiated for modes that OutputFormatOfMode knows. The menu text goes in untranslated;
  // AskExportFileName translates the same text for its dialog title.
  return {TexmillFrame::Command::FileMenu, id, texmill::OutputFormatOfMode(mode)->menuText, "",
          [](TexmillFrame& frame) { frame.ExportHeightField(mode); }, wxITEM_NORMAL};
}

} // namespace

// The table is built on the first call and lives until the program ends, so the reference returned
// stays valid and later calls cost nothing. No action holds a frame: each gets one as its
// argument, so the same table serves whichever frame runs the command. wxTRANSLATE only marks a
// text for the catalogue, so entries hold the source text and whoever shows one must translate it
// then. Context menu entries repeat actions of the menu bar under identifiers of their own and
// without an accelerator, so a key belongs to one entry only.
const std::vector<TexmillFrame::Command>& TexmillFrame::Commands()
{
  using F = TexmillFrame;
  // Auto Render is the one entry of another kind: the render controller's view reads and sets its
  // state through the menu bar's check mark, which needs wxITEM_CHECK.
  const wxItemKind normal = wxITEM_NORMAL;
  // All separators share this identifier and have no text and a null action. The examples submenu
  // has a null action too, so an action must be tested before it is called.
  const int separator = wxID_SEPARATOR;
  // Each line: place, identifier, menu text, accelerator, what it does.
  static const std::vector<Command> commands = {
    {Command::FileMenu, wxID_NEW, wxTRANSLATE("&New Project"), "Ctrl+N", [](F& f) { f.NewProject(); }, normal},
    // A submenu of the shipped examples (BuildMenus fills it).
    {Command::FileMenu, ID_MENUEXAMPLES, wxTRANSLATE("New from &Example"), "", nullptr, normal},
    {Command::FileMenu, wxID_OPEN, wxTRANSLATE("&Open Settings"), "Ctrl+O", [](F& f) { f.OpenSettingsWithDialog(); }, normal},
    {Command::FileMenu, wxID_SAVE, wxTRANSLATE("&Save Settings"), "Ctrl+S", [](F& f) { f.SaveProject(); }, normal},
    {Command::FileMenu, wxID_SAVEAS, wxTRANSLATE("S&ave Settings As..."), "Ctrl+A", [](F& f) { f.SaveSettingsAs(); }, normal},
    {Command::FileMenu, separator, "", "", nullptr, normal},
    {Command::FileMenu, ID_MENUSAVEIMAGE, wxTRANSLATE("Save Rendered &Image"), "Alt+S", [](F& f) { f.SaveImage(); }, normal},
    {Command::FileMenu, ID_MENUSAVEIMAGEAS, wxTRANSLATE("Save Rendered I&mage As..."), "Alt+A", [](F& f) { f.SaveImageAs(); }, normal},
    {Command::FileMenu, separator, "", "", nullptr, normal},
    {Command::FileMenu, ID_MENURENDER, wxTRANSLATE("&Render Selected Node"), "F5", [](F& f) { f.RenderSelectedNode(texmill::RenderMode::Texture); }, normal},
    {Command::FileMenu, ID_MENURENDERGRAYSCALE, wxTRANSLATE("Render &Grayscale Map"), "", [](F& f) { f.RenderSelectedNode(texmill::RenderMode::Grayscale); }, normal},
    {Command::FileMenu, ID_MENURENDERNORMALS, wxTRANSLATE("Render Norma&l Map"), "", [](F& f) { f.RenderSelectedNode(texmill::RenderMode::Normals); }, normal},
    ExportCommand<texmill::RenderMode::Terrain>(ID_MENUEXPORTTERRAIN),
    ExportCommand<texmill::RenderMode::Raw>(ID_MENUEXPORTRAW),
    ExportCommand<texmill::RenderMode::HeightPng>(ID_MENUEXPORTPNG16),
    ExportCommand<texmill::RenderMode::HeightR16>(ID_MENUEXPORTR16),
    ExportCommand<texmill::RenderMode::HeightTiff>(ID_MENUEXPORTTIFF),
    ExportCommand<texmill::RenderMode::HeightExr>(ID_MENUEXPORTEXR),
    {Command::FileMenu, separator, "", "", nullptr, normal},
    {Command::FileMenu, wxID_EXIT, wxTRANSLATE("&Quit"), "Alt-F4", [](F& f) { f.Close(); }, normal},

    // Named after the step they undo and redo by the history.
    {Command::EditMenu, wxID_UNDO, wxTRANSLATE("&Undo"), "Ctrl+Z", [](F& f) { f.GetDocument().Undo(); }, normal},
    {Command::EditMenu, wxID_REDO, wxTRANSLATE("&Redo"), "Ctrl+Y", [](F& f) { f.GetDocument().Redo(); }, normal},
    {Command::EditMenu, separator, "", "", nullptr, normal},
    {Command::EditMenu, ID_MENUADDMODULE, wxTRANSLATE("Add Noise &Module"), "Ctrl+M", [](F& f) { f.AddModule(); }, normal},
    {Command::EditMenu, ID_MENUDELETEMODULE, wxTRANSLATE("&Delete Noise Module"), "Ctrl+R", [](F& f) { f.DeleteModule(); }, normal},
    {Command::EditMenu, ID_MENUMOVEMODULEUP, wxTRANSLATE("Move Module U&p"), "Alt+Up", [](F& f) { f.MoveModule(-1); }, normal},
    {Command::EditMenu, ID_MENUMOVEMODULEDOWN, wxTRANSLATE("Move Module Do&wn"), "Alt+Down", [](F& f) { f.MoveModule(1); }, normal},

    {Command::ViewMenu, ID_MENUAUTORENDER, wxTRANSLATE("Auto Render"), "F6", [](F& f) { f.GetRenderController().AutoRenderToggled(); }, wxITEM_CHECK},
    {Command::ViewMenu, separator, "", "", nullptr, normal},
    {Command::ViewMenu, ID_MENUZOOMQUARTER, wxTRANSLATE("Zoom 1:&4"), "Alt+4", [](F& f) { f.GetPreviewPanel().SetZoom(0.25f); }, normal},
    {Command::ViewMenu, ID_MENUZOOMHALF, wxTRANSLATE("Zoom 1:&2"), "Alt+3", [](F& f) { f.GetPreviewPanel().SetZoom(0.5f); }, normal},
    {Command::ViewMenu, ID_MENUZOOMONE, wxTRANSLATE("Zoom 1:&1"), "Alt+2", [](F& f) { f.GetPreviewPanel().SetZoom(1.0f); }, normal},
    {Command::ViewMenu, ID_MENUZOOMDOUBLE, wxTRANSLATE("&Zoom 2:1"), "Alt+1", [](F& f) { f.GetPreviewPanel().SetZoom(2.0f); }, normal},
    {Command::ViewMenu, ID_MENUZOOMFIT, wxTRANSLATE("Zoom to &Fit"), "Alt+0", [](F& f) { f.GetPreviewPanel().SetZoomToFit(); }, normal},
    {Command::ViewMenu, separator, "", "", nullptr, normal},
    {Command::ViewMenu, ID_MENUPINPREVIEW, wxTRANSLATE("&Pin Preview to This Module"), "", [](F& f) { f.GetRenderController().PinPreview(); }, normal},
    {Command::ViewMenu, ID_MENUUNPINPREVIEW, wxTRANSLATE("&Unpin Preview"), "", [](F& f) { f.GetRenderController().UnpinPreview(); }, normal},
    {Command::ViewMenu, separator, "", "", nullptr, normal},
    {Command::ViewMenu, ID_MENUMAPSTATISTICS, wxTRANSLATE("Map &Statistics..."), "", [](F& f) { f.ShowMapStatistics(); }, normal},
    {Command::ViewMenu, ID_MENUTERRAINVIEW, wxTRANSLATE("3D &View"), "F7", [](F& f) { f.ShowTerrainView(); }, normal},

    {Command::HelpMenu, ID_MENUMODULEREFERENCE, wxTRANSLATE("&Module Reference"), "F1", [](F& f) { f.ShowModuleReference(); }, normal},
    {Command::HelpMenu, wxID_ABOUT, wxTRANSLATE("&About Texmill"), "", [](F& f) { f.ShowAbout(); }, normal},

    {Command::ContextMenu, ID_CONTEXTADDMODULE, wxTRANSLATE("&Add Noise Module"), "", [](F& f) { f.AddModule(); }, normal},
    {Command::ContextMenu, ID_CONTEXTDELETEMODULE, wxTRANSLATE("&Delete Module"), "", [](F& f) { f.DeleteModule(); }, normal},
    {Command::ContextMenu, ID_CONTEXTEDITITEM, wxTRANSLATE("&Edit Item"), "", [](F& f) { f.GetTreePanel().EditSelectedLabel(); }, normal},
    {Command::ContextMenu, separator, "", "", nullptr, normal},
    {Command::ContextMenu, ID_CONTEXTOPENSETTINGS, wxTRANSLATE("&Open Settings"), "", [](F& f) { f.OpenSettingsWithDialog(); }, normal},
    // The context menu's "Save" always asks for a name.
    {Command::ContextMenu, ID_CONTEXTSAVESETTINGS, wxTRANSLATE("&Save Settings"), "", [](F& f) { f.SaveSettingsAs(); }, normal},
    {Command::ContextMenu, separator, "", "", nullptr, normal},
    {Command::ContextMenu, ID_CONTEXTRENDER, wxTRANSLATE("&Render to Node"), "", [](F& f) { f.RenderSelectedNode(texmill::RenderMode::Texture); }, normal},
    {Command::ContextMenu, ID_CONTEXTSAVEIMAGEAS, wxTRANSLATE("Save Rendered I&mage As..."), "", [](F& f) { f.SaveImageAs(); }, normal},
    {Command::ContextMenu, separator, "", "", nullptr, normal},
    {Command::ContextMenu, ID_CONTEXTPINPREVIEW, wxTRANSLATE("&Pin Preview to This Module"), "", [](F& f) { f.GetRenderController().PinPreview(); }, normal},
    {Command::ContextMenu, ID_CONTEXTUNPINPREVIEW, wxTRANSLATE("&Unpin Preview"), "", [](F& f) { f.GetRenderController().UnpinPreview(); }, normal},
  };
  return commands;
}

// Collects the windows that can take the keyboard focus right now, in the order MoveFocus walks
// them. The list is made anew on each call because panels and controls can be hidden, shown,
// enabled or disabled in between.
std::vector<wxWindow*> TexmillFrame::FocusStops() const
{
  texmill::ColourPanel& colours = *m_colourPanel;
  // The order here is the order of the walk: the tree, the parameter grid and its points table,
  // the colour controls, the render button, then the preview. A new control goes where the user
  // should reach it.
  const std::vector<wxWindow*> all = {
    m_treePanel->GetTreeCtrl(),        m_parameterPanel->GetGrid(),   m_parameterPanel->GetPoints()->GetTable(),
    colours.GetGradientBar(),          colours.GetListBox(),          colours.GetEntryText(),
    colours.GetAddPointButton(),       colours.GetRemoveButton(),     colours.GetSurfaceRadioBox(),
    colours.GetSeamlessCheckBox(),     m_buttonRender,                m_previewPanel->GetPreviewArea(),
  };
  std::vector<wxWindow*> stops;
  for (wxWindow* window : all) {
    // The null test has to come first, as the other two call into the window. IsShownOnScreen also
    // fails when a parent is hidden, so a control inside a hidden panel is passed over although it
    // is not hidden itself.
    if (window != nullptr && window->IsShownOnScreen() && window->IsEnabled()) {
      stops.push_back(window);
    }
  }
  return stops;
}

// Moves the focus one stop on or back, going round at either end. Returns false, with the focus
// left where it was, only when there is no stop at all.
bool TexmillFrame::MoveFocus(bool forward)
{
  const std::vector<wxWindow*> stops = FocusStops();
  // This also protects the arithmetic below, which takes one from the size and divides by it.
  if (stops.empty()) {
    return false;
  }
  // The stop that holds the focus (an open editor belongs to its tree or
  // grid); from anywhere else, the first or the last.
  wxWindow* focus = FindFocus();
  const auto at = std::find_if(stops.begin(), stops.end(), [focus](wxWindow* stop) {
    // IsDescendant asks whether its argument lies inside the stop, not the other way round. A null
    // focus, when no window of the program has it, matches no stop and is treated like a focus
    // elsewhere.
    return focus != nullptr && (stop == focus || stop->IsDescendant(focus));
  });
  std::size_t next = 0;
  if (at == stops.end()) {
    next = forward ? 0 : stops.size() - 1;
  } else {
    const std::size_t here = static_cast<std::size_t>(at - stops.begin());
    // The size is added before one is taken away because the index is unsigned and would wrap
    // below zero. With 12 stops, going back from 0 gives (0 + 11) % 12 = 11, and going on from 11
    // gives 12 % 12 = 0. A single stop leads back to itself.
    next = forward ? (here + 1) % stops.size() : (here + stops.size() - 1) % stops.size();
  }
  // The focus goes to the stop itself, even when it was in a child of the stop before.
  stops[next]->SetFocus();
  return true;
}
