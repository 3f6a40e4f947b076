// start_window.h: what the program does at start, from its command line to
// the shown window.

#ifndef TEXMILL_APP_START_WINDOW_H
#define TEXMILL_APP_START_WINDOW_H

#include <wx/string.h>

class TexmillFrame;
class wxCmdLineParser;
class wxConfigBase;

namespace texmill
{

/// The program's command line: --help, and an optional settings file.
void DescribeCommandLine(wxCmdLineParser& parser);

/// The settings file named on a parsed command line, made absolute; empty
/// when none was given.
wxString ProjectFileArgument(const wxCmdLineParser& parser);

/// The user's configuration file, $XDG_CONFIG_HOME/texmill/texmill.conf
/// (~/.config when the variable is not set), shared by both programs; its
/// folder is made when missing.
wxConfigBase* OpenUserConfiguration();

/// Creates the main window, offers the work that windows closed abnormally
/// left unsaved, shows the window, then opens the settings file, when one is
/// given, as the Open command does.
TexmillFrame* StartWindow(bool decimalComma, const wxString& projectFile);

} // namespace texmill

#endif
