#include "render/picture_type.h"

namespace texmill
{

PictureType PictureTypeFromFileName(const wxString& fileName)
{
  struct Rule
  {
    const char* text;
    PictureType type;
  };
  // Order matters: a "png" folder holding "out.bmp" gives PNG.
  static const Rule rules[] = {
    {"jpeg", PictureType::Jpeg}, {"jpg", PictureType::Jpeg}, {"png", PictureType::Png},
    {"bmp", PictureType::Bmp},   {"tif", PictureType::Tif},
  };
  for (const Rule& rule : rules) {
    if (fileName.Find(rule.text) != wxNOT_FOUND) {
      return rule.type;
    }
  }
  return PictureType::Gif;
}

} // namespace texmill
