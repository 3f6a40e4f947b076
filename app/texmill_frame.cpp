#include "app/texmill_frame.h"

#include "app/app_icons.h"
#include "project/default_project.h"
#include "project/examples.h"
#include "project/memory_tree.h"
#include "project/settings_file.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/propgrid/propgrid.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textentry.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#ifndef TEXMILL_VERSION
#define TEXMILL_VERSION "unknown"
#endif

namespace
{

/// The render button. Every render turns it into its cancel button and back;
/// the theme fades between looks over a fifth of a second, and every
/// event-loop pass of the render then repaints the button's shaded, blurred
/// frame, which costs several times what the pass does besides. Without
/// the fade the button simply switches.
class RenderButton : public wxButton
{
public:
  RenderButton(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTONRENDER")
  {
#ifdef __WXGTK3__
    GTKApplyCssStyle("* { transition: none; }");
#endif
  }
};

/// The surface and Seamless of the colour panel, for the history's steps.
class PanelSurfaceSettings : public texmill::SurfaceSettings
{
public:
  explicit PanelSurfaceSettings(texmill::ColourPanel& panel) : m_panel(panel) {}
  texmill::RenderSurface GetSurface() const override { return m_panel.GetSurface(); }
  void SetSurface(texmill::RenderSurface surface) override { m_panel.SetSurface(surface); }
  bool IsSeamless() const override { return m_panel.IsSeamless(); }
  void SetSeamless(bool seamless) override { m_panel.SetSeamless(seamless); }

private:
  texmill::ColourPanel& m_panel;
};

} // namespace

TexmillFrame::TexmillFrame(wxWindow* parent, wxWindowID, bool decimalComma)
  : m_decimalComma(decimalComma)
{
  // The identifier argument is not used.
  Create(parent, wxID_ANY, _("Texmill"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_FRAME_STYLE | wxFULL_REPAINT_ON_RESIZE, "wxID_ANY");
  SetIcons(texmill::AppIcons());

  m_renderWindow = MakeRenderWindow();
  m_render.reset(new texmill::RenderController(*m_renderWindow, m_decimalComma));
  m_baseTitle = _("Texmill");
  m_status.reset(new texmill::StatusBarSink(this));
  m_readers.reset(new texmill::ValueReaders(*m_status));

  BuildPanels();
  BuildMenus();
  BuildStatusBar();

  PlaceWindow();

  // Nobody handles the erase event of these windows: with the default
  // background style the toolkit still prepares a drawing context for one
  // on every repaint, looking the window's font and colours up in the
  // theme each time, which makes the repaints of a render's event-loop
  // passes markedly dearer. The theme draws their background as before.
  wxWindow* source = m_splitPreview->GetParent();
  for (wxWindow* window : {static_cast<wxWindow*>(this), source, static_cast<wxWindow*>(GetStatusBar())}) {
    window->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
  }

  // The workers stay a little below the window's thread, which then
  // answers at once however busy they are.
  m_runner.reset(new texmill::ThreadedRunner(m_previewPanel->GetGaugeLoop(), noise::utils::HardwareThreadCount(),
                                             texmill::WorkerPriority::Lower));

  // The document over the panels' parts, with one recovery copy per window
  // of this process; its history's steps are named in the Edit menu.
  static unsigned windows = 0;
  m_surfaceSettings.reset(new PanelSurfaceSettings(*m_colourPanel));
  m_document.reset(new texmill::ProjectDocument({GetProject(), GetColourList(), *m_surfaceSettings}, *this,
                                                texmill::RecoveryFolder(), ++windows));
  texmill::ProjectHistory& history = m_document->GetHistory();
  history.SetEditMenu(GetMenuBar()->GetMenu(Command::EditMenu));
  history.SetMenuStrings();
  // Second keys, which the menu cannot show: Redo's, and Save Settings
  // As's, whose Ctrl+A selects all in a text field.
  m_frameKeys.push_back({wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', wxID_REDO});
  m_frameKeys.push_back({wxACCEL_CTRL | wxACCEL_SHIFT, 'S', wxID_SAVEAS});

  m_recoveryTimer.SetOwner(this, ID_RECOVERYTIMER);
  Bind(wxEVT_TIMER, &TexmillFrame::OnRecoveryTimer, this, ID_RECOVERYTIMER);

  Bind(wxEVT_CHAR_HOOK, &TexmillFrame::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &TexmillFrame::OnClose, this);
  m_render->StartTimers(*this);

  // The recent files kept in the user's configuration.
  m_document->LoadRecentFiles();

  // Shows the root, the Modules and Renderer sections opened.
  texmill::ExpandRootAndSections(GetProject());
}

TexmillFrame::~TexmillFrame()
{
  // Before anything else goes, so that no tick reaches a half-destroyed
  // window.
  m_render->StopTimers();
  m_recoveryTimer.Stop();
  // The tree deletes its items after this window's part is gone.
  m_treePanel->GetTreeCtrl()->Unbind(wxEVT_TREE_DELETE_ITEM, &TexmillFrame::OnTreeItemDeleted, this);
}

void TexmillFrame::OnTreeItemDeleted(wxTreeEvent& event)
{
  m_render->ModuleDeleted(texmill::TreeCtrlProject::FromId(event.GetItem()));
  event.Skip();
}

void TexmillFrame::BuildPanels()
{
  // Splitters the user can drag: the tree column (tree over the colours and
  // the render button), the parameters beside it, the preview on the right.
  wxPanel* source =
    new wxPanel(this, ID_PANELSRC, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ID_PANELSRC");
  const long splitterStyle = wxSP_LIVE_UPDATE | wxSP_3DSASH | wxSP_NO_XP_THEME;
  m_splitPreview = new wxSplitterWindow(source, ID_SPLITPREVIEW, wxDefaultPosition, wxDefaultSize, splitterStyle,
                                        "ID_SPLITPREVIEW");
  m_splitColumns = new wxSplitterWindow(m_splitPreview, ID_SPLITCOLUMNS, wxDefaultPosition, wxDefaultSize,
                                        splitterStyle, "ID_SPLITCOLUMNS");
  m_splitTree = new wxSplitterWindow(m_splitColumns, ID_SPLITTREE, wxDefaultPosition, wxDefaultSize, splitterStyle,
                                     "ID_SPLITTREE");
  wxPanel* colourPane =
    new wxPanel(m_splitTree, ID_COLOURPANE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ID_COLOURPANE");

  m_treePanel = new texmill::TreePanel(m_splitTree, *this, m_decimalComma);
  m_colourPanel = new texmill::ColourPanel(colourPane, *this, *m_readers, m_decimalComma);
  m_parameterPanel = new texmill::ParameterPanel(m_splitColumns, *this, m_treePanel->GetProject(), m_decimalComma);
  // The parameters follow the tree's selection.
  m_treePanel->GetTreeCtrl()->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& event) {
    m_parameterPanel->ShowSelection();
    event.Skip();
  });
  // A deleted pinned module (deleted, undone, or a project loaded) leaves
  // the preview to the selection again.
  m_treePanel->GetTreeCtrl()->Bind(wxEVT_TREE_DELETE_ITEM, &TexmillFrame::OnTreeItemDeleted, this);

  m_buttonRender = new RenderButton(colourPane, ID_BUTTONRENDER, _("Render Selected Node"));
  m_buttonRender->SetMinSize(wxSize(350, -1));
  m_buttonRender->SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString,
                                 wxFONTENCODING_DEFAULT));
  // Clicked during a render, the button is its cancel button.
  m_buttonRender->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (m_render->IsRendering()) {
      m_render->CancelRender();
      return;
    }
    // Just turned back from the cancel button: the click was meant for it.
    if (IsClickForCancel()) {
      return;
    }
    RenderSelectedNode(texmill::RenderMode::Texture);
  });
  WatchRenderButtonPresses();

