// Where the window finds the example projects.

#include "app/texmill_frame.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

wxString TexmillFrame::ExamplesFolder()
{
  // Installed: share/texmill/examples under the prefix the program runs
  // from. Run from a build folder: the source tree's own.
  wxFileName installed(wxStandardPaths::Get().GetExecutablePath());
  installed.SetFullName(wxString());
  installed.RemoveLastDir();
  installed.AppendDir("share");
  installed.AppendDir("texmill");
  installed.AppendDir("examples");
  if (installed.DirExists()) {
    return installed.GetPath();
  }
#ifdef TEXMILL_SOURCE_EXAMPLES_DIR
  return wxString::FromUTF8(TEXMILL_SOURCE_EXAMPLES_DIR);
#else
  return installed.GetPath();
#endif
}
