// texmill_frame.h: the main window, a coordinator of its panels.
//
// The panels (app/panels/) own their controls and handlers: the project
// tree, the colour list with the surface choice, and the preview with its
// zoom and gauge. The frame keeps the menu bar (made from the command
// table in frame_commands.cpp) and the status bar, holds the project's
// document (project_document.h: file, unsaved mark, history, recovery copy,
// recent files) and the render controller (render_controller.h), and offers
// the operations of the commands: render (frame_render.cpp), settings files
// (frame_settings.cpp), pictures and height fields (frame_export.cpp) and
// modules (frame_modules.cpp).

#ifndef TEXMILL_APP_TEXMILL_FRAME_H
#define TEXMILL_APP_TEXMILL_FRAME_H

#include "app/map_statistics_window.h"
#include "app/module_reference_window.h"
#include "app/view3d/terrain_view_window.h"
#include "app/panels/colour_panel.h"
#include "app/panels/panel_host.h"
#include "app/panels/parameter_panel.h"
#include "app/panels/preview_panel.h"
#include "app/panels/tree_panel.h"
#include "app/project_document.h"
#include "app/render_controller.h"
#include "app/typing_history.h"
#include "app/window_ids.h"
#include "render/value_readers.h"

#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class wxButton;
class wxTextEntry;
class wxSplitterWindow;

/// How long after the first unsaved change the recovery copy is written.
const int kRecoveryDelayMs = 1000;

/// How long the render button, just turned back from its cancel button,
/// ignores clicks: they were meant for the cancel button.
const int kRenderButtonSettleMs = 500;

/// The window's first size where the screen has room for it, and the
/// least it can be made.
const int kWindowWidth = 1280;
const int kWindowHeight = 800;
const int kWindowMinWidth = 640;
const int kWindowMinHeight = 480;
/// The first widths of the tree and parameter columns, and the room the
/// colour list gets beyond its least height.
const int kTreeColumnWidth = 360;
const int kParameterColumnWidth = 320;
const int kColourRowsExtra = 80;

class TexmillFrame : public wxFrame, private texmill::PanelHost, private texmill::DocumentListener
{
public:
  /// decimalComma: write the built-in default numbers with a decimal comma.
  TexmillFrame(wxWindow* parent, wxWindowID id = wxID_ANY, bool decimalComma = false);
  ~TexmillFrame() override;

  // --- Panels ------------------------------------------------------------------
  texmill::TreePanel& GetTreePanel() { return *m_treePanel; }
  texmill::ColourPanel& GetColourPanel() { return *m_colourPanel; }
  texmill::PreviewPanel& GetPreviewPanel() { return *m_previewPanel; }
  texmill::ParameterPanel& GetParameterPanel() { return *m_parameterPanel; }

  // --- The core's interfaces, backed by the panels -----------------------------
  texmill::ProjectTree& GetProject() { return m_treePanel->GetProject(); }
  texmill::ColourListView& GetColourList() { return m_colourPanel->GetColourList(); }
  texmill::StatusSink& GetStatus() { return *m_status; }
  /// Runs a render's long steps on other threads while the event loop goes on.
  texmill::ThreadedRunner& GetRunner() { return *m_runner; }
  /// Renders on demand and after edits, the pinned module, the last results.
  texmill::RenderController& GetRenderController() { return *m_render; }
  bool IsDecimalComma() const { return m_decimalComma; }

  // --- Render (frame_render.cpp) -----------------------------------------------
  void RenderSelectedNode(texmill::RenderMode mode);
  /// The background of the pinned module's item.
  static wxColour PinnedItemColour();
  /// The render button reads "&Cancel Render" while a render runs, and
  /// cancels it when clicked. Turned back, it ignores clicks for
  /// kRenderButtonSettleMs.
  void ShowRenderRunning(bool running);
  /// The background of the shown module's item, where it is not pinned.
  static wxColour ShownItemColour();
  /// Marks the project changed (RenderController::ProjectChanged).
  void ProjectChanged() override;
  /// Opens the statistics window, or raises it when it is open.
  void ShowMapStatistics();
  /// The open statistics window, or null.
  texmill::MapStatisticsWindow* GetStatisticsWindow() const { return m_statisticsWindow.get(); }
  /// Opens the 3D view, or raises it when it is open.
  void ShowTerrainView();
  /// The open 3D view, or null.
  texmill::TerrainViewWindow* GetTerrainView() const { return m_terrainView.get(); }

  // Value readers: forward to the ValueReaders. A failure shows its line.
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

  // --- Layout (frame_layout.cpp) ------------------------------------------------
  /// Between the preview and the rest, between the tree column and the
  /// parameters, between the tree and the colours.
  wxSplitterWindow* GetPreviewSplitter() const { return m_splitPreview; }
  wxSplitterWindow* GetColumnsSplitter() const { return m_splitColumns; }
  wxSplitterWindow* GetTreeSplitter() const { return m_splitTree; }
  /// Keeps the window's size, place and splitters in the user's
  /// configuration (beside the recent files), if there is one.
  void SaveWindowPlace();

