// Entry point of the window test programs: starts the toolkit without
// running its main loop, turns toolkit assertions into test failures and
// runs the tests.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/image.h>
#include <wx/init.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <stdexcept>

class TestApp : public wxApp
{
public:
  bool OnInit() override { return true; }
};

namespace
{

// An assertion inside the toolkit would otherwise open a dialog and hang
// the run; as an exception it fails the test that caused it.
void ThrowingAssertHandler(const wxString& file, int line, const wxString& func, const wxString& cond,
                           const wxString& msg)
{
  const wxString text =
    wxString::Format("wx assertion \"%s\" failed at %s:%d in %s(): %s", cond, file, line, func, msg);
  ADD_FAILURE() << text.utf8_str();
  throw std::runtime_error(text.utf8_string());
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  if (!wxEntryStart(argc, argv)) {
    fprintf(stderr, "cannot start the toolkit (no display?)\n");
    return 1;
  }
  int result = 1;
  if (wxTheApp->CallOnInit()) {
    wxInitAllImageHandlers();
    // No test reads or writes the user's own configuration: a test that
    // needs one sets its own.
    wxConfigBase::DontCreateOnDemand();
    wxSetAssertHandler(ThrowingAssertHandler);
    // As the program does: numbers are read under the user's locale.
    setlocale(LC_ALL, "");
    // Windows write recovery copies of unsaved work: into a folder of the
    // run's own, never the user's.
    char stateFolder[] = "/tmp/texmill_test_state_XXXXXX";
    const bool ownState = ::mkdtemp(stateFolder) != nullptr;
    if (ownState) {
      ::setenv("XDG_STATE_HOME", stateFolder, 1);
    }
    result = RUN_ALL_TESTS();
    if (ownState) {
      std::system((std::string("rm -rf '") + stateFolder + "'").c_str());
    }
    wxTheApp->OnExit();
  }
  wxEntryCleanup();
  return result;
}
