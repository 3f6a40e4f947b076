// The application object; compiled once per program, with
// TEXMILL_DECIMAL_COMMA saying how the built-in default numbers are written.

#include "app/texmill_app.h"

#include "app/start_window.h"
#include "app/texmill_frame.h"
#include "render/memory_limits.h"

#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/image.h>

#include <clocale>

#ifndef TEXMILL_DECIMAL_COMMA
#define TEXMILL_DECIMAL_COMMA 0
#endif

wxIMPLEMENT_APP(TexmillApp);

bool TexmillApp::OnInit()
{
  // A setting of the whole process, so made once at its start.
  texmill::KeepFreedRenderBuffers();
  // The toolkit leaves LC_NUMERIC at "C"; numbers the user types are read
  // with the decimal separator of the user's locale.
  setlocale(LC_ALL, "");
  if (!wxApp::OnInit()) {
    return false;
  }
  if (m_helpShown) {
    return true;
  }
  wxInitAllImageHandlers();
  wxConfigBase::Set(texmill::OpenUserConfiguration());
  SetTopWindow(texmill::StartWindow(TEXMILL_DECIMAL_COMMA != 0, m_projectFile));
  return true;
}

int TexmillApp::OnRun()
{
  // After --help there is nothing to run.
  return m_helpShown ? 0 : wxApp::OnRun();
}

int TexmillApp::OnExit()
{
  delete wxConfigBase::Set(nullptr);
  return wxApp::OnExit();
}

void TexmillApp::OnInitCmdLine(wxCmdLineParser& parser)
{
  texmill::DescribeCommandLine(parser);
}

bool TexmillApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
  m_projectFile = texmill::ProjectFileArgument(parser);
  return true;
}

bool TexmillApp::OnCmdLineHelp(wxCmdLineParser& parser)
{
  parser.Usage();
  m_helpShown = true;
  return true;
}
