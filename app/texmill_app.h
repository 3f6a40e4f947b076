// texmill_app.h: the application object.

#ifndef TEXMILL_APP_TEXMILL_APP_H
#define TEXMILL_APP_TEXMILL_APP_H

#include <wx/app.h>

class TexmillApp : public wxApp
{
public:
  bool OnInit() override;
};

#endif
