#include "render/picture_type.h"

#include <wx/intl.h>

namespace texmill
{

namespace
{

// The extension of the file's own name, without its dot; false when the
// name has none. A leading dot starts a hidden file's name, not an
// extension.
bool ExtensionOf(const wxString& fileName, wxString& extension)
{
  const int slash = fileName.Find('/', true);
  const wxString name = slash == wxNOT_FOUND ? fileName : fileName.Mid(static_cast<std::size_t>(slash) + 1);
  const int dot = name.Find('.', true);
  if (dot == wxNOT_FOUND || dot == 0) {
    return false;
  }
  extension = name.Mid(static_cast<std::size_t>(dot) + 1).Lower();
  return true;
}

} // namespace

bool PictureFileFromName(const wxString& fileName, PictureFile& out)
{
  struct Rule
  {
    const char* extension;
    PictureType type;
  };
  static const Rule rules[] = {
    {"jpg", PictureType::Jpeg}, {"jpeg", PictureType::Jpeg}, {"png", PictureType::Png}, {"bmp", PictureType::Bmp},
    {"tif", PictureType::Tif},  {"tiff", PictureType::Tif},  {"gif", PictureType::Gif},
  };
  wxString extension;
  if (!ExtensionOf(fileName, extension)) {
    out.fileName = fileName + ".png";
    out.type = PictureType::Png;
    return true;
  }
  for (const Rule& rule : rules) {
    if (extension == rule.extension) {
      out.fileName = fileName;
      out.type = rule.type;
      return true;
    }
  }
  return false;
}

wxString UnsupportedPictureLine(const wxString& fileName)
{
  return _("Error: Could not write the image file ") + fileName +
         _(": the type is not supported. Supported types: .png, .jpg, .jpeg, .bmp, .tif, .tiff, .gif.");
}

} // namespace texmill
