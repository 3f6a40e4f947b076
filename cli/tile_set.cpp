#include "cli/tile_set.h"

#include <functional>
#include <iomanip>
#include <locale>
#include <sstream>

namespace texmill
{

namespace
{

// The fields' names: the column, the row from the top, the row from the
// bottom.
enum class Field
{
  X,
  Y,
  YFromBottom
};

// The field a brace's inside names ("x", "y", "yr"), with its digits
// (":0N") after it; false for any other text.
bool ReadField(const std::string& inside, Field& field, int& digits)
{
  const std::size_t colon = inside.find(':');
  const std::string name = inside.substr(0, colon);
  if (name == "x") {
    field = Field::X;
  } else if (name == "y") {
    field = Field::Y;
  } else if (name == "yr") {
    field = Field::YFromBottom;
  } else {
    return false;
  }
  digits = 0;
  if (colon == std::string::npos) {
    return true;
  }
  const std::string width = inside.substr(colon + 1);
  if (width.size() != 2 || width[0] != '0' || width[1] < '1' || width[1] > '9') {
    return false;
  }
  digits = width[1] - '0';
  return true;
}

// Calls field(name, digits) for each field of the pattern and text(part)
// for the text between them.
void WalkPattern(const std::string& pattern, const std::function<void(Field, int)>& field,
                 const std::function<void(const std::string&)>& text)
{
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t open = pattern.find('{', at);
    if (open == std::string::npos) {
      break;
    }
    const std::size_t close = pattern.find('}', open);
    if (close == std::string::npos) {
      break;
    }
    const std::string inside = pattern.substr(open + 1, close - open - 1);
    int digits = 0;
    Field name = Field::X;
    if (!ReadField(inside, name, digits)) {
      // Not a field: the brace is plain text, and so is what follows it.
      text(pattern.substr(at, open + 1 - at));
      at = open + 1;
      continue;
    }
    text(pattern.substr(at, open - at));
    field(name, digits);
    at = close + 1;
  }
  text(pattern.substr(at));
}

std::string XmlText(const std::string& text)
{
  std::string escaped;
  for (char c : text) {
    switch (c) {
    case '&':
      escaped += "&amp;";
      break;
    case '<':
      escaped += "&lt;";
      break;
    case '>':
      escaped += "&gt;";
      break;
    case '"':
      escaped += "&quot;";
      break;
    default:
      escaped += c;
      break;
    }
  }
  return escaped;
}

} // namespace

TileNameFields ReadTileNameFields(const std::string& pattern)
{
  TileNameFields fields;
  WalkPattern(
    pattern, [&](Field name, int) { (name == Field::X ? fields.x : fields.y) = true; }, [](const std::string&) {});
  return fields;
}

std::string TileName(const std::string& pattern, unsigned i, unsigned j, unsigned rows)
{
  std::string name;
  WalkPattern(
    pattern,
    [&](Field field, int digits) {
      const unsigned fromBottom = j < rows ? rows - 1 - j : 0;
      const std::string number =
        std::to_string(field == Field::X ? i : field == Field::Y ? j : fromBottom);
      if (static_cast<int>(number.size()) < digits) {
        name.append(static_cast<std::size_t>(digits) - number.size(), '0');
      }
      name += number;
    },
    [&](const std::string& part) { name += part; });
  return name;
}

MapPlace PlaceOfMap(RenderSurface surface, double lower1, double upper1, double lower2, double upper2, int width,
                    int height)
{
  MapPlace place;
  if (width <= 0 || height <= 0) {
    return place;
  }
  // Columns over the first bounds, rows over the second; the sphere's
  // columns are its longitudes, its rows its latitudes.
  const bool sphere = surface == RenderSurface::Sphere;
  const double west = sphere ? lower2 : lower1;
  const double east = sphere ? upper2 : upper1;
  const double south = sphere ? lower1 : lower2;
  const double north = sphere ? upper1 : upper2;
  place.known = true;
  place.geographic = sphere;
  place.originX = west;
  place.originY = south;
  place.cellWidth = (east - west) / width;
  place.cellHeight = (north - south) / height;
  return place;
}

std::string GdalMosaicXml(int width, int height, const MosaicSamples& samples, const std::vector<MosaicTile>& tiles,
                          const MapPlace& place)
{
  std::ostringstream xml;
  // Numbers with a decimal point whatever the locale, and every digit a
  // double holds.
  xml.imbue(std::locale::classic());
  xml << std::setprecision(17);
  const char* type = samples.floats ? "Float32" : "UInt16";
  xml << "<VRTDataset rasterXSize=\"" << width << "\" rasterYSize=\"" << height << "\">\n";
  if (place.known) {
    if (place.geographic) {
      // Longitude first, as the GeoTransform gives x then y.
      xml << "  <SRS dataAxisToSRSAxisMapping=\"2,1\">EPSG:4326</SRS>\n";
    }
    xml << "  <GeoTransform>" << place.originX << ", " << place.cellWidth << ", 0, " << place.originY << ", 0, "
        << place.cellHeight << "</GeoTransform>\n";
  }
  xml << "  <VRTRasterBand dataType=\"" << type << "\" band=\"1\">\n";
  xml << "    <ColorInterp>Gray</ColorInterp>\n";
  if (!samples.floats) {
    xml << "    <Offset>" << samples.low << "</Offset>\n";
    xml << "    <Scale>" << (samples.high - samples.low) / 65535.0 << "</Scale>\n";
  }
  for (const MosaicTile& tile : tiles) {
    xml << "    <SimpleSource>\n";
    xml << "      <SourceFilename relativeToVRT=\"" << (tile.relative ? 1 : 0) << "\">" << XmlText(tile.fileName)
        << "</SourceFilename>\n";
    xml << "      <SourceBand>1</SourceBand>\n";
    xml << "      <SourceProperties RasterXSize=\"" << tile.width << "\" RasterYSize=\"" << tile.height
        << "\" DataType=\"" << type << "\"/>\n";
    xml << "      <SrcRect xOff=\"0\" yOff=\"0\" xSize=\"" << tile.width << "\" ySize=\"" << tile.height << "\"/>\n";
    xml << "      <DstRect xOff=\"" << tile.x << "\" yOff=\"" << tile.y << "\" xSize=\"" << tile.width << "\" ySize=\""
        << tile.height << "\"/>\n";
    xml << "    </SimpleSource>\n";
  }
  xml << "  </VRTRasterBand>\n";
  xml << "</VRTDataset>\n";
  return xml.str();
}

} // namespace texmill
