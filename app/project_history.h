// project_history.h: the window's undo and redo, the toolkit's command
// processor over the project's steps (project/edits.h).

#ifndef TEXMILL_APP_PROJECT_HISTORY_H
#define TEXMILL_APP_PROJECT_HISTORY_H

#include "project/edits.h"

#include <wx/cmdproc.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace texmill
{

/// One step in the toolkit's history: Do applies it, Undo reverts it.
class ProjectCommand : public wxCommand
{
public:
  ProjectCommand(std::unique_ptr<ProjectEdit> edit, ProjectParts& project);
  bool Do() override;
  bool Undo() override;
  /// About how many bytes the step holds.
  std::size_t GetMemory() const { return m_memory; }

private:
  std::unique_ptr<ProjectEdit> m_edit;
  ProjectParts& m_project;
  std::size_t m_memory;
};

/// The history of one window's project. Knows whether the project stands
/// where it was last saved or loaded, also after the oldest steps were let
/// go or the steps after a saved state were cut off by a new one.
class ProjectHistory : public wxCommandProcessor
{
public:
  /// The steps kept hold at most about this many bytes: the oldest go
  /// beyond it, so that a day's work of small edits can all be undone.
  /// The newest step is always kept.
  static constexpr std::size_t kMemoryLimit = std::size_t(64) * 1024 * 1024;

  /// changed is called after every step made, undone or redone.
  ProjectHistory(ProjectParts project, std::function<void()> changed);

  /// A step the window has already made (by a dialog's command): kept for
  /// undo without being applied again.
  void Made(std::unique_ptr<ProjectEdit> edit);
  /// A step to make now: applied, then kept.
  void Make(std::unique_ptr<ProjectEdit> edit);

  /// A new history for a project just loaded (saved == true) or restored
  /// with unsaved changes (saved == false).
  void Restart(bool saved);
  /// The project now stands as saved.
  void MarkSaved();
  /// The project stands as the history was restarted with: nothing done,
  /// or all undone.
  bool IsAtStart() const { return m_startKept && m_position == 0; }

  /// For tests: another limit than kMemoryLimit.
  void SetMemoryLimit(std::size_t bytes) { m_memoryLimit = bytes; }
  /// What the kept steps hold, about.
  std::size_t GetMemoryUsed() const { return m_memory; }

  bool IsDirty() const override;
  void Store(wxCommand* command) override;
  bool Undo() override;
  bool Redo() override;
  void ClearCommands() override;

private:
  ProjectParts m_project;
  std::function<void()> m_changed;
  /// Steps applied from the oldest kept one.
  int m_position = 0;
  /// Where the project was saved, or -1 when no kept state is the saved one.
  int m_saved = 0;
  /// The state the history was restarted with can still be reached.
  bool m_startKept = true;
  std::size_t m_memoryLimit = kMemoryLimit;
  std::size_t m_memory = 0;
};

} // namespace texmill

#endif
