// app_icons.h: Texmill's application icon.

#ifndef TEXMILL_APP_APP_ICONS_H
#define TEXMILL_APP_APP_ICONS_H

#include <wx/iconbndl.h>

namespace texmill
{

/// The application icon at 16, 32, 48, 64, 128 and 256 pixels, from the
/// PNGs compiled into the program.
wxIconBundle AppIcons();

} // namespace texmill

#endif
