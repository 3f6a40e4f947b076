#include "app/texmill_frame.h"

#include "app/app_icons.h"
#include "project/default_project.h"
#include "project/memory_tree.h"
#include "project/settings_file.h"
#include "render/colour_list.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/font.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using texmill::TreeCtrlProject;

namespace
{

/// The render button. Every render disables it and enables it again; the
/// theme fades between the two looks over a fifth of a second, and every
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

} // namespace

// Allocated in this order during static initialisation, before the
// application object exists.
const long ID_TREECTRL = wxNewId();
const long ID_STATICLINEDIV = wxNewId();
const long ID_LISTBOXCOLORS = wxNewId();
const long ID_TEXTCTRLCOLOR = wxNewId();
const long ID_BUTTONCOLORADD = wxNewId();
const long ID_BUTTONCOLORREMOVE = wxNewId();
const long ID_RADIOBOXSURFACE = wxNewId();
const long ID_CHECKBOXSEAM = wxNewId();
const long ID_PANEL2 = wxNewId();
const long ID_STATICBITMAP = wxNewId();
const long ID_BUTTONRENDER = wxNewId();
const long ID_GAUGE = wxNewId();
const long ID_PANELSRC = wxNewId();
const long ID_MENUOPENSETTINGS = wxNewId();
const long ID_MENUSAVESETTINGS = wxNewId();
const long ID_MENUSAVESETTINGSAS = wxNewId();
const long ID_MENUSAVEIMAGE = wxNewId();
const long ID_MENUSAVEIMAGEAS = wxNewId();
const long ID_MENURENDER = wxNewId();
const long ID_MENURENDERGRAYSCALE = wxNewId();
const long ID_MENURENDERNORMALS = wxNewId();
const long ID_MENUEXPORTTERRAIN = wxNewId();
const long ID_MENUEXPORTRAW = wxNewId();
const long ID_MENUQUIT = wxNewId();
const long ID_MENUADDMODULE = wxNewId();
const long ID_MENUDELETEMODULE = wxNewId();
const long ID_MENUAUTORENDER = wxNewId();
const long ID_MENUZOOMQUARTER = wxNewId();
const long ID_MENUZOOMHALF = wxNewId();
const long ID_MENUZOOMONE = wxNewId();
const long ID_MENUZOOMDOUBLE = wxNewId();
const long ID_MENUABOUT = wxNewId();
const long ID_STATUSBAR = wxNewId();
const long ID_CONTEXTADDMODULE = wxNewId();
const long ID_CONTEXTDELETEMODULE = wxNewId();
const long ID_CONTEXTEDITITEM = wxNewId();
const long ID_CONTEXTOPENSETTINGS = wxNewId();
const long ID_CONTEXTSAVESETTINGS = wxNewId();
const long ID_CONTEXTRENDER = wxNewId();
const long ID_CONTEXTSAVEIMAGEAS = wxNewId();
const long ID_MENUMAPSTATISTICS = wxNewId();
const long ID_MENUEXPORTPNG16 = wxNewId();
const long ID_MENUEXPORTR16 = wxNewId();
const long ID_MENUEXPORTTIFF = wxNewId();

// Every handler is bound with Connect at the end of the constructor.
wxBEGIN_EVENT_TABLE(TexmillFrame, wxFrame)
wxEND_EVENT_TABLE()

