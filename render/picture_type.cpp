/*
 * Resolves a picture's name and format through the shared output formats, whose Pictures group
 * also supplies the refusal's list of extensions.
 */
#include "render/picture_type.h"

#include "render/output_formats.h"

#include <wx/intl.h>

namespace texmill
{

bool PictureFileFromName(const wxString& fileName, PictureFile& out)
{
  // UTF-8 keeps non-ASCII names intact whatever the locale; only the lookup uses this copy.
  const std::optional<std::string> extension = FileExtension(std::string(fileName.utf8_str().data()));
  if (!extension) {
    const OutputFormat& format = DefaultPictureFormat();
    // The entry holds no dot, so "rock" becomes "rock.png".
    out.fileName = fileName + "." + format.extensions[0];
    out.type = format.picture;
    return true;
  }
  const OutputFormat* format = OutputFormatOfExtension(*extension, FormatGroup::Pictures);
  if (format == nullptr) {
    return false;
  }
  out.fileName = fileName;
  out.type = format->picture;
  return true;
}

wxString UnsupportedPictureLine(const wxString& fileName)
{
  return _("Error: Could not write the image file ") + fileName + _(": the type is not supported. Supported types: ") +
         ExtensionList(FormatGroup::Pictures, ", ") + ".";
}

} // namespace texmill
