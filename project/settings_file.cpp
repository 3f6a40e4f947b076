#include "project/settings_file.h"

#include <wx/file.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <string>

namespace texmill
{

const char* const kSettingsLoadFailedText = "Failed to load XML settings.";
const char* const kSettingsLabelFailedText = "Failed to read Project XML settings.";

namespace
{

const char* const kRootElement = "TexmillSettings";
const char* const kItemElement = "Item";
const char* const kColourElement = "ColorItem";
const char* const kDataAttribute = "Data";
const char* const kColourAttribute = "Color";
const char* const kSurfaceAttribute = "Surface";
const char* const kSurfaceNames[] = {"Plane", "Cylinder", "Sphere"};
const char* const kMissingData = "NULL";

// Reads the whole file, refusing it when it is larger than the limit. Reads
// in pieces instead of trusting the reported length, which is 0 for some
// special files.
bool ReadWholeFile(const wxString& fileName, std::string& bytes)
{
  wxFile file;
  if (!wxFile::Exists(fileName) || !file.Open(fileName, wxFile::read)) {
    return false;
  }
  const wxFileOffset length = file.Length();
  if (length > static_cast<wxFileOffset>(kSettingsMaxFileSize)) {
    return false;
  }
  bytes.clear();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = file.Read(buffer, sizeof buffer);
    if (n == wxInvalidOffset) {
      return false;
    }
    if (n == 0) {
      return true;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > kSettingsMaxFileSize) {
      return false;
    }
  }
}

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameStart(char c)
{
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' || u >= 0x80;
}

// A quick look at the raw text before the parser builds a document: the
// document's nodes free their children recursively, so very deep nesting
// would overflow the stack, and a huge number of nodes would exhaust memory.
// The scan follows just enough of the syntax to count start tags, end tags,
// attributes, comments, processing instructions and text runs. It never
// counts less than the parser would build; whatever it cannot follow is
// refused, as the parser would refuse it too. An internal DTD subset is
// refused because its entities could expand into any amount of markup.
bool PreScan(const std::string& text)
{
  if (text.find('\0') != std::string::npos) {
    return false; // not UTF-8 text (UTF-16, binary)
  }
  const std::size_t n = text.size();
  std::size_t depth = 0;
  std::size_t nodes = 0;
  std::size_t i = 0;
  auto startsWith = [&](std::size_t at, const char* s) { return text.compare(at, std::char_traits<char>::length(s), s) == 0; };
  auto skipPast = [&](std::size_t from, const char* end) {
    const std::size_t at = text.find(end, from);
    return at == std::string::npos ? n + 1 : at + std::char_traits<char>::length(end);
  };

  while (i < n) {
    std::size_t lt = text.find('<', i);
    if (lt == std::string::npos) {
      lt = n;
    }
    for (std::size_t k = i; k < lt; ++k) {
      if (!IsXmlBlank(text[k])) {
        ++nodes;
        break;
      }
    }
    if (lt == n) {
      break;
    }
    i = lt + 1;
    if (startsWith(i, "!--")) {
      i = skipPast(i + 3, "-->");
      ++nodes;
    } else if (startsWith(i, "![CDATA[")) {
      i = skipPast(i + 8, "]]>");
      ++nodes;
    } else if (startsWith(i, "?")) {
      i = skipPast(i + 1, "?>");
      ++nodes;
    } else if (startsWith(i, "!DOCTYPE")) {
      char quote = 0;
      for (; i < n; ++i) {
        const char c = text[i];
        if (quote != 0) {
          quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          return false;
        } else if (c == '>') {
          break;
        }
      }
      ++i;
    } else if (startsWith(i, "/")) {
      if (depth == 0) {
        return false;
      }
      --depth;
      i = skipPast(i + 1, ">");
    } else if (i < n && IsNameStart(text[i])) {
      char quote = 0;
      std::size_t j = i;
      for (; j < n; ++j) {
        const char c = text[j];
        if (quote != 0) {
          quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          ++nodes; // an attribute
        } else if (c == '<') {
          return false;
        } else if (c == '>') {
          break;
        }
      }
      if (j == n) {
        return false;
      }
      ++nodes;
      if (text[j - 1] != '/' && ++depth > kSettingsMaxDepth) {
        return false;
      }
      i = j + 1;
    } else {
      return false;
    }
    if (i > n || nodes > kSettingsMaxNodes) {
      return false;
    }
  }
  return true;
}

// Text between elements that only lays the file out.
bool IsLayout(const wxXmlNode* node)
{
  return node->GetType() == wxXML_TEXT_NODE && node->IsWhitespaceOnly();
}

bool HasContent(const wxXmlNode* node)
{
  for (const wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
    if (!IsLayout(child)) {
      return true;
    }
  }
  return false;
}

// Walks the root element's children in document order without recursion.
bool Describe(const wxXmlNode* root, SettingsDescription& out)
{
  const wxString seamlessOff = wxGetTranslation("EnableSeamless=false");
  const wxString seamlessOn = wxGetTranslation("EnableSeamless=true");

  // pending[d]: the next node to visit at depth d.
  std::vector<const wxXmlNode*> pending{root->GetChildren()};
  while (!pending.empty()) {
    const wxXmlNode* node = pending.back();
    if (node == nullptr) {
      pending.pop_back();
      continue;
    }
    pending.back() = node->GetNext();
    const std::size_t depth = pending.size() - 1;
    if (IsLayout(node)) {
      continue;
    }
    if (node->HasAttribute(kColourAttribute)) {
      // A colour entry at any depth; whatever it contains is dropped.
      out.colours.Add(node->GetAttribute(kColourAttribute));
      continue;
    }
    SettingsDescription::Item item{node->GetAttribute(kDataAttribute, kMissingData), depth, HasContent(node)};
    if (item.label == seamlessOff) {
      out.seamless = SeamlessSetting::Unchecked;
    } else if (item.label == seamlessOn) {
      out.seamless = SeamlessSetting::Checked;
    }
    out.items.push_back(item);
    if (node->GetChildren() != nullptr) {
      // The root element is level 1, its children level 2.
      if (depth + 3 > kSettingsMaxDepth) {
        return false;
      }
      pending.push_back(node->GetChildren());
    }
  }
  return true;
}

SurfaceSetting SurfaceFromName(const wxString& name)
{
  const SurfaceSetting surfaces[] = {SurfaceSetting::Plane, SurfaceSetting::Cylinder, SurfaceSetting::Sphere};
  for (std::size_t i = 0; i < 3; ++i) {
    if (name == kSurfaceNames[i]) {
      return surfaces[i];
    }
  }
  return SurfaceSetting::Unchanged;
}

} // namespace

