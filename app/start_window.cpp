#include "app/start_window.h"

#include "app/texmill_frame.h"

#include <wx/cmdline.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

namespace texmill
{

void DescribeCommandLine(wxCmdLineParser& parser)
{
  parser.SetLogo(_("Texmill: procedural textures from coherent noise."));
  parser.AddSwitch("h", "help", _("show this help message"), wxCMD_LINE_OPTION_HELP);
  parser.AddParam(_("PROJECT.xml"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

wxString ProjectFileArgument(const wxCmdLineParser& parser)
{
  if (parser.GetParamCount() == 0) {
    return wxString();
  }
  wxFileName file(parser.GetParam(0));
  file.MakeAbsolute();
  return file.GetFullPath();
}

wxConfigBase* OpenUserConfiguration()
{
  wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
  const wxFileName file(wxStandardPaths::Get().GetUserConfigDir() + "/texmill", "texmill.conf");
  if (!file.DirExists()) {
    // Without it nothing is kept; the program runs all the same.
    wxLogNull quiet;
    file.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  }
  return new wxFileConfig(wxEmptyString, wxEmptyString, file.GetFullPath(), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

TexmillFrame* StartWindow(bool decimalComma, const wxString& projectFile)
{
  TexmillFrame* frame = new TexmillFrame(nullptr, wxID_ANY, decimalComma);
  // Work a window left unsaved when it did not close normally comes first.
  const bool restored = frame->OfferRecovery();
  frame->Show();
  // Over restored changes, as the Open command does: the save prompt first.
  if (!projectFile.empty() && (!restored || frame->AskToSaveChanges())) {
    frame->OpenSettingsFile(projectFile);
  }
  // The preview shows the project from the start.
  frame->RenderFirstPicture();
  return frame;
}

} // namespace texmill