TexmillFrame::TexmillFrame(wxWindow* parent, wxWindowID, bool decimalComma)
  : m_decimalComma(decimalComma),
    m_zoom(1.0f),
    m_firstSelection(true),
    m_imageFileType(wxBITMAP_TYPE_BMP),
    m_recentFiles(kRecentFilesMax, wxID_FILE1),
    m_fileMenu(nullptr),
    m_recentFilesEnd(nullptr)
{
#ifdef __GLIBC__
  // The window renders again and again (Auto Render follows every edit).
  // Buffers of up to 64 MB that a render frees are kept for the next one
  // instead of going back to the system, whose fresh pages each cost a
  // fault when first written; at most 128 MB are kept unused.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif

  // 1. The frame and its icon. The identifier argument is not used.
  Create(parent, wxID_ANY, _("Texmill"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_FRAME_STYLE | wxFULL_REPAINT_ON_RESIZE, "wxID_ANY");
  SetIcons(texmill::AppIcons());

  // 2. Sizers and the source panel.
  wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
  m_panelSrc = new wxPanel(this, ID_PANELSRC, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ID_PANELSRC");
  m_panelRow = new wxBoxSizer(wxHORIZONTAL);
  m_mainColumn = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer* upperRow = new wxBoxSizer(wxHORIZONTAL);
  m_treeColumn = new wxBoxSizer(wxVERTICAL);

  // 3. The project tree with the default project.
  m_tree = new wxTreeCtrl(m_panelSrc, ID_TREECTRL, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_EDIT_LABELS, wxDefaultValidator, "ID_TREECTRL");
  m_project.reset(new TreeCtrlProject(m_tree));
  texmill::FillDefaultProject(*m_project, m_decimalComma);
  m_tree->ScrollTo(TreeCtrlProject::ToId(m_project->GetChild(m_project->GetRoot(), 0)));
  m_tree->SetMinSize(wxSize(350, -1));
  // wxALIGN_CENTER is left out wherever wxEXPAND already fills that
  // direction: the toolkit refuses the combination.
  m_treeColumn->Add(m_tree, 1, wxRIGHT | wxEXPAND, 5);

  // 4. Divider line.
  m_divider = new wxStaticLine(m_panelSrc, ID_STATICLINEDIV, wxDefaultPosition, wxSize(10, -1), wxLI_HORIZONTAL,
                               "ID_STATICLINEDIV");
  m_treeColumn->Add(m_divider, 0, wxTOP | wxBOTTOM | wxRIGHT | wxEXPAND, 5);

  // 5. Colour panel and its box.
  m_panelColours = new wxPanel(m_panelSrc, ID_PANEL2, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "ID_PANEL2");
  wxStaticBoxSizer* colourBox = new wxStaticBoxSizer(wxVERTICAL, m_panelColours, _("Render Colors && Surface Settings"));

  // 6. Render colour list.
  m_listColours = new wxListBox(m_panelColours, ID_LISTBOXCOLORS, wxDefaultPosition, wxSize(350, 83), 0, nullptr, 0,
                                wxDefaultValidator, "ID_LISTBOXCOLORS");
  m_listColours->Append(texmill::DefaultFirstEntry(m_decimalComma));
  m_listColours->Append(texmill::DefaultLastEntry(m_decimalComma));
  m_listColours->SetToolTip(_("Doubleclick an item to pick RGB values."));
  colourBox->Add(m_listColours, 1, wxEXPAND, 5);

  // 7. Colour entry row.
  wxBoxSizer* entryRow = new wxBoxSizer(wxHORIZONTAL);
  m_textColour = new wxTextCtrl(m_panelColours, ID_TEXTCTRLCOLOR, texmill::DefaultEntryText(m_decimalComma),
                                wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "ID_TEXTCTRLCOLOR");
  entryRow->Add(m_textColour, 1, wxALIGN_CENTER, 5);
  m_buttonAdd = new wxButton(m_panelColours, ID_BUTTONCOLORADD, _("Add Point"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "ID_BUTTONCOLORADD");
  entryRow->Add(m_buttonAdd, 0, wxALIGN_CENTER, 5);
  m_buttonRemove = new wxButton(m_panelColours, ID_BUTTONCOLORREMOVE, _("Remove"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "ID_BUTTONCOLORREMOVE");
  entryRow->Add(m_buttonRemove, 0, wxALIGN_CENTER, 5);
  colourBox->Add(entryRow, 0, wxEXPAND, 5);

  // 8. Surface row. Style 0 with major dimension 3 stacks the choices in one
  // column.
  wxBoxSizer* surfaceRow = new wxBoxSizer(wxHORIZONTAL);
  const wxString surfaces[3] = {_("Plane"), _("Cylinder"), _("Sphere")};
  m_radioSurface = new wxRadioBox(m_panelColours, ID_RADIOBOXSURFACE, _("Select Render Surface"), wxDefaultPosition,
                                  wxDefaultSize, 3, surfaces, 3, 0, wxDefaultValidator, "ID_RADIOBOXSURFACE");
  m_radioSurface->SetSelection(0);
  // A horizontal alignment flag means nothing in a horizontal row and the
  // toolkit refuses it.
  surfaceRow->Add(m_radioSurface, 0, 0, 5);
  m_checkSeamless = new wxCheckBox(m_panelColours, ID_CHECKBOXSEAM, _("Seamless"), wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "ID_CHECKBOXSEAM");
  m_checkSeamless->SetValue(false);
  m_checkSeamless->SetToolTip(_("Output a tileable planar texture."));
  surfaceRow->Add(m_checkSeamless, 1, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 13);
  colourBox->Add(surfaceRow, 0, wxEXPAND, 5);

  // 9. The colour panel takes its box.
  m_panelColours->SetSizer(colourBox);
  colourBox->Fit(m_panelColours);
  colourBox->SetSizeHints(m_panelColours);
  m_treeColumn->Add(m_panelColours, 0, wxRIGHT | wxEXPAND, 5);
  upperRow->Add(m_treeColumn, 0, wxEXPAND, 0);

  // 10. Preview, fixed at 512 x 512 until a render or zoom resizes it, at
  // the top left of a scrolled area that takes what room the window gives.
  m_previewArea = new wxScrolledWindow(m_panelSrc, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxHSCROLL | wxVSCROLL | wxBORDER_NONE, "ID_PREVIEWAREA");
  m_preview = new texmill::PreviewBitmap(m_previewArea, ID_STATICBITMAP, wxDefaultSize,
                                        wxNO_BORDER | wxFULL_REPAINT_ON_RESIZE, "ID_STATICBITMAP");
  m_preview->SetMinSize(wxSize(512, 512));
  m_preview->SetMaxSize(wxSize(512, 512));
  wxBoxSizer* previewSizer = new wxBoxSizer(wxVERTICAL);
  previewSizer->Add(m_preview, 0, 0, 0);
  m_previewArea->SetSizer(previewSizer);
  m_previewArea->SetScrollRate(16, 16);
  // The window opens with room for the first picture.
  m_previewArea->SetMinSize(wxSize(512, 512));
  upperRow->Add(m_previewArea, 1, wxALL | wxEXPAND, 1);
  m_mainColumn->Add(upperRow, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);

  // 11. Bottom row.
  wxBoxSizer* bottomRow = new wxBoxSizer(wxHORIZONTAL);
  m_buttonRender = new RenderButton(m_panelSrc, ID_BUTTONRENDER, _("Render Selected Node"));
  m_buttonRender->SetMinSize(wxSize(350, -1));
  m_buttonRender->SetFont(wxFont(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString,
                                 wxFONTENCODING_DEFAULT));
  bottomRow->Add(m_buttonRender, 0, wxTOP | wxBOTTOM | wxLEFT | wxEXPAND, 5);
  m_gauge = new wxGauge(m_panelSrc, ID_GAUGE, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                        wxDefaultValidator, "ID_GAUGE");
  bottomRow->Add(m_gauge, 1, wxALL | wxALIGN_CENTER, 5);
  m_mainColumn->Add(bottomRow, 0, wxEXPAND, 5);
  m_panelRow->Add(m_mainColumn, 1, wxEXPAND, 5);

  // 12. The source panel takes the panel row.
  m_panelSrc->SetSizer(m_panelRow);
  m_panelRow->Fit(m_panelSrc);
  m_panelRow->SetSizeHints(m_panelSrc);

  // 13. The frame takes the outer sizer.
  outer->Add(m_panelSrc, 1, wxEXPAND, 5);
  SetSizer(outer);

  // 14. Menu bar.
  BuildMenuBar();

  // 15. Status bar: one field, no size grip.
  m_statusBar = new texmill::StatusBar(this, ID_STATUSBAR, 0, "ID_STATUSBAR");
  const int fieldWidths[1] = {-1};
  const int fieldStyles[1] = {wxSB_NORMAL};
  m_statusBar->SetFieldsCount(1, fieldWidths);
  m_statusBar->SetStatusStyles(1, fieldStyles);
  SetStatusBar(m_statusBar);

  // 16. Current image and preview bitmap, both empty.
  m_image = wxImage();
  m_previewBitmap = wxBitmap();

  // 17. Context menu.
  BuildContextMenu();

  // 18. Frame size from its contents. The user may then make it smaller
  // than the first picture: the preview scrolls.
  const wxSize fitted = outer->ComputeFittingClientSize(this);
  m_previewArea->SetMinSize(wxSize(kPreviewAreaMinSide, kPreviewAreaMinSide));
  m_panelSrc->SetMinSize(m_panelSrc->ClientToWindowSize(m_panelRow->GetMinSize()));
  SetMinClientSize(outer->ComputeFittingClientSize(this));
  SetClientSize(fitted);

  // 19. Handlers.
  ConnectHandlers();

  // The recent files kept in the user's configuration.
  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    config->SetPath("/RecentFiles");
    m_recentFiles.Load(*config);
    config->SetPath("/");
    RefreshRecentFilesMenu();
  }

  // Nobody handles the erase event of these windows: with the default
  // background style the toolkit still prepares a drawing context for one
  // on every repaint, looking the window's font and colours up in the
  // theme each time, which makes the repaints of a render's event-loop
  // passes markedly dearer. The theme draws their background as before.
  for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_panelSrc),
                           static_cast<wxWindow*>(m_panelColours), static_cast<wxWindow*>(m_statusBar)}) {
    window->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
  }

  // 20. State.
  m_state = texmill::RenderState();
  m_state.projectName = "Default";
  m_state.decimalComma = m_decimalComma;
  m_zoom = 1.0f;
  m_firstSelection = true;
  m_imageFileName.clear();
  m_imageFileType = wxBITMAP_TYPE_BMP;
  m_settingsFileName.clear();
  m_modified = false;
  m_baseTitle = _("Texmill");

  m_status.reset(new texmill::StatusBarSink(this));
  m_colourList.reset(new texmill::ListBoxColours(m_listColours));
  m_progress.reset(new texmill::GaugeProgress(m_gauge));
  m_gaugeLoop.reset(new texmill::GaugeLoop(*m_progress));
  // The workers stay a little below the window's thread, which then
  // answers at once however busy they are.
  m_runner.reset(new texmill::ThreadedRunner(*m_gaugeLoop, noise::utils::HardwareThreadCount(),
                                             texmill::WorkerPriority::Lower));
  m_readers.reset(new texmill::ValueReaders(*m_status));

  // The history of steps, named in the Edit menu.
  m_surfaceSettings.reset(new texmill::WindowSurfaceSettings(m_radioSurface, m_checkSeamless));
  m_parts.reset(new texmill::ProjectParts{*m_project, *m_colourList, *m_surfaceSettings});
  m_history.reset(new texmill::ProjectHistory(*m_parts, [this] { ProjectStep(); }));
  m_history->SetEditMenu(m_editMenu);
  m_history->SetMenuStrings();
  m_surface = m_radioSurface->GetSelection();

  // The recovery copy: one file per window of this process.
  static unsigned windows = 0;
  m_recovery.reset(new texmill::RecoveryFile(texmill::RecoveryFolder(), ++windows));
  m_recoveryTimer.SetOwner(this, ID_RECOVERYTIMER);
  Bind(wxEVT_TIMER, &TexmillFrame::OnRecoveryTimer, this, ID_RECOVERYTIMER);

  // 21. Auto-render timer.
  m_timer.SetOwner(this, ID_AUTORENDERTIMER);
  m_timer.Start(2000, wxTIMER_CONTINUOUS);
  m_changeTimer.SetOwner(this, ID_CHANGETIMER);
  Connect(ID_CHANGETIMER, wxEVT_TIMER, wxTimerEventHandler(TexmillFrame::OnChangeTimer), nullptr, this);
  Connect(ID_AUTORENDERTIMER, wxEVT_TIMER, wxTimerEventHandler(TexmillFrame::OnTimer), nullptr, this);

  // 22. Show the root, the Modules and Renderer sections opened.
  texmill::ExpandRootAndSections(*m_project);
}

