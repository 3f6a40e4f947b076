#include "app/project_history.h"

#include <utility>

namespace texmill
{

ProjectCommand::ProjectCommand(std::unique_ptr<ProjectEdit> edit, ProjectParts& project)
  : wxCommand(true, edit->GetName()), m_edit(std::move(edit)), m_project(project),
    m_memory(sizeof(ProjectCommand) + m_edit->GetMemory() + (GetName().length() + 1) * sizeof(wxChar))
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

namespace
{

// Every step kept is a ProjectCommand.
std::size_t MemoryOf(const wxObject* command)
{
  return static_cast<const ProjectCommand*>(command)->GetMemory();
}

} // namespace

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
    m_memory -= MemoryOf(node->GetData());
    delete static_cast<wxCommand*>(node->GetData());
    m_commands.Erase(node);
    node = next;
  }
  if (m_saved > m_position) {
    m_saved = -1;
  }
  m_commands.Append(command);
  m_memory += MemoryOf(command);
  m_currentCommand = m_commands.GetLast();
  ++m_position;
  while (m_memory > m_memoryLimit && m_commands.GetCount() > 1) {
    // The oldest step goes: the state before it cannot be reached any more.
    const wxList::compatibility_iterator first = m_commands.GetFirst();
    m_memory -= MemoryOf(first->GetData());
    delete static_cast<wxCommand*>(first->GetData());
    m_commands.Erase(first);
    --m_position;
    m_saved = m_saved > 0 ? m_saved - 1 : -1;
    m_startKept = false;
  }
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
  m_memory = 0;
  m_position = 0;
  m_saved = 0;
  m_startKept = true;
}

} // namespace texmill
