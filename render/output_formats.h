// output_formats.h: every file a render writes, in one table: its
// extensions, whether it is a picture or a height field, its writer, and
// how the window asks for it (dialog filter, File menu entry) and talks
// about it (status lines). The window's dialogs and exports, the picture
// type of a saved name, the height-map writers and texmill-render's
// OUTPUT rules all read it.

#ifndef TEXMILL_RENDER_OUTPUT_FORMATS_H
#define TEXMILL_RENDER_OUTPUT_FORMATS_H

#include "render/height_export.h"
#include "render/picture_type.h"
#include "render/render_mode.h"

#include <wx/string.h>

#include <optional>
#include <string>
#include <vector>

namespace texmill
{

struct OutputFormat
{
  /// The mode that writes it. Pictures say Texture: a grayscale or normal
  /// map is written in the same picture formats.
  RenderMode mode;
  /// The writer: the picture format (pictures), the height map's form
  /// (height maps); terrain and raw files have writers of their own.
  PictureType picture;
  HeightMapForm heightMap;
  /// In lower case, without the dot; the first is the one the window adds
  /// to a name that has none. A second one, or null.
  const char* extensions[2];
  /// Height fields: the name of the save dialog's filter and the File
  /// menu's entry (untranslated; the window translates them), the status
  /// line while the file is written and the start of the one when it
  /// cannot be.
  const char* filterName;
  const char* menuText;
  const char* exportingLine;
  const char* writeFailed;
  /// What texmill-render's help calls it: as any OUTPUT, and with --mode
  /// height; empty where its extensions pick another format.
  const char* described;
  const char* describedAsHeightMap;

  bool IsPicture() const { return IsPictureMode(mode); }
  bool HasExtension(const std::string& extension) const;
};

/// Every format, in the order a name's extension is looked up: pictures,
/// then terrain, raw and the height maps. So ".png" and ".tif" are
/// pictures and ".raw" the big-endian raw file unless only height maps
/// are asked for.
const std::vector<OutputFormat>& OutputFormats();

/// The format a name without an extension is written as: the table's
/// first, PNG.
const OutputFormat& DefaultPictureFormat();

/// The format a height-field mode writes; null for a picture mode.
const OutputFormat* OutputFormatOfMode(RenderMode mode);
const OutputFormat& OutputFormatOfMode(HeightMapForm form);

/// The picture format of a type.
const OutputFormat& OutputFormatOfPicture(PictureType type);

/// The extension of a file's own name (the text after the last "." of the
/// last path component), in lower case; none when the name has no dot
/// there (a name ending in "." has an empty one). A leading dot starts a
/// hidden file's name, not an extension.
std::optional<std::string> FileExtension(const std::string& fileName);

/// Which formats a lookup or a list takes.
enum class FormatGroup
{
  All,
  Pictures,
  HeightMaps,         ///< the 16-bit PNG, R16, float TIFF and EXR height maps
  SixteenBitHeightMaps ///< those that stretch a range over 16 bits: PNG and R16
};

bool IsInGroup(const OutputFormat& format, FormatGroup group);

/// The first format of the group in table order with this extension (lower
/// case, no dot); null when none has it.
const OutputFormat* OutputFormatOfExtension(const std::string& extension, FormatGroup group);
/// The same for a file's name, by its FileExtension.
const OutputFormat* OutputFormatOfName(const std::string& fileName, FormatGroup group);

/// The extensions of the group's formats, each once in table order, the
/// last one after lastSeparator: ".png, .jpg, ..., .r16 or .exr".
std::string ExtensionList(FormatGroup group, const char* lastSeparator);

/// The save dialog's filter for every picture format: "*.png;*.jpg;...".
wxString PictureWildcard();

/// An export's filter, its name translated: "TIFF Files (*.tif;*.tiff)|
/// *.tif;*.tiff". It offers the extensions that name this export among
/// the exports (".raw" is the raw heightfield's, not R16's).
wxString ExportWildcard(const OutputFormat& format);

/// texmill-render's help on OUTPUT's extensions, as one line.
std::string OutputExtensionsHelp();

} // namespace texmill

#endif
