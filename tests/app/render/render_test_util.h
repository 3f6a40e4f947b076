// render_test_util.h: a main window built in the number format of the
// running locale, with helpers to press its buttons and reach its settings
// by position.

#ifndef TEXMILL_TESTS_APP_RENDER_RENDER_TEST_UTIL_H
#define TEXMILL_TESTS_APP_RENDER_RENDER_TEST_UTIL_H

#include "project/default_project.h"
#include "tests/app/gui_test_util.h"

#include <wx/button.h>

#include <clocale>

#include <initializer_list>
#include <vector>

namespace texmill_test
{

inline bool LocaleUsesComma()
{
  return *std::localeconv()->decimal_point == ',';
}

/// A built-in text with the decimal separator of the running locale.
inline wxString InLocale(const char* text)
{
  return texmill::DefaultText(text, LocaleUsesComma());
}

/// Built-in texts, each with the decimal separator of the running locale.
inline std::vector<wxString> Localised(std::initializer_list<const char*> texts)
{
  std::vector<wxString> out;
  for (const char* text : texts) {
    out.push_back(InLocale(text));
  }
  return out;
}

/// Clicks a button as the toolkit does: the event starts at the button and
/// travels up to the window.
inline bool Click(wxButton* button)
{
  wxCommandEvent event(wxEVT_COMMAND_BUTTON_CLICKED, button->GetId());
  event.SetEventObject(button);
  return button->ProcessWindowEvent(event);
}

/// The window as a user of this locale gets it: the build whose built-in
/// numbers use the locale's separator.
class LocaleFrameTest : public TexmillFrameTest
{
protected:
  bool DecimalComma() const override { return LocaleUsesComma(); }

  texmill::ProjectTree& Project() { return frame->GetProject(); }
  texmill::TreeItem Root() { return Project().GetRoot(); }
  /// Child n of the "Renderer" section: 0..5 the light, 6 plane, 7 sphere,
  /// 8 cylinder.
  texmill::TreeItem RendererChild(std::size_t n) { return Project().GetChild(Project().GetChild(Root(), 1), n); }
  texmill::TreeItem FirstModule() { return Project().GetChild(Project().GetChild(Root(), 0), 0); }
  void SetRootLabel(const wxString& label) { Project().SetLabel(Root(), label); }
  wxString Status() { return frame->GetStatus().GetStatusText(); }
};

} // namespace texmill_test

#endif
