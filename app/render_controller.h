// render_controller.h: the window's renders without its widgets: on demand
// and after edits (Auto Render), cancel, the pinned module, the size
// warning, and the last results for the statistics and 3D views.
//
// The window lends its controls through RenderControllerView; the render
// itself (render/render_job.h) knows none of this policy.

#ifndef TEXMILL_APP_RENDER_CONTROLLER_H
#define TEXMILL_APP_RENDER_CONTROLLER_H

#include "render/render_job.h"

#include <wx/string.h>
#include <wx/timer.h>

#include <functional>
#include <memory>

/// How long after the last change an automatic render starts.
const int kChangeDelayMs = 300;
/// How often Auto Render looks for changes to render.
const int kAutoRenderTickMs = 2000;
/// A render asked for by hand that is expected to take longer than this
/// asks first.
const double kAskBeforeRenderSeconds = 60.0;

namespace texmill
{

/// What the controller needs of the window beyond what a render needs.
class RenderControllerView : public RenderView
{
public:
  /// Whether the 3D view's map of each picture is made with it (the view is
  /// open); when not, it is made from the kept map when asked for.
  virtual bool WantsTerrain() const { return true; }
  /// The current image's pixels.
  virtual PictureView GetCurrentPicture() const { return PictureView(); }
  /// The Auto Render command's check mark.
  virtual bool IsAutoRenderOn() const = 0;
  virtual void CheckAutoRender(bool on) = 0;
  virtual void SetTitle(const wxString& title) = 0;
  /// Before a render asked for by hand expected to take longer than
  /// kAskBeforeRenderSeconds: true when the user lets it go ahead.
  virtual bool ConfirmSlowRender(unsigned /*width*/, unsigned /*height*/, double /*seconds*/) { return true; }
  /// The window is on its way out: no render starts.
  virtual bool IsClosing() const { return false; }
  /// Around each render asked for, run or turned away.
  virtual void RenderStarting() {}
  virtual void RenderReturned() {}
  /// How the tree marks a module's item.
  enum class ModuleMark
  {
    None,
    Shown,
    Pinned
  };
  virtual void MarkModule(TreeItem /*module*/, ModuleMark /*mark*/) {}
  /// The caption over the preview, naming the module it shows.
  virtual void ShowCaption(const wxString& /*caption*/) {}
  /// Why the last picture did not come; empty once one has.
  virtual void ShowStopReason(const wxString& /*reason*/) {}
};

class RenderController : private RenderGate
{
public:
  /// decimalComma: built-in texts (the reset colour list) are written with
  /// a decimal comma. Renders are timed on the steady clock.
  RenderController(RenderControllerView& view, bool decimalComma);
  ~RenderController() override;
  RenderController(const RenderController&) = delete;
  RenderController& operator=(const RenderController&) = delete;

  // --- Renders -------------------------------------------------------------------
  /// Renders the pinned module, else the selection, in the mode. A render
  /// asked for while one runs is turned away.
  void RenderSelectedNode(RenderMode mode);
  /// Renders as Auto Render does, when it is on: without asking about the
  /// time it takes.
  void RenderAsAutoRender();
  /// Stops the running render, if any: it ends with "Render cancelled.".
  void CancelRender();
  bool IsRendering() const { return m_state.rendering; }
  /// For tests: the render guard as if a render ran (or none), without one.
  void SetRenderingForTests(bool rendering) { m_state.rendering = rendering; }
  /// Reads the project label as a render does (the title follows); false
  /// when it is refused, which changes nothing.
  bool ApplyProjectLabel(const wxString& label, ValueReaders& readers);

  // --- What the renders read and left ------------------------------------------------
  const wxString& GetProjectName() const { return m_state.projectName; }
  /// The image size; the width stays doubled after a spherical render
  /// until the label is read again.
  unsigned GetWidth() const { return m_state.width; }
  unsigned GetHeight() const { return m_state.height; }
  /// The labels of the modules the last render visited.
  const wxArrayString& GetModuleNames() const { return m_state.moduleNames; }
  void SetModuleNames(const wxArrayString& names) { m_state.moduleNames = names; }
  /// The file a height-field mode writes to.
  const wxString& GetOutputFile(RenderMode mode) { return m_state.OutputFileName(mode); }
  void SetOutputFile(RenderMode mode, const wxString& fileName) { m_state.OutputFileName(mode) = fileName; }
  /// The speed of the renders so far, which tells how long the next takes.
  const RenderTimeEstimate& GetTimeEstimate() const { return m_state.timeEstimate; }
  void SetTimeEstimate(const RenderTimeEstimate& estimate) { m_state.timeEstimate = estimate; }
  /// Why the last render of a picture stopped before showing it.
  const wxString& GetStopReason() const { return m_state.stopReason; }
  /// The statistics of the last map, with its gradient; null before the first.
  const MapReport* GetLastMap() const { return m_state.lastMap.get(); }
  /// The 3D view's map of the last picture as made so far; null before the
  /// first, and while the picture's map is kept to make it from.
  const std::shared_ptr<const TerrainMap>& GetLastTerrain() const { return m_lastTerrain; }
  /// The picture's map is kept for a 3D view opened later.
  bool KeepsMapForTerrain() const { return m_terrainSource != nullptr; }
  /// The 3D view's map of the last picture, made now from the kept map
  /// when the render made none.
  std::shared_ptr<const TerrainMap> TerrainOfLastPicture();