  // --- Modules (frame_modules.cpp) -----------------------------------------------
  void AddModule();
  void DeleteModule();
  /// Moves the selected module one place up (by -1) or down (by 1), as one
  /// step; a refused move says why in the status line.
  void MoveModule(int by);

  // --- The document and its files (frame_settings.cpp, frame_changes.cpp) -------
  /// The project as a document: its parts, history, unsaved mark, file,
  /// recovery copy and recent files.
  texmill::ProjectDocument& GetDocument() { return *m_document; }
  /// The default project, after asking about unsaved changes. False when
  /// the user kept the project.
  bool NewProject();
  /// Opens the n-th shipped example as an unsaved project without a file
  /// name, after asking about unsaved changes. False when it did not open.
  bool OpenExample(std::size_t n);
  /// The folder the examples are read from.
  static wxString ExamplesFolder();
  /// Renders the project just started or loaded once, when Auto Render is
  /// on, so that the preview shows it.
  void RenderFirstPicture();
  void SaveSettingsFile(const wxString& fileName);
  /// Loads the file, with the Open command's messages when it is refused.
  bool LoadSettingsFile(const wxString& fileName);
  /// Loads it, says why when it is missing or refused, and lists it among
  /// the recent files when it loaded: the Open command, a file named on the
  /// command line, a recent file chosen from the menu.
  bool OpenSettingsFile(const wxString& fileName);
  /// The file dialog of a file to write: titled, in the folder used last
  /// (else the project file's), named after the project with extension
  /// (added to a name typed without one when addExtension). The chosen
  /// path, or an empty text when cancelled.
  wxString AskFileToWrite(const wxString& title, const wxString& wildcard, long style, const wxString& extension,
                          bool addExtension = true);
  /// With unsaved changes, asks "Save changes to NAME?" (Save, Discard,
  /// Cancel); an example not changed since it opened asks nothing. True when
  /// the caller may go on. The recovery copy stays until a project replaces
  /// this one or the window closes.
  bool AskToSaveChanges();
  /// Shows the title, with the project's file and " *" while the project
  /// has unsaved changes.
  void ShowTitle(const wxString& title);
  /// Writes the recovery copy now (removes it without unsaved changes), and
  /// tells the user when writing it stops working and when it works again.
  void UpdateRecoveryFile();
  /// At start: offers the recovery copies that windows left behind, newest
  /// first, until one is restored. True when one was.
  bool OfferRecovery();

  // --- Pictures and height fields (frame_export.cpp) ---------------------------
  void SaveImage();
  void SaveImageAs();
  /// Asks for the file of a height-field mode (terrain, raw or a height
  /// map) and renders it there.
  void ExportHeightField(texmill::RenderMode mode);

  void ShowAbout();
  /// Opens the module reference at the selected module or parameter, or
  /// raises it there when it is open.
  void ShowModuleReference();
  /// The open module reference, or null.
  texmill::ModuleReferenceWindow* GetModuleReference() const { return m_moduleReference.get(); }

  // --- Menus, keys and timers --------------------------------------------------------
  /// The tree's context menu.
  wxMenu& GetContextMenu() { return m_contextMenu; }

  /// One command of the window: where it shows, its text and accelerator,
  /// and what it does. A separator has the id wxID_SEPARATOR.
  struct Command
  {
    enum Place
    {
      FileMenu,
      EditMenu,
      ViewMenu,
      HelpMenu,
      ContextMenu
    };
    Place place;
    int id;
    const char* text;
    const char* accelerator; ///< "" for none
    void (*run)(TexmillFrame& frame);
    wxItemKind kind;
  };
  /// Every command, in menu order (frame_commands.cpp).
  static const std::vector<Command>& Commands();

  /// Where Tab and Shift+Tab go, in order: the tree, the parameter grid,
  /// the points table, the gradient bar, the colour list, the entry row,
  /// the surface choice and Seamless, the render button, the preview; only
  /// those shown and enabled (frame_commands.cpp).
  std::vector<wxWindow*> FocusStops() const;
  /// Gives the focus to the next stop (or the one before); false when there
  /// is none.
  bool MoveFocus(bool forward);

private:
  // The window's parts, in the order they are made (texmill_frame.cpp).
  void BuildPanels();
  void BuildMenus();
  void BuildStatusBar();
  /// Sizes the window to the screen and places the splitters, then as the
  /// configuration remembers them.
  void PlaceWindow();
  void RestoreWindowPlace();
  /// Puts the sashes where m_sashPlan says, within the panes' least sizes.
  void ApplySashPlan();

  // PanelHost
  void ShowContextMenu(wxWindow* window, const wxPoint& point) override;

