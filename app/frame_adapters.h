// frame_adapters.h: the window's controls seen through the interfaces of
// the project model, the render and the noise-map layer.

#ifndef TEXMILL_APP_FRAME_ADAPTERS_H
#define TEXMILL_APP_FRAME_ADAPTERS_H

#include "noisemap/noiseutils.h"
#include "project/colour_list_view.h"
#include "project/project_tree.h"
#include "project/status_sink.h"

#include <wx/statusbr.h>
#include <wx/treectrl.h>

#include <chrono>
#include <functional>
#include <utility>

class wxFrame;
class wxGauge;
class wxListBox;

namespace texmill
{

/// A ProjectTree over the window's wxTreeCtrl. A TreeItem carries the
/// wxTreeItemId's own pointer, so handles convert freely in both directions.
class TreeCtrlProject : public ProjectTree
{
public:
  explicit TreeCtrlProject(wxTreeCtrl* tree) : m_tree(tree) {}

  static wxTreeItemId ToId(TreeItem item) { return wxTreeItemId(item.GetID()); }
  static TreeItem FromId(const wxTreeItemId& id) { return TreeItem(id.GetID()); }

  TreeItem GetRoot() const override;
  TreeItem GetFirstChild(TreeItem item) const override;
  TreeItem GetNextSibling(TreeItem item) const override;
  TreeItem GetParent(TreeItem item) const override;
  std::size_t GetChildCount(TreeItem item, bool recursive = false) const override;

  wxString GetLabel(TreeItem item) const override;
  void SetLabel(TreeItem item, const wxString& label) override;
  bool IsBold(TreeItem item) const override;
  void SetBold(TreeItem item, bool bold = true) override;
  void SetBlue(TreeItem item) override;
  void SetRed(TreeItem item, bool red) override;
  bool IsRed(TreeItem item) const override;

  TreeItem GetSelection() const override;
  void SelectItem(TreeItem item) override;

  TreeItem AddRoot(const wxString& label) override;
  TreeItem AppendItem(TreeItem parent, const wxString& label) override;
  TreeItem InsertItem(TreeItem parent, std::size_t index, const wxString& label) override;
  void Delete(TreeItem item) override;
  void DeleteAllItems() override;

  void Expand(TreeItem item) override;
  void Collapse(TreeItem item) override;
  void CollapseAll() override;
  bool IsExpanded(TreeItem item) const override;
  void ScrollTo(TreeItem item) override;

  wxTreeCtrl* GetTreeCtrl() const { return m_tree; }

private:
  /// Where a walk over one parent's children stands: the child at index
  /// within parent. The toolkit's GetNextSibling searches the parent's
  /// child list at every step, so each walk over the modules would take
  /// time in the square of their number; a walk goes on from here instead,
  /// by the index that the toolkit's own child cookie holds.
  struct Walk
  {
    wxTreeItemId parent;
    std::size_t index = 0;
  };
  /// The child at index of parent, or an invalid id.
  wxTreeItemId ChildAt(const wxTreeItemId& parent, std::size_t index) const;
  void Remember(const wxTreeItemId& parent, std::size_t index) const;

  wxTreeCtrl* m_tree;
  // One walk per level of the project (sections, modules, parameters),
  // the most recently used first: nested walks keep their places.
  static constexpr std::size_t kWalks = 4;
  mutable Walk m_walks[kWalks];
};

/// The frame's status bar. A new text is drawn by the next pass of the
/// event loop instead of at once: the toolkit's bar repaints itself before
/// returning, about a millisecond each time, and a render sets three texts
/// on its way. Long work runs with the event loop going, so the text still
/// shows while it runs.
class StatusBar : public wxStatusBar
{
public:
  StatusBar(wxWindow* parent, wxWindowID id, long style, const wxString& name)
      : wxStatusBar(parent, id, style, name)
  {
  }

protected:
  void DoUpdateStatusText(int number) override;
};

/// Field 0 of the frame's status bar.
class StatusBarSink : public StatusSink
{
public:
  explicit StatusBarSink(wxFrame* frame) : m_frame(frame) {}
  void SetStatusText(const wxString& text) override;
  wxString GetStatusText() const override;

private:
  wxFrame* m_frame;
};

/// The render colour list box.
class ListBoxColours : public ColourListView
{
public:
  explicit ListBoxColours(wxListBox* list) : m_list(list) {}
  /// Called after every change made through this view, the selection
  /// included, so that other views of the list can follow.
  void SetChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }
  unsigned GetCount() const override;
  wxString GetString(unsigned n) const override;
  void SetString(unsigned n, const wxString& text) override;
  void Insert(const wxString& text, unsigned pos) override;
  void Append(const wxString& text) override;
  void Delete(unsigned n) override;
  void Clear() override;
  int GetSelection() const override;
  void SetSelection(int n) override;

private:
  void Changed() const
  {
    if (m_changed) {
      m_changed();
    }
  }

