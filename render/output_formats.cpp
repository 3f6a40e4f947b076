/*
 * Keeps one static table of the formats a render can write and answers lookups on it by mode,
 * height-map form, picture type and file extension. Extension lookups take the first matching row
 * of the group asked for, so the order of the rows decides who gets an extension that several
 * share. The dialog filters and the help text ask the same question in reverse: they list an
 * extension under a row only if looking it up leads back to that row. Rows are compared by
 * address, which works because the table is built once and never changed.
 */
#include "render/output_formats.h"

#include <wx/intl.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace texmill
{

namespace
{

// wxTRANSLATE only marks the text for the message catalogue and yields the literal itself. The
// four height-map rows share these two lines.
const char* const kHeightMapExporting = wxTRANSLATE("Exporting to Height Map File...");
const char* const kHeightMapFailed = wxTRANSLATE("Error: Could not write the height map file ");

} // namespace

// Compares exactly, so the extension must already be in lower case and without its dot. The null
// check keeps a missing second extension out of the string comparison, where a null pointer is not
// allowed.
bool OutputFormat::HasExtension(const std::string& extension) const
{
  return std::any_of(std::begin(extensions), std::end(extensions),
                     [&](const char* own) { return own != nullptr && extension == own; });
}

const std::vector<OutputFormat>& OutputFormats()
{
  // The next three values also fill columns that mean nothing for a row, so a reader must test the
  // mode before it trusts picture or heightMap.
  const RenderMode picture = RenderMode::Texture;
  const PictureType png = PictureType::Png;
  // This is a real form, Png16, not a distinct "no form" value: picture, terrain and raw rows
  // carry it too.
  const HeightMapForm none = HeightMapForm::Png16;
  // Built on the first call and constant afterwards, so pointers and references to its rows stay
  // valid until the program ends.
  static const std::vector<OutputFormat> formats = {
    {picture, PictureType::Png, none, {"png", nullptr}, "", "", "", "", "a picture", ""},
    {picture, PictureType::Jpeg, none, {"jpg", "jpeg"}, "", "", "", "", "a picture", ""},
    {picture, PictureType::Bmp, none, {"bmp", nullptr}, "", "", "", "", "a picture", ""},
    {picture, PictureType::Tif, none, {"tif", "tiff"}, "", "", "", "", "a picture", ""},
    {picture, PictureType::Gif, none, {"gif", nullptr}, "", "", "", "", "a picture", ""},
    {RenderMode::Terrain, png, none, {"ter", nullptr}, wxTRANSLATE("Ter Files"),
     wxTRANSLATE("Export &TerraGen Terrain File..."), wxTRANSLATE("Exporting to Terrain File..."),
     wxTRANSLATE("Error: Could not write the terrain file "), "a TerraGen terrain file", ""},
    {RenderMode::Raw, png, none, {"raw", nullptr}, wxTRANSLATE("Raw Files"),
     wxTRANSLATE("Export Raw &Heightfield File..."), wxTRANSLATE("Exporting to Raw Heightfield File..."),
     wxTRANSLATE("Error: Could not write the raw heightfield file "), "a raw 16-bit big-endian height field", ""},
    {RenderMode::HeightPng, png, HeightMapForm::Png16, {"png", nullptr}, wxTRANSLATE("PNG Files"),
     wxTRANSLATE("Export 16-bit &PNG Heightmap..."), kHeightMapExporting, kHeightMapFailed, "",
     "a 16-bit grayscale PNG"},
    // As a height map, ".raw" is read as R16 (raw is taken above otherwise).
    {RenderMode::HeightR16, png, HeightMapForm::R16, {"r16", "raw"}, wxTRANSLATE("R16 Files"),
     wxTRANSLATE("E&xport R16 Heightmap..."), kHeightMapExporting, kHeightMapFailed,
     "a 16-bit little-endian height map", "16-bit little-endian samples"},
    {RenderMode::HeightTiff, png, HeightMapForm::FloatTiff, {"tif", "tiff"}, wxTRANSLATE("TIFF Files"),
     wxTRANSLATE("Export 32-bit &Float TIFF Heightmap..."), kHeightMapExporting, kHeightMapFailed, "",
     "32-bit float TIFF"},
    {RenderMode::HeightExr, png, HeightMapForm::FloatExr, {"exr", nullptr}, wxTRANSLATE("OpenEXR Files"),
     wxTRANSLATE("Export 32-&bit Float EXR Heightmap..."), kHeightMapExporting, kHeightMapFailed,
     "an OpenEXR height map", "32-bit float OpenEXR"},
  };
  return formats;
}

// Picture modes get null because the five picture rows share one mode and cannot be told apart by
// it.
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

// Finds the row by its height-map form. Without the mode test, Png16 would match the very first
// row, the PNG picture.
const OutputFormat& OutputFormatOfMode(HeightMapForm form)
{
  for (const OutputFormat& format : OutputFormats()) {
    if (IsHeightMapMode(format.mode) && format.heightMap == form) {
      return format;
    }
  }
  // A reference has to be returned, so a form that no row has falls back to the last row, the EXR
  // height map.
  return OutputFormats().back();
}

const OutputFormat& DefaultPictureFormat()
{
  return OutputFormats().front();
}

// The IsPicture test matters because terrain, raw and height-map rows all carry PictureType::Png
// as a filler. A type without a row falls back to PNG.
const OutputFormat& OutputFormatOfPicture(PictureType type)
{
  for (const OutputFormat& format : OutputFormats()) {
    if (format.IsPicture() && format.picture == type) {
      return format;
    }
  }
  return OutputFormats().front();
}

// "a.b/Map.PNG" gives "png", "a.b/map" and ".png" give none, and "map." gives an empty string.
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
    // tolower is undefined for negative values, which a plain char beyond ASCII can have, hence
    // the cast to unsigned char first.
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
  case FormatGroup::SixteenBitHeightMaps:
    return IsHeightMapMode(format.mode) && !IsFloatHeightMap(format.heightMap);
  case FormatGroup::All:
    // All falls out of the switch to the final return, which accepts the format.
    break;
  }
  return true;
}

