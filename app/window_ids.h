// window_ids.h: identifiers of the main window's controls and commands.

#ifndef TEXMILL_APP_WINDOW_IDS_H
#define TEXMILL_APP_WINDOW_IDS_H

#include <wx/defs.h>

/// The controls. Clear of the toolkit's reserved range and of the timers.
enum ControlId : int
{
  ID_PANELSRC = wxID_HIGHEST + 1,
  ID_TREEPANEL,
  ID_TREECTRL,
  ID_STATICLINEDIV,
  ID_PANEL2,
  ID_LISTBOXCOLORS,
  ID_TEXTCTRLCOLOR,
  ID_BUTTONCOLORADD,
  ID_BUTTONCOLORREMOVE,
  ID_RADIOBOXSURFACE,
  ID_CHECKBOXSEAM,
  ID_PREVIEWPANEL,
  ID_STATICBITMAP,
  ID_BUTTONRENDER,
  ID_GAUGE,
  ID_STATUSBAR,
};

/// The commands without a stock identifier of the toolkit; Open, Save,
/// Save As, Quit and About use wxID_OPEN, wxID_SAVE, wxID_SAVEAS,
/// wxID_EXIT and wxID_ABOUT.
enum CommandId : int
{
  ID_MENUSAVEIMAGE = wxID_HIGHEST + 100,
  ID_MENUSAVEIMAGEAS,
  ID_MENURENDER,
  ID_MENURENDERGRAYSCALE,
  ID_MENURENDERNORMALS,
  ID_MENUEXPORTTERRAIN,
  ID_MENUEXPORTRAW,
  ID_MENUEXPORTPNG16,
  ID_MENUEXPORTR16,
  ID_MENUEXPORTTIFF,
  ID_MENUEXPORTEXR,
  ID_MENUADDMODULE,
  ID_MENUDELETEMODULE,
  ID_MENUAUTORENDER,
  ID_MENUZOOMQUARTER,
  ID_MENUZOOMHALF,
  ID_MENUZOOMONE,
  ID_MENUZOOMDOUBLE,
  ID_MENUMAPSTATISTICS,
  ID_CONTEXTADDMODULE,
  ID_CONTEXTDELETEMODULE,
  ID_CONTEXTEDITITEM,
  ID_CONTEXTOPENSETTINGS,
  ID_CONTEXTSAVESETTINGS,
  ID_CONTEXTRENDER,
  ID_CONTEXTSAVEIMAGEAS,
};

/// The auto-render timer's fixed identifier.
const int ID_AUTORENDERTIMER = 1500;
/// The timer that starts an automatic render once changes pause.
const int ID_CHANGETIMER = 1501;
/// The timer that writes the recovery copy after a change.
const int ID_RECOVERYTIMER = 1502;

#endif