int SurfaceSelection(SurfaceSetting surface)
{
  switch (surface) {
  case SurfaceSetting::Plane:
    return 0;
  case SurfaceSetting::Cylinder:
    return 1;
  case SurfaceSetting::Sphere:
    return 2;
  case SurfaceSetting::Unchanged:
    break;
  }
  return -1;
}

bool SaveSettingsFile(const wxString& fileName, const ProjectTree& tree, const ColourListView& colours,
                      int surface)
{
  const TreeItem root = tree.GetRoot();
  if (!root.IsOk()) {
    return false;
  }

  wxXmlDocument doc;
  doc.SetVersion("1.0");
  doc.SetFileEncoding("utf-8");
  wxXmlNode* rootElement = new wxXmlNode(wxXML_ELEMENT_NODE, kRootElement);
  doc.SetRoot(rootElement);
  rootElement->AddAttribute(kDataAttribute, tree.GetLabel(root));
  rootElement->AddAttribute(kSurfaceAttribute, kSurfaceNames[surface == 0 ? 0 : surface == 1 ? 1 : 2]);

  // Depth first without recursion. Children are put after the last one
  // written, since appending would walk all earlier siblings each time.
  struct Level
  {
    TreeItem next;      // next tree item to write at this level
    wxXmlNode* element; // their parent element
    wxXmlNode* last;    // last child written into it
  };
  std::vector<Level> levels{{tree.GetFirstChild(root), rootElement, nullptr}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (!level.next.IsOk()) {
      levels.pop_back();
      continue;
    }
    const TreeItem item = level.next;
    level.next = tree.GetNextSibling(item);
    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, kItemElement);
    element->AddAttribute(kDataAttribute, tree.GetLabel(item));
    level.element->InsertChildAfter(element, level.last);
    level.last = element;
    levels.push_back({tree.GetFirstChild(item), element, nullptr});
  }

  wxXmlNode* last = rootElement->GetChildren();
  while (last != nullptr && last->GetNext() != nullptr) {
    last = last->GetNext();
  }
  for (unsigned i = 0; i < colours.GetCount(); ++i) {
    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, kColourElement);
    element->AddAttribute(kColourAttribute, colours.GetString(i));
    rootElement->InsertChildAfter(element, last);
    last = element;
  }

  // The caller reports a failure itself; keep the toolkit from showing its
  // own error as well.
  wxLogNull quiet;
  wxFileOutputStream out(fileName);
  if (!out.IsOk()) {
    return false;
  }
  const bool written = doc.Save(out, 1) && out.IsOk();
  return out.Close() && written;
}