// The group settles shared extensions: "tif" is the picture row under All but the float TIFF row
// under HeightMaps, and "raw" moves from the raw row to R16 in the same way.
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

// Null covers both a name without an extension and one that no format of the group has; a caller
// who must tell them apart has to ask FileExtension.
const OutputFormat* OutputFormatOfName(const std::string& fileName, FormatGroup group)
{
  const std::optional<std::string> extension = FileExtension(fileName);
  return extension ? OutputFormatOfExtension(*extension, group) : nullptr;
}

// Collects first and joins afterwards, since the separator depends on which entry is last.
// SixteenBitHeightMaps with " or " gives ".png, .r16 or .raw".
std::string ExtensionList(FormatGroup group, const char* lastSeparator)
{
  std::vector<std::string> listed;
  for (const OutputFormat& format : OutputFormats()) {
    if (!IsInGroup(format, group)) {
      continue;
    }
    for (const char* extension : format.extensions) {
      // Under All, png, tif, tiff and raw each occur in two rows and are listed at their first
      // place only.
      if (extension != nullptr && std::find(listed.begin(), listed.end(), extension) == listed.end()) {
        listed.push_back(extension);
      }
    }
  }
  std::string text;
  for (std::size_t k = 0; k < listed.size(); ++k) {
    // The test for the first entry comes before the one for the last, so a list of one gets no
    // separator.
    text += (k == 0 ? "" : k + 1 == listed.size() ? lastSeparator : ", ") + std::string(".") + listed[k];
  }
  return text;
}

