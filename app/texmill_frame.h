// texmill_frame.h: the main window. It owns the controls, the state of the
// current project, the auto-render timer and every command handler. The
// handlers of each area live in their own source file (frame_*.cpp).

#ifndef TEXMILL_APP_TEXMILL_FRAME_H
#define TEXMILL_APP_TEXMILL_FRAME_H

#include "app/frame_adapters.h"
#include "app/preview_bitmap.h"
#include "app/project_history.h"
#include "app/map_statistics_window.h"
#include "project/recovery.h"
#include "render/render_job.h"
#include "render/value_readers.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxGauge;
class wxListBox;
class wxPanel;
class wxRadioBox;
class wxScrolledWindow;
class wxStaticBitmap;
class wxStaticLine;
class wxStatusBar;
class wxTextCtrl;

// Control and command identifiers, taken from the toolkit's counter during
// static initialisation, in this order.
extern const long ID_TREECTRL;
extern const long ID_STATICLINEDIV;
extern const long ID_LISTBOXCOLORS;
extern const long ID_TEXTCTRLCOLOR;
extern const long ID_BUTTONCOLORADD;
extern const long ID_BUTTONCOLORREMOVE;
extern const long ID_RADIOBOXSURFACE;
extern const long ID_CHECKBOXSEAM;
extern const long ID_PANEL2;
extern const long ID_STATICBITMAP;
extern const long ID_BUTTONRENDER;
extern const long ID_GAUGE;
extern const long ID_PANELSRC;
extern const long ID_MENUOPENSETTINGS;
extern const long ID_MENUSAVESETTINGS;
extern const long ID_MENUSAVESETTINGSAS;
extern const long ID_MENUSAVEIMAGE;
extern const long ID_MENUSAVEIMAGEAS;
extern const long ID_MENURENDER;
extern const long ID_MENURENDERGRAYSCALE;
extern const long ID_MENURENDERNORMALS;
extern const long ID_MENUEXPORTTERRAIN;
extern const long ID_MENUEXPORTRAW;
extern const long ID_MENUQUIT;
extern const long ID_MENUADDMODULE;
extern const long ID_MENUDELETEMODULE;
extern const long ID_MENUAUTORENDER;
extern const long ID_MENUZOOMQUARTER;
extern const long ID_MENUZOOMHALF;
extern const long ID_MENUZOOMONE;
extern const long ID_MENUZOOMDOUBLE;
extern const long ID_MENUABOUT;
extern const long ID_STATUSBAR;
extern const long ID_CONTEXTADDMODULE;
extern const long ID_CONTEXTDELETEMODULE;
extern const long ID_CONTEXTEDITITEM;
extern const long ID_CONTEXTOPENSETTINGS;
extern const long ID_CONTEXTSAVESETTINGS;
extern const long ID_CONTEXTRENDER;
extern const long ID_CONTEXTSAVEIMAGEAS;
extern const long ID_MENUMAPSTATISTICS;
extern const long ID_MENUEXPORTPNG16;
extern const long ID_MENUEXPORTR16;
extern const long ID_MENUEXPORTTIFF;

/// The smallest the preview's scrolled area gets as the window shrinks.
const int kPreviewAreaMinSide = 128;

/// The auto-render timer's fixed identifier.
const int ID_AUTORENDERTIMER = 1500;
/// The timer that starts an automatic render once changes pause.
const int ID_CHANGETIMER = 1501;
/// How long after the last change an automatic render starts.
const int kChangeDelayMs = 300;
/// The timer that writes the recovery copy after a change.
const int ID_RECOVERYTIMER = 1502;
/// How long after the first unsaved change the recovery copy is written.
const int kRecoveryDelayMs = 1000;

class TexmillFrame : public wxFrame
{
public:
  /// decimalComma: write the built-in default numbers with a decimal comma.
  TexmillFrame(wxWindow* parent, wxWindowID id = wxID_ANY, bool decimalComma = false);
  ~TexmillFrame() override;