  // Handlers, bound with Bind.
  void OnMenuCommand(wxCommandEvent& event);
  void OnRecentFile(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnRecoveryTimer(wxTimerEvent& event);
  /// Saves as "Save Settings" does: to the project's file, or to one asked
  /// for when it has none. True when the project was written.
  bool SaveProject();
  /// The file dialog of a file to open, as AskFileToWrite's.
  wxString AskFileToOpen(const wxString& title, const wxString& wildcard);
  /// The render controller forgets a module that goes.
  void OnTreeItemDeleted(wxTreeEvent& event);
  // PanelHost: the panels' steps go to the document.
  void RecordStep(std::unique_ptr<texmill::ProjectEdit> edit, bool apply) override;
  // DocumentListener
  void ProjectStepped() override;
  void DocumentStateChanged() override;
  void RecoveryCopyDue(bool due) override;
  void RecentFilesChanged() override;
  /// Keys of the frame's commands, before the focused control sees them.
  void OnCharHook(wxKeyEvent& event);
  /// In an open text editor: Ctrl+Z undoes its own typing, Ctrl+Y and
  /// Ctrl+Shift+Z redo it; true when the key was one of these. Other keys
  /// are followed for the editor's undo.
  bool TypingKey(const wxKeyEvent& event, wxWindow* editor, wxTextEntry& entry);

  // Commands without an operation of their own.
  void OpenSettingsWithDialog();
  void SaveSettingsAs();

  // The render controller's view of the window (frame_render.cpp).
  class RenderWindow;
  std::unique_ptr<texmill::RenderControllerView> MakeRenderWindow();
  /// Watches the mouse on the render button, for IsClickForCancel.
  void WatchRenderButtonPresses();
  /// The render button's click under way was pressed on the cancel button
  /// or less than kRenderButtonSettleMs after it turned back.
  bool IsClickForCancel() const;

  /// Loads a settings file into the window; an example comes in unsaved
  /// and unnamed, any other file as saved there.
  bool LoadProjectFile(const wxString& fileName, bool example);

  /// Lists the recent files in the File menu, between the last group of
  /// commands and Quit.
  void RefreshRecentFilesMenu();

  bool m_decimalComma;
  /// The render button is the cancel button, and when it last turned back.
  bool m_buttonCancels = false;
  std::chrono::steady_clock::time_point m_buttonBack;
  bool m_clickForCancel = false;

  texmill::TreePanel* m_treePanel = nullptr;
  texmill::ColourPanel* m_colourPanel = nullptr;
  texmill::PreviewPanel* m_previewPanel = nullptr;
  texmill::ParameterPanel* m_parameterPanel = nullptr;
  wxButton* m_buttonRender = nullptr;
  wxSplitterWindow* m_splitPreview = nullptr;
  wxSplitterWindow* m_splitColumns = nullptr;
  wxSplitterWindow* m_splitTree = nullptr;
  /// Where the preview, columns and tree sashes go (a negative one from the
  /// right or bottom), and whether they still go there after the next size:
  /// until the user drags one.
  std::array<int, 3> m_sashPlan{{0, 0, 0}};
  bool m_sashPlanPending = false;
  /// Each splitter's length and sash when the plan last placed it.
  std::array<int, 3> m_sashPlanLength{{0, 0, 0}};
  std::array<int, 3> m_sashPlanSet{{0, 0, 0}};
  bool m_sashDragged = false;

  std::unique_ptr<texmill::StatusSink> m_status;
  std::unique_ptr<texmill::ValueReaders> m_readers;
  std::unique_ptr<texmill::ThreadedRunner> m_runner;
  std::unique_ptr<texmill::SurfaceSettings> m_surfaceSettings;
  std::unique_ptr<texmill::ProjectDocument> m_document;
  /// Writes the recovery copy a moment after the first unsaved change.
  wxTimer m_recoveryTimer;

  std::unique_ptr<texmill::RenderControllerView> m_renderWindow;
  std::unique_ptr<texmill::RenderController> m_render;
  wxString m_baseTitle;
  /// The window was asked to close while a render ran: it closes when the
  /// render has stopped.
  bool m_closeAfterRender = false;

  wxMenu m_contextMenu;
  wxMenu* m_fileMenu = nullptr;
  /// The separator after the recent files; null while there are none.
  wxMenuItem* m_recentFilesEnd = nullptr;

  /// A key that sends a command to the frame wherever the focus is.
  struct FrameKey
  {
    int flags; ///< wxACCEL_ALT, wxACCEL_CTRL, wxACCEL_SHIFT
    int keyCode;
    int command;
  };
  std::vector<FrameKey> m_frameKeys;
  /// The open text editor's own typing, for its Ctrl+Z.
  texmill::TypingHistory m_typing;
  wxWeakRef<wxWindow> m_typingEditor;

  /// Closing the window destroys it, which clears the reference.
  wxWeakRef<texmill::MapStatisticsWindow> m_statisticsWindow;
  wxWeakRef<texmill::TerrainViewWindow> m_terrainView;
  wxWeakRef<texmill::ModuleReferenceWindow> m_moduleReference;
};

#endif