bool ReadSettingsFile(const wxString& fileName, SettingsDescription& out)
{
  out = SettingsDescription();
  // The window shows its own message box; the toolkit must not log the
  // parse error through a dialog of its own.
  wxLogNull quiet;

  std::string bytes;
  if (!ReadWholeFile(fileName, bytes) || !PreScan(bytes)) {
    return false;
  }
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  wxXmlDocument doc;
  if (!doc.Load(stream, "UTF-8") || doc.GetRoot() == nullptr) {
    return false;
  }
  const wxXmlNode* root = doc.GetRoot();
  out.projectLabel = root->GetAttribute(kDataAttribute, kMissingData);
  // An older file has no surface; an unknown name is read as none.
  out.surface = SurfaceFromName(root->GetAttribute(kSurfaceAttribute, wxString()));
  return Describe(root, out);
}

SeamlessSetting ApplySettings(const SettingsDescription& settings, ProjectTree& tree, ColourListView& colours)
{
  tree.DeleteAllItems();
  colours.Clear();

  const TreeItem root = tree.AddRoot(settings.projectLabel);
  tree.SetBold(root);
  tree.SetBlue(root);

  // parents[d]: the item that takes the items of depth d.
  std::vector<TreeItem> parents{root};
  for (const SettingsDescription::Item& item : settings.items) {
    const std::size_t depth = std::min(item.depth, parents.size() - 1);
    parents.resize(depth + 1);
    const TreeItem added = tree.AppendItem(parents[depth], item.label);
    if (item.bold) {
      tree.SetBold(added);
    }
    parents.push_back(added);
  }
  for (const wxString& colour : settings.colours) {
    colours.Append(colour);
  }

  tree.CollapseAll();
  tree.Expand(root);
  tree.Expand(tree.GetChild(root, 0));
  tree.Expand(tree.GetChild(root, 1));
  return settings.seamless;
}

LoadSettingsResult LoadSettingsFile(const wxString& fileName,
                                    const std::function<bool(const wxString&)>& acceptLabel,
                                    ProjectTree& tree, ColourListView& colours, SeamlessSetting& seamless,
                                    SurfaceSetting* surface)
{
  SettingsDescription settings;
  if (!ReadSettingsFile(fileName, settings)) {
    return LoadSettingsResult::LoadFailed;
  }
  if (!acceptLabel(settings.projectLabel)) {
    return LoadSettingsResult::BadLabel;
  }
  seamless = ApplySettings(settings, tree, colours);
  if (surface != nullptr) {
    *surface = settings.surface;
  }
  return LoadSettingsResult::Loaded;
}

} // namespace texmill