  // --- Changes and Auto Render -----------------------------------------------------------
  /// The project changed since the last render.
  bool HasChanges() const { return m_state.changed; }
  void SetChanged(bool changed) { m_state.changed = changed; }
  /// Forgets the changes so far, and the automatic render due for them.
  void ForgetChanges();
  /// Marks the project changed; with Auto Render on, an automatic render
  /// follows kChangeDelayMs after the last change, and a running automatic
  /// render is cancelled.
  void ProjectChanged();
  /// The user chose the Auto Render command (its mark already toggled):
  /// large renders no longer warn.
  void AutoRenderToggled();
  /// Starts Auto Render's tick and makes the timer for changes, both owned
  /// by the owner (the window); until then only renders asked for run.
  void StartTimers(wxEvtHandler& owner);
  void StopTimers();
  /// The tick of Auto Render, and the one-shot timer that starts an
  /// automatic render once changes pause. Made by StartTimers.
  wxTimer& GetAutoRenderTimer() { return *m_timer; }
  wxTimer& GetChangeTimer() { return *m_changeTimer; }
  /// The automatic render: when Auto Render is on and the project changed.
  void AutoRender();
  /// For tests: when set, an automatic render calls this instead of
  /// rendering, with the mode it would have rendered in.
  void SetAutoRenderHook(std::function<void(RenderMode)> hook) { m_autoRenderHook = std::move(hook); }

  // --- The size warning ---------------------------------------------------------------
  /// Whether the next render expected to take longer than
  /// kSlowRenderSeconds warns (and stops) instead. Set either way, it
  /// forgets the size last warned about.
  bool IsSizeWarningOn() const { return m_sizeWarning; }
  void SetSizeWarning(bool on);
  /// The warning turned Auto Render off: it comes back on once the size
  /// makes renders quick again.
  bool IsAutoRenderOffByWarning() const { return m_autoRenderOffByWarning; }

  // --- The pinned and shown modules ----------------------------------------------------------
  /// Pins the preview to the selected module (or the module of the selected
  /// parameter): every render then renders it, whatever is selected, until
  /// it is unpinned or deleted.
  void PinPreview();
  void UnpinPreview();
  /// The pinned module; null while the preview follows the selection.
  TreeItem GetPinnedModule() const { return m_pinned; }
  /// The module whose picture the preview shows; null before the first
  /// picture and once the item is gone.
  TreeItem GetShownModule() const { return m_shownModule; }
  /// A module item is about to go: forgotten wherever it is held.
  void ModuleDeleted(TreeItem module);
  /// Whether module is pinned and shown, to give its marks to the item a
  /// move makes of it (GiveMarks).
  struct ModuleMarks
  {
    bool pinned = false;
    bool shown = false;
  };
  ModuleMarks MarksOf(TreeItem module) const;
  void GiveMarks(TreeItem module, ModuleMarks marks);

private:
  /// The window's view as the render sees it (render_controller.cpp).
  class ControlledView;

  // RenderGate
  void ProjectRead(const RenderState& state) override;
  bool MayRender(const RenderState& state) override;

  /// Before a render asked for by hand: one expected to take longer than
  /// kAskBeforeRenderSeconds asks first. True when it may go ahead (the
  /// size then counts as accepted, as after the size warning).
  bool ConfirmSlowRender();
  /// Turns Auto Render back on when the size warning turned it off and the
  /// project's size now renders quickly.
  void RestoreAutoRenderIfQuick();
  /// The module a render now renders: the pinned one, else the selected
  /// one (or the module of a selected parameter), else the last.
  TreeItem PreviewTarget();
  /// The preview shows module's picture now, rendered pinned or not.
  void ShowPreviewOf(TreeItem module, bool pinned);
  void OnTimer(wxTimerEvent& event);
  void OnChangeTimer(wxTimerEvent& event);

  RenderControllerView& m_view;
  RenderState m_state;
  /// Warn before the next slow render; the size of the last warning (0 x 0:
  /// none, or warnings turned off for good): a slow render of another size
  /// warns again.
  bool m_sizeWarning = true;
  unsigned m_warnedWidth = 0;
  unsigned m_warnedHeight = 0;
  bool m_autoRenderOffByWarning = false;
  /// The map and picture of the last render that made a picture, as the 3D
  /// view draws them; null before the first, and while it is kept as
  /// m_terrainSource instead.
  std::shared_ptr<const TerrainMap> m_lastTerrain;
  /// The map of the last picture, kept when no 3D view wanted it at the
  /// time: TerrainOfLastPicture makes m_lastTerrain from it once one does.
  /// Null once made, and from the start of the next render on (its memory
  /// goes to that render).
  std::shared_ptr<const RenderMap> m_terrainSource;
  TerrainPlace m_terrainSourcePlace;
  TreeItem m_pinned;
  TreeItem m_shownModule;
  /// The module the running render renders; null once deleted.
  TreeItem m_renderTarget;
  /// The running render was started by Auto Render.
  bool m_autoRendering = false;
  std::function<void(RenderMode)> m_autoRenderHook;
  wxEvtHandler* m_timerOwner = nullptr;
  std::unique_ptr<wxTimer> m_timer;
  std::unique_ptr<wxTimer> m_changeTimer;
};

} // namespace texmill

#endif