TexmillFrame::~TexmillFrame()
{
  // Before anything else goes, so that no tick reaches a half-destroyed
  // window.
  m_timer.Stop();
  m_changeTimer.Stop();
  m_recoveryTimer.Stop();
  // A normal exit has saved or discarded every change on the way (the save
  // prompt); a window destroyed with changes unsaved keeps its copy.
  if (!m_modified) {
    m_recovery->Remove();
  }
  Disconnect(ID_AUTORENDERTIMER, wxEVT_TIMER, wxTimerEventHandler(TexmillFrame::OnTimer), nullptr, this);
}

void TexmillFrame::BuildMenuBar()
{
  wxMenuBar* menuBar = new wxMenuBar();

  wxMenu* file = new wxMenu();
  file->Append(ID_MENUOPENSETTINGS, _("&Open Settings\tCtrl+O"), wxEmptyString, wxITEM_NORMAL);
  file->Append(ID_MENUSAVESETTINGS, _("&Save Settings\tCtrl+S"), wxEmptyString, wxITEM_NORMAL);
  file->Append(ID_MENUSAVESETTINGSAS, _("S&ave Settings As...\tCtrl+A"), wxEmptyString, wxITEM_NORMAL);
  file->AppendSeparator();
  file->Append(ID_MENUSAVEIMAGE, _("Save Rendered &Image\tAlt+S"), wxEmptyString, wxITEM_NORMAL);
  file->Append(ID_MENUSAVEIMAGEAS, _("Save Rendered I&mage As...\tAlt+A"), wxEmptyString, wxITEM_NORMAL);
  file->AppendSeparator();
  file->Append(ID_MENURENDER, _("&Render Selected Node\tF5"), wxEmptyString, wxITEM_NORMAL);
  file->Append(ID_MENURENDERGRAYSCALE, _("Render &Grayscale Map"), wxEmptyString, wxITEM_NORMAL);
  file->Append(ID_MENURENDERNORMALS, _("Render &Normal Map"), wxEmptyString, wxITEM_NORMAL);
  file->Append(ID_MENUEXPORTTERRAIN, _("Export &TerraGen Terrain File..."), wxEmptyString, wxITEM_NORMAL);
  file->Append(ID_MENUEXPORTRAW, _("Export Raw &Heightfield File..."), wxEmptyString, wxITEM_NORMAL);
  file->Append(ID_MENUEXPORTPNG16, _("Export 16-bit &PNG Heightmap..."), wxEmptyString, wxITEM_NORMAL);
  file->Append(ID_MENUEXPORTR16, _("Export R&16 Heightmap..."), wxEmptyString, wxITEM_NORMAL);
  file->Append(ID_MENUEXPORTTIFF, _("Export 32-bit &Float TIFF Heightmap..."), wxEmptyString, wxITEM_NORMAL);
  file->AppendSeparator();
  file->Append(ID_MENUQUIT, _("&Quit\tAlt-F4"), wxEmptyString, wxITEM_NORMAL);
  menuBar->Append(file, _("&File"));
  m_fileMenu = file;

  wxMenu* edit = new wxMenu();
  // Named after the step they undo and redo by the history.
  edit->Append(wxID_UNDO, _("&Undo\tCtrl+Z"), wxEmptyString, wxITEM_NORMAL);
  edit->Append(wxID_REDO, _("&Redo\tCtrl+Y"), wxEmptyString, wxITEM_NORMAL);
  edit->AppendSeparator();
  m_editMenu = edit;
  edit->Append(ID_MENUADDMODULE, _("Add Noise &Module\tCtrl+M"), wxEmptyString, wxITEM_NORMAL);
  edit->Append(ID_MENUDELETEMODULE, _("&Delete Noise Module\tCtrl+R"), wxEmptyString, wxITEM_NORMAL);
  menuBar->Append(edit, _("&Edit"));

  wxMenu* view = new wxMenu();
  m_autoRenderItem = view->Append(ID_MENUAUTORENDER, _("Auto Render\tF6"), wxEmptyString, wxITEM_CHECK);
  m_autoRenderItem->Check(true);
  view->AppendSeparator();
  view->Append(ID_MENUZOOMQUARTER, _("Zoom 1:&4\tAlt+4"), wxEmptyString, wxITEM_NORMAL);
  view->Append(ID_MENUZOOMHALF, _("Zoom 1:&2\tAlt+3"), wxEmptyString, wxITEM_NORMAL);
  view->Append(ID_MENUZOOMONE, _("Zoom 1:&1\tAlt+2"), wxEmptyString, wxITEM_NORMAL);
  view->Append(ID_MENUZOOMDOUBLE, _("&Zoom 2:1\tAlt+1"), wxEmptyString, wxITEM_NORMAL);
  view->AppendSeparator();
  view->Append(ID_MENUMAPSTATISTICS, _("Map &Statistics..."), wxEmptyString, wxITEM_NORMAL);
  menuBar->Append(view, _("&View"));

  wxMenu* about = new wxMenu();
  about->Append(ID_MENUABOUT, _("About Texmill\tF1"), wxEmptyString, wxITEM_NORMAL);
  menuBar->Append(about, _("About"));

  SetMenuBar(menuBar);
  for (size_t i = 0; i < menuBar->GetMenuCount(); ++i) {
    AddMenuKeys(menuBar->GetMenu(i));
  }
  // Redo's second key, which the menu cannot show.
  AddFrameKey(wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', wxID_REDO);
}

void TexmillFrame::AddMenuKeys(wxMenu* menu)
{
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSubMenu()) {
      AddMenuKeys(item->GetSubMenu());
      continue;
    }
    const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    if (accel && accel->IsOk()) {
      AddFrameKey(accel->GetFlags(), accel->GetKeyCode(), item->GetId());
    }
  }
}

