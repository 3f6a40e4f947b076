// The window's commands, one line each: the menu bar, the context menu,
// the accelerators and the frame's key hook are made from this table.

#include "app/texmill_frame.h"

#include <wx/intl.h>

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
    {Command::FileMenu, ID_MENUEXPORTTERRAIN, wxTRANSLATE("Export &TerraGen Terrain File..."), "", [](F& f) { f.ExportTerrain(); }, normal},
    {Command::FileMenu, ID_MENUEXPORTRAW, wxTRANSLATE("Export Raw &Heightfield File..."), "", [](F& f) { f.ExportRaw(); }, normal},
    {Command::FileMenu, ID_MENUEXPORTPNG16, wxTRANSLATE("Export 16-bit &PNG Heightmap..."), "", [](F& f) { f.ExportHeightPng16(); }, normal},
    {Command::FileMenu, ID_MENUEXPORTR16, wxTRANSLATE("Export R&16 Heightmap..."), "", [](F& f) { f.ExportHeightR16(); }, normal},
    {Command::FileMenu, ID_MENUEXPORTTIFF, wxTRANSLATE("Export 32-bit &Float TIFF Heightmap..."), "", [](F& f) { f.ExportHeightTiff(); }, normal},
    {Command::FileMenu, ID_MENUEXPORTEXR, wxTRANSLATE("Export 32-bit Float &EXR Heightmap..."), "", [](F& f) { f.ExportHeightExr(); }, normal},
    {Command::FileMenu, separator, "", "", nullptr, normal},
    {Command::FileMenu, wxID_EXIT, wxTRANSLATE("&Quit"), "Alt-F4", [](F& f) { f.Close(); }, normal},

    // Named after the step they undo and redo by the history.
    {Command::EditMenu, wxID_UNDO, wxTRANSLATE("&Undo"), "Ctrl+Z", [](F& f) { f.Undo(); }, normal},
    {Command::EditMenu, wxID_REDO, wxTRANSLATE("&Redo"), "Ctrl+Y", [](F& f) { f.Redo(); }, normal},
    {Command::EditMenu, separator, "", "", nullptr, normal},
    {Command::EditMenu, ID_MENUADDMODULE, wxTRANSLATE("Add Noise &Module"), "Ctrl+M", [](F& f) { f.AddModule(); }, normal},
    {Command::EditMenu, ID_MENUDELETEMODULE, wxTRANSLATE("&Delete Noise Module"), "Ctrl+R", [](F& f) { f.DeleteModule(); }, normal},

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

    {Command::HelpMenu, wxID_ABOUT, wxTRANSLATE("&About Texmill"), "F1", [](F& f) { f.ShowAbout(); }, normal},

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
