// texmill-render: renders a settings file without a window.

#include "cli/render_command.h"

#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv)
{
  // Numbers in the project are read as the window reads them: in the
  // user's locale.
  std::setlocale(LC_ALL, "");
  wxInitializer initializer(argc, argv);
  if (!initializer.IsOk()) {
    std::cerr << "texmill-render: the toolkit could not be initialised\n";
    return texmill::kExitRenderFailed;
  }
  // Every failure is reported once, by the program itself.
  wxLog::EnableLogging(false);

  std::vector<std::string> arguments(argv + 1, argv + argc);
  return texmill::RenderMain(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