void TexmillFrame::AddFrameKey(int flags, int keyCode, int command)
{
  m_frameKeys.push_back({flags & (wxACCEL_ALT | wxACCEL_CTRL | wxACCEL_SHIFT), keyCode, command});
}

void TexmillFrame::OnCharHook(wxKeyEvent& event)
{
  // Escape stops a running render wherever the focus is.
  if (event.GetKeyCode() == WXK_ESCAPE && m_state.rendering) {
    CancelRender();
    return;
  }
  // The toolkit gives the focused control the first go at a key and fires
  // a menu accelerator only for keys the control leaves alone; the project
  // tree takes every key (it opens the label editor). The frame's keys are
  // taken here first instead. Text fields keep their editing keys (Ctrl+A
  // selects all there); their function keys, which edit nothing, are taken
  // here too, so that a render they start runs from the event loop.
  const bool functionKey = event.GetKeyCode() >= WXK_F1 && event.GetKeyCode() <= WXK_F24;
  if (!functionKey && dynamic_cast<wxTextEntry*>(FindFocus()) != nullptr) {
    event.Skip();
    return;
  }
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

void TexmillFrame::BuildContextMenu()
{
  m_contextMenu.Append(ID_CONTEXTADDMODULE, _("&Add Noise Module"), wxEmptyString, wxITEM_NORMAL);
  m_contextMenu.Append(ID_CONTEXTDELETEMODULE, _("&Delete Module"), wxEmptyString, wxITEM_NORMAL);
  m_contextMenu.Append(ID_CONTEXTEDITITEM, _("&Edit Item"), wxEmptyString, wxITEM_NORMAL);
  m_contextMenu.AppendSeparator();
  m_contextMenu.Append(ID_CONTEXTOPENSETTINGS, _("&Open Settings"), wxEmptyString, wxITEM_NORMAL);
  m_contextMenu.Append(ID_CONTEXTSAVESETTINGS, _("&Save Settings"), wxEmptyString, wxITEM_NORMAL);
  m_contextMenu.AppendSeparator();
  m_contextMenu.Append(ID_CONTEXTRENDER, _("&Render to Node"), wxEmptyString, wxITEM_NORMAL);
  m_contextMenu.Append(ID_CONTEXTSAVEIMAGEAS, _("Save Rendered I&mage As..."), wxEmptyString, wxITEM_NORMAL);
}

void TexmillFrame::ConnectHandlers()
{
  Connect(wxEVT_CHAR_HOOK, wxKeyEventHandler(TexmillFrame::OnCharHook));
  Connect(ID_TREECTRL, wxEVT_COMMAND_TREE_BEGIN_LABEL_EDIT, wxTreeEventHandler(TexmillFrame::OnTreeBeginLabelEdit));
  Connect(ID_TREECTRL, wxEVT_COMMAND_TREE_END_LABEL_EDIT, wxTreeEventHandler(TexmillFrame::OnTreeEndLabelEdit));
  Connect(ID_TREECTRL, wxEVT_COMMAND_TREE_SEL_CHANGED, wxTreeEventHandler(TexmillFrame::OnTreeSelectionChanged));
  Connect(ID_TREECTRL, wxEVT_COMMAND_TREE_KEY_DOWN, wxTreeEventHandler(TexmillFrame::OnTreeKeyDown));
  Connect(ID_TREECTRL, wxEVT_COMMAND_TREE_ITEM_MENU, wxTreeEventHandler(TexmillFrame::OnTreeItemMenu));
  Connect(ID_LISTBOXCOLORS, wxEVT_COMMAND_LISTBOX_DOUBLECLICKED,
          wxCommandEventHandler(TexmillFrame::OnColourListDoubleClick));
  Connect(ID_BUTTONCOLORADD, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(TexmillFrame::OnAddColourPoint));
  Connect(ID_BUTTONCOLORREMOVE, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(TexmillFrame::OnRemoveColourPoint));
  Connect(ID_RADIOBOXSURFACE, wxEVT_COMMAND_RADIOBOX_SELECTED, wxCommandEventHandler(TexmillFrame::OnSurfaceSelected));
  Connect(ID_CHECKBOXSEAM, wxEVT_COMMAND_CHECKBOX_CLICKED, wxCommandEventHandler(TexmillFrame::OnSeamlessClicked));
  Connect(ID_BUTTONRENDER, wxEVT_COMMAND_BUTTON_CLICKED, wxCommandEventHandler(TexmillFrame::OnRenderButton));
  Connect(ID_MENUOPENSETTINGS, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnOpenSettings));
  Connect(ID_MENUSAVESETTINGS, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnSaveSettings));
  Connect(ID_MENUSAVESETTINGSAS, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnSaveSettingsAs));
  Connect(ID_MENUSAVEIMAGE, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnSaveImage));
  Connect(ID_MENUSAVEIMAGEAS, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnSaveImageAs));
  Connect(ID_MENURENDER, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnRenderMenu));
  Connect(ID_MENURENDERGRAYSCALE, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnRenderGrayscale));
  Connect(ID_MENURENDERNORMALS, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnRenderNormals));
  Connect(ID_MENUEXPORTTERRAIN, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnExportTerrain));
  Connect(ID_MENUEXPORTRAW, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnExportRaw));
  Connect(ID_MENUEXPORTPNG16, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnExportHeightPng16));
  Connect(ID_MENUEXPORTR16, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnExportHeightR16));
  Connect(ID_MENUEXPORTTIFF, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnExportHeightTiff));
  Connect(ID_MENUQUIT, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnQuit));
  Connect(wxEVT_CLOSE_WINDOW, wxCloseEventHandler(TexmillFrame::OnClose));
  Connect(wxID_FILE1, wxID_FILE1 + kRecentFilesMax - 1, wxEVT_COMMAND_MENU_SELECTED,
          wxCommandEventHandler(TexmillFrame::OnRecentFile));
  Connect(ID_MENUADDMODULE, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnAddModule));
  Connect(ID_MENUDELETEMODULE, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnDeleteModule));
  Connect(ID_MENUAUTORENDER, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnAutoRender));
  Connect(ID_MENUZOOMQUARTER, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnZoomQuarter));
  Connect(ID_MENUZOOMHALF, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnZoomHalf));
  Connect(ID_MENUZOOMONE, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnZoomOne));
  Connect(ID_MENUZOOMDOUBLE, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnZoomDouble));
  Connect(ID_MENUMAPSTATISTICS, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnMapStatistics));
  Connect(ID_MENUABOUT, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnAbout));
  Connect(ID_CONTEXTADDMODULE, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnContextAddModule));
  Connect(ID_CONTEXTDELETEMODULE, wxEVT_COMMAND_MENU_SELECTED,
          wxCommandEventHandler(TexmillFrame::OnContextDeleteModule));
  Connect(ID_CONTEXTEDITITEM, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnEditItem));
  Connect(ID_CONTEXTOPENSETTINGS, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnOpenSettings));
  // The context menu's "Save" always asks for a name.
  Connect(ID_CONTEXTSAVESETTINGS, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnSaveSettingsAs));
  Connect(ID_CONTEXTRENDER, wxEVT_COMMAND_MENU_SELECTED, wxCommandEventHandler(TexmillFrame::OnContextRender));
  Connect(ID_CONTEXTSAVEIMAGEAS, wxEVT_COMMAND_MENU_SELECTED,
          wxCommandEventHandler(TexmillFrame::OnContextSaveImageAs));
  Bind(wxEVT_MENU, &TexmillFrame::OnUndo, this, wxID_UNDO);
  Bind(wxEVT_MENU, &TexmillFrame::OnRedo, this, wxID_REDO);
  // The tree's characters, before its own handling of them.
  m_tree->Bind(wxEVT_CHAR, &TexmillFrame::OnTreeChar, this);
  // Seen by the frame before the focused control, whichever it is.
}