  wxListBox* m_list;
  std::function<void()> m_changed;
};

/// The progress gauge. The event loop runs at most about every 20 ms,
/// since a yield per cell would cost more than the cell itself. Every value
/// is kept, and the latest one is in the gauge whenever the gauge can be
/// seen or read: before each event-loop pass and once the work is done
/// (Flush). Putting each value into the toolkit as it comes would add
/// nearly half to the time of the texture renderer, which reports every
/// 100th cell.
class GaugeProgress : public noise::utils::Progress
{
public:
  explicit GaugeProgress(wxGauge* gauge);
  void SetValue(int value) override;
  void SetRange(int range) override;
  void Yield() override;
  /// Runs the event loop when the interval has passed since it last ran,
  /// for long steps outside the cell loops.
  void RunLoopIfDue();
  /// Puts the latest value into the gauge (unless told not to) and runs
  /// the event loop now.
  void RunLoop(bool showValue = true);
  /// Counts the interval from now, for a caller that comes straight from
  /// the event loop.
  void RestartInterval();
  /// Puts the latest value into the gauge, for the end of the work.
  void Flush();

  /// How many times Yield actually ran the event loop.
  unsigned long GetLoopRuns() const { return m_loopRuns; }
  /// How long those runs took altogether.
  std::chrono::steady_clock::duration GetLoopTime() const { return m_loopTime; }

private:
  wxGauge* m_gauge;
  int m_pendingValue;
  bool m_valuePending;
  std::chrono::steady_clock::time_point m_lastYield;
  unsigned long m_loopRuns;
  std::chrono::steady_clock::duration m_loopTime;
  unsigned m_callsToClockRead;
};

/// The gauge as a render's runner drives it while a step works on other
/// threads: the runner paces its calls, so every Yield runs the event loop.
/// The latest value goes into the gauge at most every 40 ms: drawing the
/// gauge costs more than the rest of a pass, and whatever the window's
/// thread does takes a core from the workers.
class GaugeLoop : public noise::utils::Progress
{
public:
  explicit GaugeLoop(GaugeProgress& gauge) : m_gauge(gauge) {}
  void SetValue(int value) override { m_gauge.SetValue(value); }
  void SetRange(int range) override { m_gauge.SetRange(range); }
  void Yield() override;

private:
  GaugeProgress& m_gauge;
  std::chrono::steady_clock::time_point m_shown;
};

/// Runs the program's file dialog ("filedlg", the frame as parent), titled
/// message, opening in folder with name suggested (either may be empty);
/// the chosen path, or an empty text when cancelled.
wxString AskFileName(wxWindow* parent, const wxString& message, const wxString& wildcard, long style,
                     const wxString& folder = wxString(), const wxString& name = wxString());

/// AskFileName for a file to write of the dialog's type: a name without an
/// extension gets extension. With wxFD_OVERWRITE_PROMPT, a name that became
/// one of an existing file is asked about as the dialog asks about the
/// name typed; an empty text when the user keeps that file.
wxString AskSaveFileName(wxWindow* parent, const wxString& message, const wxString& wildcard, long style,
                         const wxString& extension, const wxString& folder = wxString(),
                         const wxString& name = wxString());

} // namespace texmill

#endif
