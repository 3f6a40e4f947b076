#include "app/project_history.h"

#include <utility>

namespace texmill
{

ProjectCommand::ProjectCommand(std::unique_ptr<ProjectEdit> edit, ProjectParts& project)
  : wxCommand(true, edit->GetName()), m_edit(std::move(edit)), m_project(project)
{
}

bool ProjectCommand::Do()
{
  m_edit->Apply(m_project);
  return true;
}

bool ProjectCommand::Undo()
{
  m_edit->Revert(m_project);
  return true;
}

ProjectHistory::ProjectHistory(ProjectParts project, std::function<void()> changed)
  : wxCommandProcessor(-1), m_project(project), m_changed(std::move(changed))
{
}

void ProjectHistory::Made(std::unique_ptr<ProjectEdit> edit)
{
  if (edit) {
    Store(new ProjectCommand(std::move(edit), m_project));
  }
}

void ProjectHistory::Make(std::unique_ptr<ProjectEdit> edit)
{
  if (edit) {
    Submit(new ProjectCommand(std::move(edit), m_project));
  }
}

void ProjectHistory::Restart(bool saved)
{
  ClearCommands();
  m_saved = saved ? 0 : -1;
  SetMenuStrings();
}

void ProjectHistory::MarkSaved()
{
  m_saved = m_position;
}

bool ProjectHistory::IsDirty() const
{
  return m_saved != m_position;
}

void ProjectHistory::Store(wxCommand* command)
{
  // Kept here rather than left to the toolkit, whose versions differ in
  // the order of cutting and dropping, so that the saved state is followed.
  // The steps after this state go, and the saved state with them when it
  // was among them.
  wxList::compatibility_iterator node = m_currentCommand ? m_currentCommand->GetNext() : m_commands.GetFirst();
  while (node) {
    const wxList::compatibility_iterator next = node->GetNext();
    delete static_cast<wxCommand*>(node->GetData());
    m_commands.Erase(node);
    node = next;
  }
  if (m_saved > m_position) {
    m_saved = -1;
  }
  if (static_cast<int>(m_commands.GetCount()) >= kMaxSteps) {
    // The oldest step goes: the state before it cannot be reached any more.
    const wxList::compatibility_iterator first = m_commands.GetFirst();
    delete static_cast<wxCommand*>(first->GetData());
    m_commands.Erase(first);
    --m_position;
    m_saved = m_saved > 0 ? m_saved - 1 : -1;
  }
  m_commands.Append(command);
  m_currentCommand = m_commands.GetLast();
  ++m_position;
  SetMenuStrings();
  if (m_changed) {
    m_changed();
  }
}

bool ProjectHistory::Undo()
{
  if (!wxCommandProcessor::Undo()) {
    return false;
  }
  --m_position;
  if (m_changed) {
    m_changed();
  }
  return true;
}

bool ProjectHistory::Redo()
{
  if (!wxCommandProcessor::Redo()) {
    return false;
  }
  ++m_position;
  if (m_changed) {
    m_changed();
  }
  return true;
}

void ProjectHistory::ClearCommands()
{
  wxCommandProcessor::ClearCommands();
  m_position = 0;
  m_saved = 0;
}

} // namespace texmill