  // The gauge's row lines up with the render button's.
  const int buttonRowHeight = m_buttonRender->GetBestSize().y + 2 * 5;
  m_previewPanel = new texmill::PreviewPanel(m_splitPreview, buttonRowHeight);

  wxBoxSizer* colourColumn = new wxBoxSizer(wxVERTICAL);
  colourColumn->Add(m_colourPanel, 1, wxLEFT | wxRIGHT | wxEXPAND, 5);
  colourColumn->Add(m_buttonRender, 0, wxALL | wxEXPAND, 5);
  colourPane->SetSizer(colourColumn);

  // The panes keep their own least sizes; the sashes stop there.
  for (wxSplitterWindow* splitter : {m_splitPreview, m_splitColumns, m_splitTree}) {
    splitter->SetMinimumPaneSize(60);
    splitter->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
  }
  m_splitTree->SplitHorizontally(m_treePanel, colourPane);
  m_splitColumns->SplitVertically(m_splitTree, m_parameterPanel);
  m_splitPreview->SplitVertically(m_splitColumns, m_previewPanel);
  // As the window grows, the preview and the tree take the room.
  m_splitPreview->SetSashGravity(0.0);
  m_splitColumns->SetSashGravity(0.5);
  m_splitTree->SetSashGravity(1.0);

  wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(m_splitPreview, 1, wxEXPAND, 0);
  source->SetSizer(row);

  wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(source, 1, wxEXPAND, 5);
  SetSizer(outer);
}

void TexmillFrame::BuildStatusBar()
{
  // One field, no size grip.
  wxStatusBar* bar = new texmill::StatusBar(this, ID_STATUSBAR, 0, "ID_STATUSBAR");
  const int fieldWidths[1] = {-1};
  const int fieldStyles[1] = {wxSB_NORMAL};
  bar->SetFieldsCount(1, fieldWidths);
  bar->SetStatusStyles(1, fieldStyles);
  SetStatusBar(bar);
}

