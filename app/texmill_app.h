// texmill_app.h: the application object.

#ifndef TEXMILL_APP_TEXMILL_APP_H
#define TEXMILL_APP_TEXMILL_APP_H

#include <wx/app.h>
#include <wx/string.h>

class TexmillApp : public wxApp
{
public:
  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;
  bool OnCmdLineHelp(wxCmdLineParser& parser) override;

private:
  wxString m_projectFile;
  bool m_helpShown = false;
};

#endif