namespace
{

// "*.a;*.b" of the extensions.
wxString Patterns(const std::vector<std::string>& extensions)
{
  wxString patterns;
  for (const std::string& extension : extensions) {
    patterns += (patterns.empty() ? "*." : ";*.") + extension;
  }
  return patterns;
}

// The format's extensions that pick it among the group.
std::vector<std::string> OwnExtensions(const OutputFormat& format, FormatGroup group)
{
  std::vector<std::string> own;
  for (const char* extension : format.extensions) {
    // Under All the R16 row keeps only "r16", since "raw" leads to the raw row, and the PNG height
    // map keeps nothing.
    if (extension != nullptr && OutputFormatOfExtension(extension, group) == &format) {
      own.push_back(extension);
    }
  }
  return own;
}

// One sentence of the help: each format of the group that its extensions
// pick, with what it is; neighbours of one kind share the words.
std::string DescribeGroup(FormatGroup group, const char* OutputFormat::*described)
{
  // Each entry pairs the extensions gathered so far with their wording; formatsOfKind runs
  // parallel to it and counts the rows merged into each entry.
  std::vector<std::pair<std::vector<std::string>, std::string>> kinds;
  std::vector<int> formatsOfKind;
  for (const OutputFormat& format : OutputFormats()) {
    const std::vector<std::string> own = OwnExtensions(format, group);
    if (own.empty() || !IsInGroup(format, group)) {
      continue;
    }
    // Only the previous entry is compared, so rows with equal wording merge only when no other
    // listed row stands between them. The five picture rows become one entry this way.
    if (kinds.empty() || kinds.back().second != format.*described) {
      kinds.push_back({{}, format.*described});
      formatsOfKind.push_back(0);
    }
    kinds.back().first.insert(kinds.back().first.end(), own.begin(), own.end());
    formatsOfKind.back() += 1;
  }
  std::string text;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    // One format's extensions are alternatives; several formats' a list.
    const char* separator = formatsOfKind[k] == 1 ? " or ." : " .";
    // The separators carry the dot of the extension that follows them. For HeightMaps the text
    // starts ".png a 16-bit grayscale PNG, .r16 or .raw 16-bit little-endian samples".
    text += k == 0 ? "." : ", .";
    for (std::size_t e = 0; e < kinds[k].first.size(); ++e) {
      text += (e == 0 ? "" : separator) + kinds[k].first[e];
    }
    text += " " + kinds[k].second;
  }
  return text;
}

} // namespace

wxString PictureWildcard()
{
  std::vector<std::string> extensions;
  for (const OutputFormat& format : OutputFormats()) {
    if (format.IsPicture()) {
      const std::vector<std::string> own = OwnExtensions(format, FormatGroup::Pictures);
      extensions.insert(extensions.end(), own.begin(), own.end());
    }
  }
  return Patterns(extensions);
}

wxString ExportWildcard(const OutputFormat& format)
{
  // Among the exports: every format but the pictures.
  std::vector<std::string> own;
  for (const char* extension : format.extensions) {
    if (extension == nullptr) {
      continue;
    }
    // FormatGroup has no value for the exports, so the first taker among the non-picture rows is
    // searched for here. "raw" finds the raw heightfield, which leaves the R16 filter with "*.r16"
    // alone.
    const auto taker = std::find_if(OutputFormats().begin(), OutputFormats().end(), [&](const OutputFormat& other) {
      return !other.IsPicture() && other.HasExtension(extension);
    });
    if (taker != OutputFormats().end() && &*taker == &format) {
      own.push_back(extension);
    }
  }
  const wxString patterns = Patterns(own);
  // A wxWidgets filter is a description and its patterns with a bar between them, so the patterns
  // appear twice: once to be read, once to be applied.
  return wxGetTranslation(format.filterName) + " (" + patterns + ")|" + patterns;
}

// The member pointer chooses which column of wording DescribeGroup reads, so one routine serves
// both halves of the sentence.
std::string OutputExtensionsHelp()
{
  return "OUTPUT's extension picks the output: " + DescribeGroup(FormatGroup::All, &OutputFormat::described) +
         ". With --mode height: " + DescribeGroup(FormatGroup::HeightMaps, &OutputFormat::describedAsHeightMap) +
         ", the map's values unchanged.";
}

} // namespace texmill