void TexmillFrame::BuildMenus()
{
  wxMenuBar* menuBar = new wxMenuBar();
  wxMenu* menus[] = {new wxMenu(), new wxMenu(), new wxMenu(), new wxMenu(), &m_contextMenu};
  for (const Command& command : Commands()) {
    wxMenu* menu = menus[command.place];
    if (command.id == wxID_SEPARATOR) {
      menu->AppendSeparator();
      continue;
    }
    wxString text = wxGetTranslation(command.text);
    if (*command.accelerator != '\0') {
      text += wxString("\t") + command.accelerator;
      // Made from the same text as the item's: the frame's key hook sends
      // these keys wherever the focus is.
      const std::unique_ptr<wxAcceleratorEntry> accel(wxAcceleratorEntry::Create(text));
      if (accel && accel->IsOk()) {
        m_frameKeys.push_back(
          {accel->GetFlags() & (wxACCEL_ALT | wxACCEL_CTRL | wxACCEL_SHIFT), accel->GetKeyCode(), command.id});
      }
    }
    if (command.id == ID_MENUEXAMPLES) {
      wxMenu* examples = new wxMenu();
      for (std::size_t i = 0; i < texmill::ExampleCount(); ++i) {
        examples->Append(ID_MENUEXAMPLEFIRST + static_cast<int>(i), wxGetTranslation(texmill::GetExample(i).title));
      }
      menu->Append(command.id, text, examples);
      continue;
    }
    menu->Append(command.id, text, wxEmptyString, command.kind);
    Bind(wxEVT_MENU, &TexmillFrame::OnMenuCommand, this, command.id);
  }
  Bind(
    wxEVT_MENU, [this](wxCommandEvent& event) { OpenExample(static_cast<std::size_t>(event.GetId() - ID_MENUEXAMPLEFIRST)); },
    ID_MENUEXAMPLEFIRST, ID_MENUEXAMPLELAST);
  menuBar->Append(menus[Command::FileMenu], _("&File"));
  menuBar->Append(menus[Command::EditMenu], _("&Edit"));
  menuBar->Append(menus[Command::ViewMenu], _("&View"));
  menuBar->Append(menus[Command::HelpMenu], _("&Help"));
  m_fileMenu = menus[Command::FileMenu];
  SetMenuBar(menuBar);
  menuBar->Check(ID_MENUAUTORENDER, true);
  Bind(wxEVT_MENU, &TexmillFrame::OnRecentFile, this, wxID_FILE1,
       wxID_FILE1 + texmill::ProjectDocument::kRecentFilesMax - 1);
  // The toolkit gives the stock commands help texts of its own; the
  // window's menus show none, and the status line stays empty while a menu
  // is browsed, as for every other command.
  Bind(wxEVT_MENU_HIGHLIGHT, [this](wxMenuEvent&) { DoGiveHelp(wxEmptyString, true); });
}

void TexmillFrame::OnMenuCommand(wxCommandEvent& event)
{
  for (const Command& command : Commands()) {
    if (command.id == event.GetId() && command.run != nullptr) {
      command.run(*this);
      return;
    }
  }
}

void TexmillFrame::ShowContextMenu(wxWindow* window, const wxPoint& point)
{
  // The point is in the window's coordinates; the menu belongs to the
  // frame.
  PopupMenu(&m_contextMenu,
            point == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(window->ClientToScreen(point)));
}

