#include "app/app_icons.h"

#include <wx/icon.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstddef>

namespace
{

struct AppIconData
{
  const unsigned char* data;
  std::size_t size;
};

#include "app_icon_data.inc"

} // namespace

namespace texmill
{

wxIconBundle AppIcons()
{
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
    wxImage::AddHandler(new wxPNGHandler());
  }
  wxIconBundle bundle;
  for (const AppIconData& png : kAppIconData) {
    wxMemoryInputStream stream(png.data, png.size);
    const wxImage image(stream, wxBITMAP_TYPE_PNG);
    if (image.IsOk()) {
      wxIcon icon;
      icon.CopyFromBitmap(wxBitmap(image));
      bundle.AddIcon(icon);
    }
  }
  return bundle;
}

} // namespace texmill