// ---------------------------------------------------------------------------
// Project tree

void TexmillFrame::OnTreeBeginLabelEdit(wxTreeEvent& event)
{
  // Sections and module items are found by position and typed by label;
  // only the root and parameter items may be renamed.
  const wxTreeItemId item = event.GetItem();
  if (item.IsOk() && item != m_tree->GetRootItem() && m_tree->IsBold(item)) {
    event.Veto();
    m_tree->SelectItem(item);
    return;
  }
  m_editorTyped = false;
  // On a parameter item typing replaces the value and keeps the key. The
  // editor does not exist yet, and selects all as it takes the focus.
  if (item.IsOk() && item != m_tree->GetRootItem() && m_tree->GetItemText(item).Find('=') != wxNOT_FOUND) {
    CallAfter(&TexmillFrame::SelectEditedValue);
  }
}

namespace
{

// Selects what typing replaces: the value of a "key=value" label, else all.
void SelectValue(wxTextCtrl* editor, bool keyKept)
{
  const wxString text = editor->GetValue();
  const int equals = keyKept ? text.Find('=') : wxNOT_FOUND;
  editor->SetSelection(equals != wxNOT_FOUND ? equals + 1 : 0, static_cast<long>(text.length()));
}

} // namespace

void TexmillFrame::SelectEditedValue()
{
  wxTextCtrl* editor = m_tree->GetEditControl();
  if (editor == nullptr) {
    return;
  }
  if (m_editorTyped) {
    // A character already replaced the value: leave the caret after it,
    // whatever the editor selected as it took the focus.
    const wxString text = editor->GetValue();
    if (editor->GetInsertionPoint() != static_cast<long>(text.length()) || editor->HasFocus()) {
      editor->SetInsertionPointEnd();
    }
    return;
  }
  SelectValue(editor, true);
}

