// The window's commands, one line each: the menu bar, the context menu,
// the accelerators and the frame's key hook are made from this table.

#include "app/texmill_frame.h"

#include "render/output_formats.h"

#include <wx/intl.h>

namespace
{

// A height-field export: its menu text is the output format's.
template <texmill::RenderMode mode>
TexmillFrame::Command ExportCommand(int id)
{
  return {TexmillFrame::Command::FileMenu, id, texmill::OutputFormatOfMode(mode)->menuText, "",
          [](TexmillFrame& frame) { frame.ExportHeightField(mode); }, wxITEM_NORMAL};
}

} // namespace

const std::vector<TexmillFrame::Command>& TexmillFrame::Commands()
{
  using F = TexmillFrame;
  const wxItemKind normal = wxITEM_NORMAL;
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
    {Command::FileMenu, ID_MENURENDERNORMALS, wxTRANSLATE("Render &Normal Map"), "", [](F& f) { f.RenderSelectedNode(texmill::RenderMode::Normals); }, normal},
    ExportCommand<texmill::RenderMode::Terrain>(ID_MENUEXPORTTERRAIN),
    ExportCommand<texmill::RenderMode::Raw>(ID_MENUEXPORTRAW),
    ExportCommand<texmill::RenderMode::HeightPng>(ID_MENUEXPORTPNG16),
    ExportCommand<texmill::RenderMode::HeightR16>(ID_MENUEXPORTR16),
    ExportCommand<texmill::RenderMode::HeightTiff>(ID_MENUEXPORTTIFF),
    ExportCommand<texmill::RenderMode::HeightExr>(ID_MENUEXPORTEXR),
    {Command::FileMenu, separator, "", "", nullptr, normal},
    {Command::FileMenu, wxID_EXIT, wxTRANSLATE("&Quit"), "Alt-F4", [](F& f) { f.Close(); }, normal},

    // Named after the step they undo and redo by the history.
    {Command::EditMenu, wxID_UNDO, wxTRANSLATE("&Undo"), "Ctrl+Z", [](F& f) { f.Undo(); }, normal},
    {Command::EditMenu, wxID_REDO, wxTRANSLATE("&Redo"), "Ctrl+Y", [](F& f) { f.Redo(); }, normal},
    {Command::EditMenu, separator, "", "", nullptr, normal},
    {Command::EditMenu, ID_MENUADDMODULE, wxTRANSLATE("Add Noise &Module"), "Ctrl+M", [](F& f) { f.AddModule(); }, normal},
    {Command::EditMenu, ID_MENUDELETEMODULE, wxTRANSLATE("&Delete Noise Module"), "Ctrl+R", [](F& f) { f.DeleteModule(); }, normal},
    {Command::EditMenu, ID_MENUMOVEMODULEUP, wxTRANSLATE("Move Module &Up"), "Alt+Up", [](F& f) { f.MoveModule(-1); }, normal},
    {Command::EditMenu, ID_MENUMOVEMODULEDOWN, wxTRANSLATE("Move Module &Down"), "Alt+Down", [](F& f) { f.MoveModule(1); }, normal},

    {Command::ViewMenu, ID_MENUAUTORENDER, wxTRANSLATE("Auto Render"), "F6", [](F& f) { f.ToggleAutoRender(); }, wxITEM_CHECK},
    {Command::ViewMenu, separator, "", "", nullptr, normal},
    {Command::ViewMenu, ID_MENUZOOMQUARTER, wxTRANSLATE("Zoom 1:&4"), "Alt+4", [](F& f) { f.GetPreviewPanel().SetZoom(0.25f); }, normal},
    {Command::ViewMenu, ID_MENUZOOMHALF, wxTRANSLATE("Zoom 1:&2"), "Alt+3", [](F& f) { f.GetPreviewPanel().SetZoom(0.5f); }, normal},
    {Command::ViewMenu, ID_MENUZOOMONE, wxTRANSLATE("Zoom 1:&1"), "Alt+2", [](F& f) { f.GetPreviewPanel().SetZoom(1.0f); }, normal},
    {Command::ViewMenu, ID_MENUZOOMDOUBLE, wxTRANSLATE("&Zoom 2:1"), "Alt+1", [](F& f) { f.GetPreviewPanel().SetZoom(2.0f); }, normal},
    {Command::ViewMenu, ID_MENUZOOMFIT, wxTRANSLATE("Zoom to &Fit"), "Alt+0", [](F& f) { f.GetPreviewPanel().SetZoomToFit(); }, normal},
    {Command::ViewMenu, separator, "", "", nullptr, normal},
    {Command::ViewMenu, ID_MENUPINPREVIEW, wxTRANSLATE("&Pin Preview to This Module"), "", [](F& f) { f.PinPreview(); }, normal},
    {Command::ViewMenu, ID_MENUUNPINPREVIEW, wxTRANSLATE("&Unpin Preview"), "", [](F& f) { f.UnpinPreview(); }, normal},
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
    {Command::ContextMenu, ID_CONTEXTPINPREVIEW, wxTRANSLATE("&Pin Preview to This Module"), "", [](F& f) { f.PinPreview(); }, normal},
    {Command::ContextMenu, ID_CONTEXTUNPINPREVIEW, wxTRANSLATE("&Unpin Preview"), "", [](F& f) { f.UnpinPreview(); }, normal},
  };
  return commands;
}