  // --- Interfaces of the core, backed by the controls -----------------------
  texmill::ProjectTree& GetProject() { return *m_project; }
  texmill::StatusSink& GetStatus() { return *m_status; }
  texmill::ColourListView& GetColourList() { return *m_colourList; }
  noise::utils::Progress& GetProgress() { return *m_progress; }
  texmill::GaugeProgress& GetGaugeProgress() { return *m_progress; }
  /// Runs a render's long steps on other threads (all hardware threads by
  /// default) while the event loop goes on.
  texmill::ThreadedRunner& GetRunner() { return *m_runner; }
  texmill::ValueReaders& GetReaders() { return *m_readers; }
  bool IsDecimalComma() const { return m_decimalComma; }

  // --- Render and preview (frame_render.cpp) ---------------------------------
  /// mode: "Default", "Grayscale", "Normals", "Terr" or "Raw".
  void RenderSelectedNode(const wxString& mode);
  void RefreshPreview();
  /// Stops the running render, if any: its workers stop within
  /// milliseconds and it ends with "Render cancelled.".
  void CancelRender();
  /// Marks the project changed; with Auto Render on, an automatic render
  /// follows kChangeDelayMs after the last change, and a running automatic
  /// render is cancelled.
  void ProjectChanged();

  // Value readers: forward to the ValueReaders. A failure shows its line; it
  // leaves the render guard alone.
  texmill::Reading<double> ParseDouble(const wxString& label);
  texmill::Reading<int> ParseBoundedInt(const wxString& label, int lower, int upper);
  texmill::Reading<int> ParseQuality(const wxString& label);
  texmill::Reading<bool> ParseBool(const wxString& label);
  /// Against the module name list; the modules built so far are all listed
  /// modules but the one being built.
  texmill::Reading<int> ParseSourceModule(const wxString& label);
  texmill::Reading<int> ParseSourceModule(const wxString& label, int builtCount);
  texmill::Reading<std::vector<double>> ParseControlPoints(const wxString& label, int minCount);
  /// On success also stores the image size and project name and sets the
  /// title to "Texmill - " and the name.
  bool ParseProjectLabel(const wxString& label);

  // --- Modules (frame_modules.cpp) -------------------------------------------
  void AddModule();
  void DeleteModule();

  // --- Settings file (frame_settings.cpp) ------------------------------------
  void SaveSettingsFile(const wxString& fileName);
  /// Loads the file, with the Open command's messages when it is refused;
  /// returns whether it was loaded.
  bool LoadSettingsFile(const wxString& fileName);
  /// What the Open command does once it has a file name: loads it, says
  /// why when it is missing or refused, and lists it among the recent
  /// files when it loaded. Also for a file named on the command line and
  /// for a recent file chosen from the menu.
  bool OpenSettingsFile(const wxString& fileName);

  // --- Recent files (frame_settings.cpp) -------------------------------------
  /// At most this many recent files are listed.
  static const int kRecentFilesMax = 6;
  /// Puts the file first in the recent files, in the File menu and in the
  /// user's configuration.
  void AddRecentFile(const wxString& fileName);
  const wxFileHistory& GetRecentFiles() const { return m_recentFiles; }

  // --- Image saving and exports (frame_export.cpp) ---------------------------
  void SaveImage();
  void SaveImageAs();
  void ExportTerrain();
  void ExportRaw();
  /// The height maps for game engines and GIS tools: 16-bit PNG, R16 and
  /// 32-bit float TIFF.
  void ExportHeightPng16();
  void ExportHeightR16();
  void ExportHeightTiff();

  /// Saves as "Save Settings" does: to the remembered file, or to one asked
  /// for. True when the project was written.
  bool SaveProject();

  // --- History ---------------------------------------------------------------
  /// Every change to the project is a step here; Undo and Redo in the Edit
  /// menu go back and forth.
  texmill::ProjectHistory& GetHistory() { return *m_history; }
  texmill::SurfaceSettings& GetSurfaceSettings() { return *m_surfaceSettings; }
  void Undo();
  void Redo();

  // --- Recovery ----------------------------------------------------------------
  texmill::RecoveryFile& GetRecoveryFile() { return *m_recovery; }
  wxTimer& GetRecoveryTimer() { return m_recoveryTimer; }
  /// Writes the recovery copy now while there are unsaved changes, and
  /// removes it otherwise.
  void UpdateRecoveryFile();
  /// At start: offers the recovery copies that windows left behind, newest
  /// first, until one is restored. True when one was.
  bool OfferRecovery();
  /// Opens a recovery copy as an unsaved project with the settings file
  /// name it had.
  void RestoreProject(const texmill::SettingsDescription& settings, const texmill::RecoveryInfo& info);