void TexmillFrame::OnTreeEndLabelEdit(wxTreeEvent& event)
{
  m_editorTyped = false;
  const wxTreeItemId item = event.GetItem();
  if (event.IsEditCancelled() || !item.IsOk() || event.GetLabel() == m_tree->GetItemText(item)) {
    if (m_tree->GetSelection().IsOk()) {
      ProjectChanged();
    }
    return;
  }
  // The step sets the label, so that it can be undone; the tree must not
  // set it a second time.
  event.Veto();
  m_history->Make(texmill::MakeLabelEdit(*m_project, TreeCtrlProject::FromId(item), event.GetLabel()));
}

void TexmillFrame::OnTreeSelectionChanged(wxTreeEvent&)
{
  // The root is selected as the tree is filled; the first real choice of
  // the user is what starts the first automatic render.
  if (m_firstSelection) {
    m_firstSelection = false;
    ProjectChanged();
  }
}

void TexmillFrame::OnTreeKeyDown(wxTreeEvent& event)
{
  // Keys are taken as the characters they type (OnTreeChar), which knows
  // the keyboard's layout and Shift; navigation and the menus' keys go on.
  event.Skip();
}

namespace
{

// Moves the selection by whole pages of the tree's visible rows.
void MovePage(wxTreeCtrl* tree, bool down)
{
  wxTreeItemId item = tree->GetSelection();
  if (!item.IsOk()) {
    return;
  }
  wxRect row;
  const int rowHeight = tree->GetBoundingRect(item, row) && row.height > 0 ? row.height : 20;
  const int rows = std::max(1, tree->GetClientSize().y / rowHeight - 1);
  for (int i = 0; i < rows; ++i) {
    const wxTreeItemId next = down ? tree->GetNextVisible(item) : tree->GetPrevVisible(item);
    if (!next.IsOk()) {
      break;
    }
    item = next;
  }
  tree->SelectItem(item);
  tree->EnsureVisible(item);
}

} // namespace

