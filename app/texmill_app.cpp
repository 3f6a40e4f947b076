// The application object; compiled once per program, with
// TEXMILL_DECIMAL_COMMA saying how the built-in default numbers are written.

#include "app/texmill_app.h"

#include "app/texmill_frame.h"

#include <wx/image.h>

#include <clocale>

#ifndef TEXMILL_DECIMAL_COMMA
#define TEXMILL_DECIMAL_COMMA 0
#endif

wxIMPLEMENT_APP(TexmillApp);

bool TexmillApp::OnInit()
{
  // The toolkit leaves LC_NUMERIC at "C"; numbers the user types are read
  // with the decimal separator of the user's locale.
  setlocale(LC_ALL, "");
  wxInitAllImageHandlers();
  TexmillFrame* frame = new TexmillFrame(NULL, wxID_ANY, TEXMILL_DECIMAL_COMMA != 0);
  frame->Show();
  SetTopWindow(frame);
  return true;
}
