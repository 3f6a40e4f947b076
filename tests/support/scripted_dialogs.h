// scripted_dialogs.h: answers the add-module command's dialogs from a
// script, for tests that add modules without a window.

#ifndef TEXMILL_TESTS_SUPPORT_SCRIPTED_DIALOGS_H
#define TEXMILL_TESTS_SUPPORT_SCRIPTED_DIALOGS_H

#include "project/catalogue.h"

#include <cstddef>

namespace texmill_test
{

/// The type by index; one source is the entry right above the new module;
/// several sources are every candidate, of which the command keeps the
/// first ones.
class ScriptedDialogs : public texmill::ModuleDialogs
{
public:
  explicit ScriptedDialogs(std::size_t typeIndex) : m_typeIndex(static_cast<int>(typeIndex)) {}

  int ChooseType(const wxString&, const wxString&, const wxArrayString&) override { return m_typeIndex; }

  int ChooseSource(const wxString&, const wxString&, const wxArrayString& choices) override
  {
    return static_cast<int>(choices.size()) - 1;
  }

  bool ChooseSources(const wxString&, const wxString&, const wxArrayString& choices, std::size_t, const wxString&,
                     wxArrayInt& chosen) override
  {
    for (std::size_t i = 0; i < choices.size(); ++i) {
      chosen.Add(static_cast<int>(i));
    }
    return true;
  }

private:
  int m_typeIndex;
};

} // namespace texmill_test

#endif