void TexmillFrame::OnTreeChar(wxKeyEvent& event)
{
  // Every Ctrl or Alt combination belongs to the menus: a mnemonic opens
  // its menu, an accelerator runs its command.
  if (event.ControlDown() || event.AltDown() || event.MetaDown()) {
    event.Skip();
    return;
  }
  const wxTreeItemId selected = m_tree->GetSelection();
  switch (event.GetKeyCode()) {
  case WXK_F2:
  case WXK_RETURN:
  case WXK_NUMPAD_ENTER:
    EditSelectedLabel();
    return;
  case WXK_LEFT:
  case WXK_NUMPAD_LEFT:
    // As trees do: close an open item, else go to its parent.
    if (selected.IsOk() && m_tree->ItemHasChildren(selected) && m_tree->IsExpanded(selected)) {
      m_tree->Collapse(selected);
    } else if (selected.IsOk() && m_tree->GetItemParent(selected).IsOk()) {
      m_tree->SelectItem(m_tree->GetItemParent(selected));
    }
    return;
  case WXK_RIGHT:
  case WXK_NUMPAD_RIGHT:
    // Open a closed item, else go to its first child.
    if (selected.IsOk() && m_tree->ItemHasChildren(selected)) {
      if (!m_tree->IsExpanded(selected)) {
        m_tree->Expand(selected);
      } else {
        wxTreeItemIdValue cookie;
        m_tree->SelectItem(m_tree->GetFirstChild(selected, cookie));
      }
    }
    return;
  case WXK_PAGEUP:
  case WXK_NUMPAD_PAGEUP:
    MovePage(m_tree, false);
    return;
  case WXK_PAGEDOWN:
  case WXK_NUMPAD_PAGEDOWN:
    MovePage(m_tree, true);
    return;
  case '+':
  case '-':
  case '*':
    // The tree's own: expand, collapse, expand all.
    event.Skip();
    return;
  default:
    break;
  }
  // A printable character opens the editor with it typed in place of the
  // value, as a spreadsheet cell does; Escape, Tab and the other keys that
  // type nothing go on to the tree (which moves with the arrows, Home and
  // End) and to the window's navigation.
  const wxChar typed = event.GetUnicodeKey();
  if (typed != WXK_NONE && typed >= 32 && typed != 127) {
    EditSelectedLabel(typed);
    return;
  }
  event.Skip();
}

void TexmillFrame::OnTreeItemMenu(wxTreeEvent& event)
{
  const wxPoint point = event.GetPoint();
  int flags = 0;
  const wxTreeItemId hit = m_tree->HitTest(point, flags);
  if (hit.IsOk()) {
    m_tree->SelectItem(hit);
  }
  // The point is in the tree's coordinates; the menu belongs to the frame.
  // A menu asked for from the keyboard has no point: show it at the pointer.
  PopupMenu(&m_contextMenu,
            point == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(m_tree->ClientToScreen(point)));
}

void TexmillFrame::OnEditItem(wxCommandEvent&)
{
  EditSelectedLabel();
}

void TexmillFrame::EditSelectedLabel(wxChar typed)
{
  const wxTreeItemId selected = m_tree->GetSelection();
  if (!selected.IsOk()) {
    return;
  }
  wxTextCtrl* editor = m_tree->EditLabel(selected);
  if (editor == nullptr || typed == 0) {
    return;
  }
  // Typed now, not after the editor's first turn of the event loop: a next
  // key may already be on its way to it.
  SelectValue(editor, selected != m_tree->GetRootItem());
  editor->WriteText(wxString(typed));
  m_editorTyped = true;
}

// ---------------------------------------------------------------------------
// Surface

void TexmillFrame::OnSurfaceSelected(wxCommandEvent&)
{
  const int surface = m_radioSurface->GetSelection();
  // Shows or hides Seamless, which exists for the plane only.
  m_surfaceSettings->SetSurface(surface);
  if (surface == m_surface) {
    ProjectChanged();
    return;
  }
  m_history->Made(texmill::MakeSurfaceEdit(m_surface, surface));
}

void TexmillFrame::OnSeamlessClicked(wxCommandEvent&)
{
  const bool seamless = m_checkSeamless->GetValue();
  m_history->Made(texmill::MakeSeamlessEdit(!seamless, seamless));
}

// ---------------------------------------------------------------------------
// History

void TexmillFrame::Undo()
{
  m_history->Undo();
}

void TexmillFrame::Redo()
{
  m_history->Redo();
}

void TexmillFrame::OnUndo(wxCommandEvent&)
{
  Undo();
}

void TexmillFrame::OnRedo(wxCommandEvent&)
{
  Redo();
}

void TexmillFrame::ProjectStep()
{
  m_surface = m_radioSurface->GetSelection();
  // A step during a render waits for the next one, as any edit does; with
  // Auto Render on it starts the live preview.
  ProjectChanged();
  SetModified(m_history->IsDirty());
}

// ---------------------------------------------------------------------------
// Recovery

void TexmillFrame::OnRecoveryTimer(wxTimerEvent&)
{
  UpdateRecoveryFile();
}

void TexmillFrame::UpdateRecoveryFile()
{
  if (m_modified) {
    // A copy that cannot be written leaves the window as it was; the next
    // change tries again.
    m_recovery->Write(*m_project, *m_colourList, *m_surfaceSettings, m_settingsFileName);
  } else {
    m_recovery->Remove();
  }
}