void TexmillFrame::OnCharHook(wxKeyEvent& event)
{
  // Escape stops a running render wherever the focus is.
  if (event.GetKeyCode() == WXK_ESCAPE && m_render->IsRendering()) {
    m_render->CancelRender();
    return;
  }
  // Tab and Shift+Tab go from panel to panel in the window's order, from
  // inside an open editor too, and always to a control that takes keys.
  if (event.GetKeyCode() == WXK_TAB && !event.ControlDown() && !event.AltDown() && MoveFocus(!event.ShiftDown())) {
    return;
  }
  // The toolkit gives the focused control the first go at a key and fires
  // a menu accelerator only for keys the control leaves alone; the project
  // tree takes every key (it opens the label editor). The frame's keys are
  // taken here first instead. Text fields keep their editing keys (Ctrl+A
  // selects all there); their function keys, which edit nothing, are taken
  // here too, so that a render they start runs from the event loop.
  int flags = 0;
  if (event.AltDown()) {
    flags |= wxACCEL_ALT;
  }
  if (event.ControlDown()) {
    flags |= wxACCEL_CTRL;
  }
  if (event.ShiftDown()) {
    flags |= wxACCEL_SHIFT;
  }
  const int keyCode = event.GetKeyCode();
  const auto key = std::find_if(m_frameKeys.begin(), m_frameKeys.end(),
                                [&](const FrameKey& k) { return k.flags == flags && k.keyCode == keyCode; });
  const bool functionKey = keyCode >= WXK_F1 && keyCode <= WXK_F24;
  // No text field edits with Ctrl and Shift together and a letter.
  const bool ctrlShiftKey = key != m_frameKeys.end() && key->flags == (wxACCEL_CTRL | wxACCEL_SHIFT);
  wxWindow* focus = FindFocus();
  wxTextEntry* entry = dynamic_cast<wxTextEntry*>(focus);
  if (entry != nullptr && TypingKey(event, focus, *entry)) {
    return;
  }
  if (entry != nullptr && !functionKey && !ctrlShiftKey) {
    event.Skip();
    return;
  }
  if (key == m_frameKeys.end()) {
    event.Skip();
    return;
  }
  // Run from the event loop once this key's handler has returned: a render
  // run inside it would hold back every later key (Escape among them) until
  // it ended.
  const int id = key->command;
  CallAfter([this, id] {
    wxMenuItem* item = GetMenuBar() != nullptr ? GetMenuBar()->FindItem(id) : nullptr;
    if (item != nullptr) {
      // As the menu would: a disabled item does nothing, a check item toggles.
      ProcessCommand(item);
      return;
    }
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(this);
    GetEventHandler()->ProcessEvent(command);
  });
}

bool TexmillFrame::TypingKey(const wxKeyEvent& event, wxWindow* editor, wxTextEntry& entry)
{
  // A new editor (or one made again where the last was) starts afresh.
  if (m_typingEditor.get() != editor) {
    m_typing.Clear();
    m_typingEditor = editor;
  }
  const std::wstring text = entry.GetValue().ToStdWstring();
  const bool ctrlOnly = event.GetModifiers() == wxMOD_CONTROL;
  const bool ctrlShift = event.GetModifiers() == (wxMOD_CONTROL | wxMOD_SHIFT);
  std::optional<std::wstring> again;
  if (ctrlOnly && event.GetKeyCode() == 'Z') {
    again = m_typing.Undo(editor, text);
  } else if ((ctrlOnly && event.GetKeyCode() == 'Y') || (ctrlShift && event.GetKeyCode() == 'Z')) {
    again = m_typing.Redo(editor, text);
  } else {
    m_typing.BeforeKey(editor, text);
    return false;
  }
  // With nothing of the editor's own to take back or bring again, the key
  // does nothing in an open editor (a tree label, a grid field): the
  // project's history is not what the user looks at there. A field that
  // stays open (the colour entry) leaves it to the Edit menu.
  if (!again) {
    wxWindow* grid = m_parameterPanel->GetGrid();
    const bool openEditor = editor == m_treePanel->GetTreeCtrl()->GetEditControl() || grid == editor ||
                            grid->IsDescendant(editor);
    return openEditor;
  }
  {
    // As typed: the grid's field counts it as a change to enter.
    entry.SetValue(wxString(*again));
    entry.SetInsertionPointEnd();
  }
  return true;
}

void TexmillFrame::OnClose(wxCloseEvent& event)
{
  // Quit, Alt+F4 and the window's close box all come here.
  if (event.CanVeto()) {
    if (!AskToSaveChanges()) {
      event.Veto();
      return;
    }
    // Saved or discarded: nothing is left to recover.
    m_document->DropRecoveryFile();
  }
  SaveWindowPlace();
  if (m_render->IsRendering()) {
    // The render's steps run on other threads and the render itself further
    // up this thread's stack: it is stopped, and the window goes once it
    // has unwound (see RenderSelectedNode).
    m_render->CancelRender();
    m_closeAfterRender = true;
    if (event.CanVeto()) {
      event.Veto();
    }
    return;
  }
  event.Skip();
}

void TexmillFrame::ShowAbout()
{
  wxMessageBox(wxString("Texmill v1.0 Vedodir Vizazoz\n"
                        "\n"
                        "Procedural textures from coherent noise,\n"
                        "built on libnoise and wxWidgets.\n"
                        "\n") +
                 wxString::Format(_("Version %s"), TEXMILL_VERSION) + "\n" + _("Licence: MIT"),
               wxString("Texmill"), wxICON_INFORMATION);
}

void TexmillFrame::ShowModuleReference()
{
  if (!m_moduleReference) {
    m_moduleReference = new texmill::ModuleReferenceWindow(this, m_decimalComma);
  }
  // At the entry of the selected module or parameter, when there is one.
  m_moduleReference->ShowEntry(
    texmill::ReferenceEntryFor(m_moduleReference->GetEntries(), GetProject(), GetProject().GetSelection()));
  m_moduleReference->Show();
  m_moduleReference->Raise();
}
