/*
 * Keeps one editor's texts in a list with a cursor. Undo and Redo pass the given text through
 * Follow, then move the cursor. The caller must show the returned text, or the next call takes the
 * mismatch for typing.
 */
#include "app/typing_history.h"

namespace texmill
{

void TypingHistory::Follow(const void* editor, const std::wstring& text)
{
  if (editor != m_editor || m_texts.empty()) {
    m_editor = editor;
    m_texts.assign(1, text);
    m_at = 0;
    return;
  }
  if (text != m_texts[m_at]) {
    // Typed since: what was undone before cannot come back.
    m_texts.resize(m_at + 1);
    m_texts.push_back(text);
    ++m_at;
  }
}

void TypingHistory::BeforeKey(const void* editor, const std::wstring& text) { Follow(editor, text); }

std::optional<std::wstring> TypingHistory::Undo(const void* editor, const std::wstring& text)
{
  Follow(editor, text);
  if (m_at == 0) {
    return std::nullopt;
  }
  --m_at;
  return m_texts[m_at];
}

std::optional<std::wstring> TypingHistory::Redo(const void* editor, const std::wstring& text)
{
  Follow(editor, text);
  // Typing after an undo has cut the tail, leaving nothing to redo.
  if (m_at + 1 >= m_texts.size()) {
    return std::nullopt;
  }
  ++m_at;
  return m_texts[m_at];
}

void TypingHistory::Clear()
{
  m_editor = nullptr;
  m_texts.clear();
  m_at = 0;
}

} // namespace texmill
