#include "cli/tile_set.h"

#include <functional>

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

} // namespace texmill
