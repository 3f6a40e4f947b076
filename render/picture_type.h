// picture_type.h: which picture format a file name asks for.

#ifndef TEXMILL_RENDER_PICTURE_TYPE_H
#define TEXMILL_RENDER_PICTURE_TYPE_H

#include <wx/string.h>

namespace texmill
{

/// Picture formats, with the values of the toolkit's bitmap type constants
/// (wxBITMAP_TYPE_*), so the window can pass them on unchanged.
enum class PictureType
{
  Bmp = 1,
  Tif = 11,
  Gif = 13,
  Png = 15,
  Jpeg = 17
};

/// Searches the whole path, directories included and case-sensitively, for
/// "jpeg" or "jpg", then "png", "bmp" and "tif"; the first found decides.
/// Anything else is GIF.
PictureType PictureTypeFromFileName(const wxString& fileName);

} // namespace texmill

#endif
