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

/// The file a picture is written to, and in which format.
struct PictureFile
{
  wxString fileName;
  PictureType type = PictureType::Png;
};

/// The format from the extension of the file's own name (the text after its
/// last "."), without regard to case: ".jpg"/".jpeg", ".png", ".bmp",
/// ".tif"/".tiff", ".gif". Folders do not count. A name without extension
/// gets ".png" appended. False for any other extension, out untouched.
bool PictureFileFromName(const wxString& fileName, PictureFile& out);

/// The status line that refuses a file name PictureFileFromName refused,
/// naming the supported extensions.
wxString UnsupportedPictureLine(const wxString& fileName);

} // namespace texmill

#endif
