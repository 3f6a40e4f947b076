// typing_history.h: the undo and redo of an open text editor's own typing
// (a tree label, a grid field), kept apart from the project's history so
// that Ctrl+Z in an editor takes back the typing and never a step the user
// is not looking at.

#ifndef TEXMILL_APP_TYPING_HISTORY_H
#define TEXMILL_APP_TYPING_HISTORY_H

#include <optional>
#include <string>
#include <vector>

namespace texmill
{

/// The texts one editor held, one a key press. The editor is named by an
/// opaque key (its window); another key starts afresh.
class TypingHistory
{
public:
  /// Before a key reaches the editor: keeps what the last key made of the
  /// text. A different editor (or none before) starts a new history.
  void BeforeKey(const void* editor, const std::wstring& text);
  /// The text to put back for Ctrl+Z, or nothing when the editor holds
  /// the text it opened with.
  std::optional<std::wstring> Undo(const void* editor, const std::wstring& text);
  /// The text Ctrl+Y or Ctrl+Shift+Z brings back, or nothing when no undo
  /// of this editor's typing is left to take back.
  std::optional<std::wstring> Redo(const void* editor, const std::wstring& text);
  /// Forgets everything (the editor closed).
  void Clear();

private:
  void Follow(const void* editor, const std::wstring& text);

  const void* m_editor = nullptr;
  std::vector<std::wstring> m_texts;
  std::size_t m_at = 0;
};

} // namespace texmill

#endif
