#include "cli/tile_set.h"

#include <functional>
#include <iomanip>
#include <locale>
#include <sstream>

namespace texmill
{

namespace
{

// Calls field(axis, digits) for each field of the pattern and text(part)
// for the text between them.
void WalkPattern(const std::string& pattern, const std::function<void(char, int)>& field,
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
    bool isField = false;
    if (inside.size() == 1) {
      isField = true;
    } else if (inside.size() == 4 && inside[1] == ':' && inside[2] == '0' && inside[3] >= '1' && inside[3] <= '9') {
      isField = true;
      digits = inside[3] - '0';
    }
    isField = isField && (inside[0] == 'x' || inside[0] == 'y');
    if (!isField) {
      // Not a field: the brace is plain text, and so is what follows it.
      text(pattern.substr(at, open + 1 - at));
      at = open + 1;
      continue;
    }
    text(pattern.substr(at, open - at));
    field(inside[0], digits);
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
    pattern, [&](char axis, int) { (axis == 'x' ? fields.x : fields.y) = true; }, [](const std::string&) {});
  return fields;
}

std::string TileName(const std::string& pattern, unsigned i, unsigned j)
{
  std::string name;
  WalkPattern(
    pattern,
    [&](char axis, int digits) {
      const std::string number = std::to_string(axis == 'x' ? i : j);
      if (static_cast<int>(number.size()) < digits) {
        name.append(static_cast<std::size_t>(digits) - number.size(), '0');
      }
      name += number;
    },
    [&](const std::string& part) { name += part; });
  return name;
}

std::string GdalMosaicXml(int width, int height, const MosaicSamples& samples, const std::vector<MosaicTile>& tiles)
{
  std::ostringstream xml;
  // Numbers with a decimal point whatever the locale, and every digit a
  // double holds.
  xml.imbue(std::locale::classic());
  xml << std::setprecision(17);
  const char* type = samples.floats ? "Float32" : "UInt16";
  xml << "<VRTDataset rasterXSize=\"" << width << "\" rasterYSize=\"" << height << "\">\n";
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
