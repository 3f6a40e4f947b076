#include "render/output_formats.h"

#include <wx/intl.h>

#include <algorithm>
#include <cctype>

namespace texmill
{

namespace
{

const char* const kHeightMapExporting = wxTRANSLATE("Exporting to Height Map File...");
const char* const kHeightMapFailed = wxTRANSLATE("Error: Could not write the height map file ");

} // namespace

const char* const kPictureWildcard = "*.bmp;*.gif;*.png;*.jpeg;*.tif";

bool OutputFormat::HasExtension(const std::string& extension) const
{
  return std::any_of(std::begin(extensions), std::end(extensions),
                     [&](const char* own) { return own != nullptr && extension == own; });
}

const std::vector<OutputFormat>& OutputFormats()
{
  const RenderMode picture = RenderMode::Texture;
  const PictureType png = PictureType::Png;
  const HeightMapForm none = HeightMapForm::Png16;
  static const std::vector<OutputFormat> formats = {
    {picture, PictureType::Png, none, {"png", nullptr}, "", "", "", ""},
    {picture, PictureType::Jpeg, none, {"jpg", "jpeg"}, "", "", "", ""},
    {picture, PictureType::Bmp, none, {"bmp", nullptr}, "", "", "", ""},
    {picture, PictureType::Tif, none, {"tif", "tiff"}, "", "", "", ""},
    {picture, PictureType::Gif, none, {"gif", nullptr}, "", "", "", ""},
    {RenderMode::Terrain, png, none, {"ter", nullptr}, wxTRANSLATE("Ter Files (*.ter)|*.ter"),
     wxTRANSLATE("Export &TerraGen Terrain File..."), wxTRANSLATE("Exporting to Terrain File..."),
     wxTRANSLATE("Error: Could not write the terrain file ")},
    {RenderMode::Raw, png, none, {"raw", nullptr}, wxTRANSLATE("Raw Files (*.raw)|*.raw"),
     wxTRANSLATE("Export Raw &Heightfield File..."), wxTRANSLATE("Exporting to Raw Heightfield File..."),
     wxTRANSLATE("Error: Could not write the raw heightfield file ")},
    {RenderMode::HeightPng, png, HeightMapForm::Png16, {"png", nullptr}, wxTRANSLATE("PNG Files (*.png)|*.png"),
     wxTRANSLATE("Export 16-bit &PNG Heightmap..."), kHeightMapExporting, kHeightMapFailed},
    // As a height map, ".raw" is read as R16 (raw is taken above otherwise).
    {RenderMode::HeightR16, png, HeightMapForm::R16, {"r16", "raw"}, wxTRANSLATE("R16 Files (*.r16)|*.r16"),
     wxTRANSLATE("E&xport R16 Heightmap..."), kHeightMapExporting, kHeightMapFailed},
    {RenderMode::HeightTiff, png, HeightMapForm::FloatTiff, {"tif", "tiff"},
     wxTRANSLATE("TIFF Files (*.tif;*.tiff)|*.tif;*.tiff"), wxTRANSLATE("Export 32-bit &Float TIFF Heightmap..."),
     kHeightMapExporting, kHeightMapFailed},
    {RenderMode::HeightExr, png, HeightMapForm::FloatExr, {"exr", nullptr},
     wxTRANSLATE("OpenEXR Files (*.exr)|*.exr"), wxTRANSLATE("Export 32-&bit Float EXR Heightmap..."),
     kHeightMapExporting, kHeightMapFailed},
  };
  return formats;
}

const OutputFormat* OutputFormatOfMode(RenderMode mode)
{
  if (IsPictureMode(mode)) {
    return nullptr;
  }
  for (const OutputFormat& format : OutputFormats()) {
    if (format.mode == mode) {
      return &format;
    }
  }
  return nullptr;
}

const OutputFormat& OutputFormatOfMode(HeightMapForm form)
{
  for (const OutputFormat& format : OutputFormats()) {
    if (IsHeightMapMode(format.mode) && format.heightMap == form) {
      return format;
    }
  }
  return OutputFormats().back();
}

const OutputFormat& OutputFormatOfPicture(PictureType type)
{
  for (const OutputFormat& format : OutputFormats()) {
    if (format.IsPicture() && format.picture == type) {
      return format;
    }
  }
  return OutputFormats().front();
}

std::optional<std::string> FileExtension(const std::string& fileName)
{
  const std::size_t slash = fileName.rfind('/');
  const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return std::nullopt;
  }
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return extension;
}

bool IsInGroup(const OutputFormat& format, FormatGroup group)
{
  switch (group) {
  case FormatGroup::Pictures:
    return format.IsPicture();
  case FormatGroup::HeightMaps:
    return IsHeightMapMode(format.mode);
  case FormatGroup::All:
    break;
  }
  return true;
}

const OutputFormat* OutputFormatOfExtension(const std::string& extension, FormatGroup group)
{
  if (extension.empty()) {
    return nullptr;
  }
  for (const OutputFormat& format : OutputFormats()) {
    if (IsInGroup(format, group) && format.HasExtension(extension)) {
      return &format;
    }
  }
  return nullptr;
}

const OutputFormat* OutputFormatOfName(const std::string& fileName, FormatGroup group)
{
  const std::optional<std::string> extension = FileExtension(fileName);
  return extension ? OutputFormatOfExtension(*extension, group) : nullptr;
}

std::string ExtensionList(FormatGroup group, const char* lastSeparator)
{
  std::vector<std::string> listed;
  for (const OutputFormat& format : OutputFormats()) {
    if (!IsInGroup(format, group)) {
      continue;
    }
    for (const char* extension : format.extensions) {
      if (extension != nullptr && std::find(listed.begin(), listed.end(), extension) == listed.end()) {
        listed.push_back(extension);
      }
    }
  }
  std::string text;
  for (std::size_t k = 0; k < listed.size(); ++k) {
    text += (k == 0 ? "" : k + 1 == listed.size() ? lastSeparator : ", ") + std::string(".") + listed[k];
  }
  return text;
}

} // namespace texmill