  // --- Unsaved changes -------------------------------------------------------
  /// The project changed since it was started, loaded or saved: labels,
  /// modules, colour list, surface or Seamless. The title then ends with
  /// " *".
  bool IsModified() const { return m_modified; }
  void SetModified(bool modified);
  /// Shows the title, with " *" while the project has unsaved changes.
  void ShowTitle(const wxString& title);
  /// With unsaved changes, asks "Save changes to the project?" (Save,
  /// Discard, Cancel). True when the caller may go on: nothing to save,
  /// saved, or discarded.
  bool AskToSaveChanges();

  // --- Map statistics (frame_render.cpp) ---------------------------------------
  /// Opens the statistics window, or raises it when it is open.
  void ShowMapStatistics();
  /// The open statistics window, or null.
  texmill::MapStatisticsWindow* GetStatisticsWindow() const { return m_statisticsWindow.get(); }

  // --- About box ---------------------------------------------------------------
  void ShowAbout();

  // --- Handlers, bound with Connect in the constructor ------------------------
  // Project tree (this file's own source)
  void OnTreeBeginLabelEdit(wxTreeEvent& event);
  void OnTreeEndLabelEdit(wxTreeEvent& event);
  void OnTreeSelectionChanged(wxTreeEvent& event);
  void OnTreeKeyDown(wxTreeEvent& event);
  /// Keys as the characters they type in the tree: navigation, F2 and
  /// Enter, and a printable character that starts an edit.
  void OnTreeChar(wxKeyEvent& event);
  void OnTreeItemMenu(wxTreeEvent& event);
  // Colour list (frame_colours.cpp)
  void OnColourListDoubleClick(wxCommandEvent& event);
  void OnAddColourPoint(wxCommandEvent& event);
  void OnRemoveColourPoint(wxCommandEvent& event);
  // Surface
  void OnSurfaceSelected(wxCommandEvent& event);
  void OnSeamlessClicked(wxCommandEvent& event);
  // Render (frame_render.cpp)
  void OnRenderButton(wxCommandEvent& event);
  void OnRenderMenu(wxCommandEvent& event);
  void OnRenderGrayscale(wxCommandEvent& event);
  void OnRenderNormals(wxCommandEvent& event);
  void OnContextRender(wxCommandEvent& event);
  void OnZoomQuarter(wxCommandEvent& event);
  void OnZoomHalf(wxCommandEvent& event);
  void OnZoomOne(wxCommandEvent& event);
  void OnZoomDouble(wxCommandEvent& event);
  void OnMapStatistics(wxCommandEvent& event);
  // Settings file (frame_settings.cpp); the context menu's "Open" and "Save"
  // share OnOpenSettings and OnSaveSettingsAs.
  void OnOpenSettings(wxCommandEvent& event);
  void OnSaveSettings(wxCommandEvent& event);
  void OnSaveSettingsAs(wxCommandEvent& event);
  void OnRecentFile(wxCommandEvent& event);
  // Image and exports (frame_export.cpp)
  void OnSaveImage(wxCommandEvent& event);
  void OnSaveImageAs(wxCommandEvent& event);
  void OnContextSaveImageAs(wxCommandEvent& event);
  void OnExportTerrain(wxCommandEvent& event);
  void OnExportRaw(wxCommandEvent& event);
  void OnExportHeightPng16(wxCommandEvent& event);
  void OnExportHeightR16(wxCommandEvent& event);
  void OnExportHeightTiff(wxCommandEvent& event);
  // Modules (frame_modules.cpp)
  void OnAddModule(wxCommandEvent& event);
  void OnDeleteModule(wxCommandEvent& event);
  void OnContextAddModule(wxCommandEvent& event);
  void OnContextDeleteModule(wxCommandEvent& event);
  // Window
  void OnQuit(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnAutoRender(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnEditItem(wxCommandEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnChangeTimer(wxTimerEvent& event);
  void OnRecoveryTimer(wxTimerEvent& event);
  void OnUndo(wxCommandEvent& event);
  void OnRedo(wxCommandEvent& event);
  /// Keys of the frame's commands, before the focused control sees them.
  void OnCharHook(wxKeyEvent& event);

  // --- Keys --------------------------------------------------------------------
  /// Makes a key (wxACCEL_* flags and a key code) send the command to the
  /// frame wherever the focus is. The menus' accelerators are added when
  /// the menu bar is built.
  void AddFrameKey(int flags, int keyCode, int command);

  // --- Controls ------------------------------------------------------------------
  wxPanel* GetSourcePanel() const { return m_panelSrc; }
  wxTreeCtrl* GetTreeCtrl() const { return m_tree; }
  wxStaticLine* GetDividerLine() const { return m_divider; }
  wxPanel* GetColourPanel() const { return m_panelColours; }
  wxListBox* GetColourListBox() const { return m_listColours; }
  wxTextCtrl* GetColourTextCtrl() const { return m_textColour; }
  wxButton* GetAddPointButton() const { return m_buttonAdd; }
  wxButton* GetRemoveButton() const { return m_buttonRemove; }
  wxRadioBox* GetSurfaceRadioBox() const { return m_radioSurface; }
  wxCheckBox* GetSeamlessCheckBox() const { return m_checkSeamless; }
  texmill::PreviewBitmap* GetPreview() const { return m_preview; }
  /// The scrolled area that holds the preview.
  wxScrolledWindow* GetPreviewArea() const { return m_previewArea; }
  wxButton* GetRenderButton() const { return m_buttonRender; }
  wxGauge* GetGauge() const { return m_gauge; }
  wxMenuItem* GetAutoRenderItem() const { return m_autoRenderItem; }
  wxMenu& GetContextMenu() { return m_contextMenu; }
  wxTimer& GetAutoRenderTimer() { return m_timer; }
  wxTimer& GetChangeTimer() { return m_changeTimer; }

  // --- State -------------------------------------------------------------------
  const wxString& GetProjectName() const { return m_state.projectName; }
  void SetProjectName(const wxString& name) { m_state.projectName = name; }
  std::uint32_t GetImageWidth() const { return m_state.width; }
  std::uint32_t GetImageHeight() const { return m_state.height; }
  void SetImageSize(std::uint32_t width, std::uint32_t height)
  {
    m_state.width = width;
    m_state.height = height;
  }
  float GetZoom() const { return m_zoom; }
  void SetZoom(float zoom) { m_zoom = zoom; }
  bool IsRendering() const { return m_state.rendering; }
  void SetRendering(bool rendering) { m_state.rendering = rendering; }
  bool IsChanged() const { return m_state.changed; }
  void SetChanged(bool changed) { m_state.changed = changed; }
  bool IsFirstSelection() const { return m_firstSelection; }
  void SetFirstSelection(bool first) { m_firstSelection = first; }
  bool IsSizeWarning() const { return m_state.sizeWarning; }
  void SetSizeWarning(bool warning) { m_state.sizeWarning = warning; }
  wxArrayString& GetModuleNames() { return m_state.moduleNames; }
  const wxString& GetTerrainFileName() const { return m_state.terrainFileName; }
  void SetTerrainFileName(const wxString& name) { m_state.terrainFileName = name; }
  const wxString& GetRawFileName() const { return m_state.rawFileName; }
  void SetRawFileName(const wxString& name) { m_state.rawFileName = name; }
  const wxString& GetHeightFileName() const { return m_state.heightFileName; }
  const wxString& GetImageFileName() const { return m_imageFileName; }
  void SetImageFileName(const wxString& name) { m_imageFileName = name; }
  int GetImageFileType() const { return m_imageFileType; }
  void SetImageFileType(int type) { m_imageFileType = type; }
  const wxString& GetSettingsFileName() const { return m_settingsFileName; }
  void SetSettingsFileName(const wxString& name) { m_settingsFileName = name; }
  wxImage& GetCurrentImage() { return m_image; }
  wxBitmap& GetPreviewBitmap() { return m_previewBitmap; }

  /// For tests: when set, the auto-render timer calls this instead of
  /// RenderSelectedNode, with the mode it would have rendered in.
  void SetAutoRenderHook(std::function<void(const wxString&)> hook) { m_autoRenderHook = std::move(hook); }

private:
  void BuildMenuBar();
  void BuildContextMenu();
  /// Asks for the height map's file and renders it in the mode.
  void ExportHeightMap(const wxString& wildcard, const char* mode);
  void ConnectHandlers();
  /// The automatic render: when Auto Render is on and the project changed.
  void AutoRender();
  /// Adds the accelerator of every item of the menu, its submenus included.
  void AddMenuKeys(wxMenu* menu);
  /// Lists the recent files in the File menu, between the last group of
  /// commands and Quit.
  void RefreshRecentFilesMenu();
  /// Keeps the recent files in the user's configuration, if there is one.
  void SaveRecentFiles();
  /// Opens the label editor of the selected tree item, if any; a typed
  /// character (not 0) replaces the value there, as in a spreadsheet cell.
  void EditSelectedLabel(wxChar typed = 0);
  /// After every step made, undone or redone.
  void ProjectStep();
  /// Selects the value of the "key=value" text in the open label editor.
  void SelectEditedValue();

  bool m_decimalComma;

  // Controls (owned by the toolkit).
  wxPanel* m_panelSrc;
  wxTreeCtrl* m_tree;
  wxStaticLine* m_divider;
  wxPanel* m_panelColours;
  wxListBox* m_listColours;
  wxTextCtrl* m_textColour;
  wxButton* m_buttonAdd;
  wxButton* m_buttonRemove;
  wxRadioBox* m_radioSurface;
  wxCheckBox* m_checkSeamless;
  wxScrolledWindow* m_previewArea;
  texmill::PreviewBitmap* m_preview;
  wxButton* m_buttonRender;
  wxGauge* m_gauge;
  wxStatusBar* m_statusBar;
  wxMenuItem* m_autoRenderItem;
  wxBoxSizer* m_panelRow;
  wxBoxSizer* m_mainColumn;
  wxBoxSizer* m_treeColumn;

  // Adapters over the controls.
  std::unique_ptr<texmill::TreeCtrlProject> m_project;
  std::unique_ptr<texmill::StatusBarSink> m_status;
  std::unique_ptr<texmill::ListBoxColours> m_colourList;
  std::unique_ptr<texmill::GaugeProgress> m_progress;
  std::unique_ptr<texmill::GaugeLoop> m_gaugeLoop;
  std::unique_ptr<texmill::ThreadedRunner> m_runner;
  std::unique_ptr<texmill::ValueReaders> m_readers;
  std::unique_ptr<texmill::WindowSurfaceSettings> m_surfaceSettings;
  std::unique_ptr<texmill::ProjectParts> m_parts;
  std::unique_ptr<texmill::ProjectHistory> m_history;
  std::unique_ptr<texmill::RecoveryFile> m_recovery;
  wxTimer m_recoveryTimer;
  /// The surface as the last step left it, the "before" of the next one.
  int m_surface = 0;
  /// A character typed into the label editor as it opened: the value's
  /// selection must not swallow it.
  bool m_editorTyped = false;

  // State.
  /// Project name, image size, render guard, changed and size warning
  /// flags, module name list and export file names: what a render reads
  /// and writes, kept in the form the render job takes it.
  texmill::RenderState m_state;
  float m_zoom;
  bool m_firstSelection;
  wxString m_imageFileName;
  int m_imageFileType;
  wxString m_settingsFileName;
  bool m_modified = false;
  wxString m_baseTitle;
  wxImage m_image;
  wxBitmap m_previewBitmap;
  wxTimer m_timer;
  wxTimer m_changeTimer;
  /// The running render was started by the auto-render timers.
  bool m_autoRendering = false;
  wxMenu m_contextMenu;
  wxFileHistory m_recentFiles;
  wxMenu* m_fileMenu;
  wxMenu* m_editMenu = nullptr;
  /// The separator after the recent files; null while there are none.
  wxMenuItem* m_recentFilesEnd;

  std::function<void(const wxString&)> m_autoRenderHook;
  /// The window was asked to close while a render ran: it closes when the
  /// render has stopped.
  bool m_closeAfterRender = false;
  /// Closing the window destroys it, which clears the reference.
  wxWeakRef<texmill::MapStatisticsWindow> m_statisticsWindow;

  /// A key that sends a command to the frame.
  struct FrameKey
  {
    int flags; ///< wxACCEL_ALT, wxACCEL_CTRL, wxACCEL_SHIFT
    int keyCode;
    int command;
  };
  std::vector<FrameKey> m_frameKeys;

  wxDECLARE_EVENT_TABLE();
};

#endif