bool TexmillFrame::OfferRecovery()
{
  const std::vector<wxString> orphans = texmill::FindOrphanedRecoveryFiles(texmill::RecoveryFolder());
  for (auto orphan = orphans.rbegin(); orphan != orphans.rend(); ++orphan) {
    // Taken over first, so that no other window starting now offers it too.
    if (!m_recovery->Claim(*orphan)) {
      continue;
    }
    texmill::SettingsDescription settings;
    texmill::RecoveryInfo info;
    if (!texmill::ReadRecoveryFile(m_recovery->GetFileName(), settings, info)) {
      m_recovery->Remove();
      continue;
    }
    wxString project = info.settingsFileName;
    if (project.empty()) {
      // The project's name, read without a line in the status bar.
      texmill::MemoryStatus quiet;
      const std::optional<texmill::ProjectLabel> label = texmill::ValueReaders(quiet).ParseProjectLabel(settings.projectLabel);
      project = label ? label->name : settings.projectLabel;
    }
    const wxString time = info.written.IsValid() ? info.written.Format("%Y-%m-%d %H:%M") : wxString("?");
    wxMessageDialog dialog(nullptr,
                           wxString::Format(_("Texmill was closed with unsaved changes to %s (%s). Restore them?"),
                                            project, time),
                           _("Restore Unsaved Changes"), wxYES_NO | wxYES_DEFAULT | wxICON_QUESTION);
    dialog.SetYesNoLabels(_("&Restore"), _("&Discard"));
    if (dialog.ShowModal() == wxID_YES && ParseProjectLabel(settings.projectLabel)) {
      RestoreProject(settings, info);
      return true;
    }
    m_recovery->Remove();
  }
  return false;
}

void TexmillFrame::RestoreProject(const texmill::SettingsDescription& settings, const texmill::RecoveryInfo& info)
{
  texmill::ApplySettings(settings, *m_project, *m_colourList);
  if (settings.seamless != texmill::SeamlessSetting::Unchanged) {
    m_checkSeamless->SetValue(settings.seamless == texmill::SeamlessSetting::Checked);
  }
  if (settings.surface != texmill::SurfaceSetting::Unchanged) {
    m_surfaceSettings->SetSurface(texmill::SurfaceSelection(settings.surface));
  }
  m_surface = m_radioSurface->GetSelection();
  m_settingsFileName = info.settingsFileName;
  // Unsaved: nothing in the new history is the saved state.
  m_history->Restart(false);
  SetModified(true);
  UpdateRecoveryFile();
  ProjectChanged();
}

// ---------------------------------------------------------------------------
// Window commands

void TexmillFrame::OnQuit(wxCommandEvent&)
{
  Close();
}

void TexmillFrame::OnClose(wxCloseEvent& event)
{
  // Quit, Alt+F4 and the window's close box all come here.
  if (event.CanVeto() && !AskToSaveChanges()) {
    event.Veto();
    return;
  }
  if (m_state.rendering) {
    // The render's steps run on other threads and the render itself further
    // up this thread's stack: it is stopped, and the window goes once it
    // has unwound (see RenderSelectedNode).
    CancelRender();
    m_closeAfterRender = true;
    if (event.CanVeto()) {
      event.Veto();
    }
    return;
  }
  event.Skip();
}

bool TexmillFrame::AskToSaveChanges()
{
  if (!m_modified) {
    return true;
  }
  wxMessageDialog dialog(this, _("Save changes to the project?"), _("Texmill"),
                         wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_QUESTION);
  dialog.SetYesNoCancelLabels(_("&Save"), _("&Discard"), _("&Cancel"));
  switch (dialog.ShowModal()) {
  case wxID_YES:
    return SaveProject();
  case wxID_NO:
    // Discarded: nothing is left to recover.
    m_recoveryTimer.Stop();
    m_recovery->Remove();
    return true;
  default:
    return false;
  }
}

void TexmillFrame::SetModified(bool modified)
{
  m_modified = modified;
  ShowTitle(m_baseTitle);
  if (!modified) {
    // Saved, loaded, or back where it was saved: no copy is wanted.
    if (m_history) {
      m_history->MarkSaved();
    }
    m_recoveryTimer.Stop();
    if (m_recovery) {
      m_recovery->Remove();
    }
  } else if (!m_recoveryTimer.IsRunning()) {
    // Within a second of the first change since the last copy; the changes
    // that follow ride along.
    m_recoveryTimer.StartOnce(kRecoveryDelayMs);
  }
}

void TexmillFrame::ShowTitle(const wxString& title)
{
  m_baseTitle = title;
  SetTitle(m_modified ? title + " *" : title);
}

void TexmillFrame::OnAutoRender(wxCommandEvent&)
{
  // Choosing the item means the user knows about large renders; the
  // toolkit has already toggled the mark, which the timer reads.
  m_state.sizeWarning = false;
  m_state.warnedWidth = 0;
  m_state.warnedHeight = 0;
}

void TexmillFrame::OnAbout(wxCommandEvent&)
{
  ShowAbout();
}

void TexmillFrame::ShowAbout()
{
  wxMessageBox(wxString("Texmill v1.0 Vedodir Vizazoz\n"
                        "\n"
                        "Procedural textures from coherent noise,\n"
                        "built on libnoise and wxWidgets."),
               wxString("Texmill"), wxICON_INFORMATION);
}

void TexmillFrame::OnTimer(wxTimerEvent&)
{
  AutoRender();
}

void TexmillFrame::AutoRender()
{
  if (!m_autoRenderItem->IsChecked() || !m_state.changed) {
    return;
  }
  m_state.changed = false;
  if (m_autoRenderHook) {
    m_autoRenderHook("Default");
  } else {
    m_autoRendering = true;
    RenderSelectedNode("Default");
    m_autoRendering = false;
  }
}

void TexmillFrame::ProjectChanged()
{
  m_state.changed = true;
  // The change timer serves the auto-render timer: stopped, neither runs.
  if (!m_autoRenderItem->IsChecked() || !m_timer.IsRunning()) {
    return;
  }
  // An automatic render of the project as it was is no longer wanted; a
  // render the user asked for runs on.
  if (m_state.rendering && m_autoRendering) {
    CancelRender();
  }
  m_changeTimer.StartOnce(kChangeDelayMs);
}

void TexmillFrame::OnChangeTimer(wxTimerEvent&)
{
  if (m_state.rendering) {
    // The render being cancelled, or one the user asked for, ends first.
    m_changeTimer.StartOnce(kChangeDelayMs);
    return;
  }
  AutoRender();
}
