#include "project/settings_file.h"

#include "project/default_project.h"
#include "project/file_replace.h"
#include "project/project_bridge.h"
#include "project/project_file.h"

#include <wx/file.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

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
const char* const kMissingData = "NULL";
// What a save gathers before each write to the file.
const std::size_t kSaveBufferBytes = std::size_t(1) << 20;

wxString TooLargeReason()
{
  return wxString::Format(_("the file is larger than %d MiB"), int(kSettingsMaxFileSize / (1024 * 1024)));
}

wxString LongRunReason(const wxString& what, std::size_t limit = kSettingsMaxRunLength)
{
  return wxString::Format(_("%s is longer than %d KiB"), what, int(limit / 1024));
}

wxString TooDeepReason()
{
  return wxString::Format(_("the elements are nested deeper than %d levels"), int(kSettingsMaxDepth));
}

// Reads the whole file, refusing it when it is larger than the limit. Reads
// in pieces instead of trusting the reported length, which is 0 for some
// special files.
// why is set for a file over the limit, problem for every failure.
bool ReadWholeFile(const wxString& fileName, std::string& bytes, wxString& why, wxString& problem)
{
  if (!wxFile::Exists(fileName)) {
    problem = _("there is no such file");
    return false;
  }
  if (::access(fileName.fn_str(), R_OK) != 0) {
    problem = wxString(std::strerror(errno), *wxConvCurrent);
    return false;
  }
  wxLogNull quiet;
  wxFile file;
  if (!file.Open(fileName, wxFile::read)) {
    problem = _("the file cannot be opened");
    return false;
  }
  const wxFileOffset length = file.Length();
  if (length > static_cast<wxFileOffset>(kSettingsMaxFileSize)) {
    why = problem = TooLargeReason();
    return false;
  }
  bytes.clear();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = file.Read(buffer, sizeof buffer);
    if (n == wxInvalidOffset) {
      problem = _("the file cannot be read");
      return false;
    }
    if (n == 0) {
      return true;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > kSettingsMaxFileSize) {
      why = problem = TooLargeReason();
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
// The parser also takes time in the square of a token's length (it reads a
// token that spans many input chunks again for each chunk) and of the pieces
// of a text run (each line break and reference is appended to the text read
// so far), so long tokens and broken-up text are refused too.
// The scan follows just enough of the syntax to count start tags, end tags,
// attributes, comments, processing instructions and text runs. It never
// counts less than the parser would build; whatever it cannot follow is
// refused, as the parser would refuse it too. An internal DTD subset is
// refused because its entities could expand into any amount of markup.
class PreScanner
{
public:
  explicit PreScanner(const std::string& text) : m_text(text), m_n(text.size()) {}

  bool Scan()
  {
    if (m_text.find('\0') != std::string::npos) {
      return false; // not UTF-8 text (UTF-16, binary)
    }
    std::size_t i = 0;
    while (i < m_n) {
      std::size_t lt = m_text.find('<', i);
      if (lt == std::string::npos) {
        lt = m_n;
      }
      if (!Text(i, lt)) {
        return false;
      }
      if (lt == m_n) {
        break;
      }
      i = lt + 1;
      if (StartsWith(i, "!--")) {
        i = Past(i + 3, "-->", kSettingsMaxRunLength, _("a comment"));
        ++m_nodes;
      } else if (StartsWith(i, "![CDATA[")) {
        const std::size_t end = Past(i + 8, "]]>", kSettingsMaxRunLength, _("a CDATA section"));
        // The parser makes a node of every section and adds its pieces as
        // it does a text run's.
        if (end <= m_n && !Pieces(i + 8, end - 3)) {
          return false;
        }
        i = end;
        ++m_nodes;
      } else if (StartsWith(i, "?")) {
        i = Past(i + 1, "?>", kSettingsMaxRunLength, _("a processing instruction"));
        ++m_nodes;
      } else if (StartsWith(i, "!DOCTYPE")) {
        const std::size_t end = TagEnd(i, false);
        if (end == m_n) {
          return false;
        }
        i = end + 1;
      } else if (StartsWith(i, "/")) {
        if (m_depth == 0) {
          return false;
        }
        --m_depth;
        i = Past(i + 1, ">", kSettingsMaxRunLength, _("an end tag"));
      } else if (i < m_n && IsNameStart(m_text[i])) {
        const std::size_t end = TagEnd(i, true);
        if (end == m_n) {
          return false;
        }
        ++m_nodes;
        if (m_text[end - 1] != '/' && ++m_depth > kSettingsMaxDepth) {
          m_why = TooDeepReason();
          return false;
        }
        i = end + 1;
      } else {
        return false;
      }
      if (m_nodes > kSettingsMaxNodes) {
        m_why = wxString::Format(_("the file has more than %d elements, attributes and texts"), int(kSettingsMaxNodes));
        return false;
      }
      if (i > m_n) {
        return false;
      }
    }
    return true;
  }

private:
  bool StartsWith(std::size_t at, const char* s) const
  {
    return m_text.compare(at, std::char_traits<char>::length(s), s) == 0;
  }

  // Just past the end mark, or beyond the text when it is missing or when
  // more than limit characters come before it.
  std::size_t Past(std::size_t from, const char* end, std::size_t limit, const wxString& what)
  {
    const std::size_t at = m_text.find(end, from);
    if (at == std::string::npos || at - from > limit) {
      if (at != std::string::npos) {
        m_why = LongRunReason(what);
      }
      return m_n + 1;
    }
    return at + std::char_traits<char>::length(end);
  }

  // The ">" that closes the tag or declaration starting at 'from', or the
  // text's end when there is none, when a "<" comes first, when an
  // attribute value (or a declaration, when not element) is too long, or
  // when an internal subset opens. Counts an element's attributes.
  std::size_t TagEnd(std::size_t from, bool element)
  {
    char quote = 0;
    std::size_t valueStart = 0;
    for (std::size_t j = from; j < m_n; ++j) {
      const char c = m_text[j];
      if (j - from > kSettingsMaxTagLength) {
        m_why = LongRunReason(_("a tag"), kSettingsMaxTagLength);
        return m_n;
      }
      if (quote != 0) {
        if (c == quote) {
          quote = 0;
        } else if (element && j - valueStart >= kSettingsMaxRunLength) {
          m_why = LongRunReason(_("an attribute"));
          return m_n;
        }
      } else if (c == '"' || c == '\'') {
        quote = c;
        valueStart = j + 1;
      } else if (c == '=' && element) {
        ++m_nodes; // an attribute
      } else if (c == '<' && element) {
        return m_n;
      } else if (c == '[' && !element) {
        return m_n;
      } else if (c == '>') {
        return j;
      }
    }
    return m_n;
  }

  // A text run between markup: too long, or broken into too many pieces in
  // all, is refused; a run that holds more than layout makes a node.
  bool Text(std::size_t from, std::size_t to)
  {
    if (to - from > kSettingsMaxRunLength) {
      m_why = LongRunReason(_("a text"));
      return false;
    }
    for (std::size_t k = from; k < to; ++k) {
      if (!IsXmlBlank(m_text[k])) {
        ++m_nodes;
        return Pieces(from, to);
      }
    }
    return true;
  }

  // Adds the parser's cost of joining the run's pieces: each piece after
  // the first copies the text read before it.
  bool Pieces(std::size_t from, std::size_t to)
  {
    std::size_t pieces = 0;
    for (std::size_t k = from; k < to; ++k) {
      const char c = m_text[k];
      pieces += c == '\n' || c == '\r' || c == '&' ? 1 : 0;
    }
    m_textCost += pieces * (to - from);
    if (m_textCost > kSettingsMaxTextCost) {
      m_why = _("the texts are broken into too many lines and references");
      return false;
    }
    return true;
  }

  const std::string& m_text;
  const std::size_t m_n;
  std::size_t m_depth = 0;
  std::size_t m_nodes = 0;
  std::size_t m_textCost = 0;

public:
  /// The limit the text broke, when it broke one.
  wxString m_why;
};

// The XML error that makes the text unreadable, where it is: "line 3,
// column 7: mismatched tag" (columns counted from 1); empty when the text
// is well-formed.
wxString XmlError(const std::string& text)
{
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr) {
    return wxString();
  }
  // Whether an element opened: expat says "no element found" also for a
  // file that ends inside one, such as half a file.
  bool opened = false;
  XML_SetUserData(parser, &opened);
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char**) {
    *static_cast<bool*>(data) = true;
  });
  wxString error;
  if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_ERROR) {
    const XML_Error code = XML_GetErrorCode(parser);
    const wxString what = code == XML_ERROR_NO_ELEMENTS && opened ? wxString(_("the file ends inside an element"))
                                                                  : wxString(XML_ErrorString(code));
    error = wxString::Format(_("line %lu, column %lu: %s"), static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
                             static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser)) + 1, what);
  }
  XML_ParserFree(parser);
  return error;
}

// Why a text that the reader refused without breaking a limit is not a
// settings file.
wxString NotSettingsProblem(const std::string& text)
{
  if (text.empty()) {
    return _("the file is empty");
  }
  if (text.find('\0') != std::string::npos) {
    return _("the file is not UTF-8 text");
  }
  const wxString error = XmlError(text);
  return error.empty() ? wxString(_("the file declares its own document type")) : error;
}

bool PreScan(const std::string& text, wxString& why)
{
  PreScanner scanner(text);
  const bool scanned = scanner.Scan();
  why = scanner.m_why;
  return scanned;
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
        out.refusal = TooDeepReason();
        return false;
      }
      pending.push_back(node->GetChildren());
    }
  }
  return true;
}

} // namespace

wxString SettingsLoadFailedText(const wxString& why)
{
  if (why.empty()) {
    return kSettingsLoadFailedText;
  }
  return wxString::Format(_("Failed to load XML settings: %s."), why);
}

wxString ProjectLabelProblem(const SettingsDescription& settings)
{
  if (settings.projectLabel == kMissingData) {
    return wxString::Format(_("the root element %s has no %s attribute"), settings.rootName, kDataAttribute);
  }
  return wxString::Format(_("the root element's %s attribute \"%s\" is not a project label \"Project NAME WIDTHxHEIGHT\""),
                          kDataAttribute, settings.projectLabel);
}

wxString SettingsRefusalMessage(const char* headline, const wxString& fileName, const wxString& problem)
{
  wxString message = headline;
  message << "\n\n" << fileName;
  if (!problem.empty()) {
    message << ":\n" << problem << ".";
  }
  return message;
}

namespace
{

// The one writer of settings files, over the root's label and children.
bool WriteSettings(const wxString& fileName, const wxString& rootLabel, const std::vector<ProjectItem>& items,
                   const std::vector<wxString>& colours, RenderSurface surface, const SettingsAttributes& attributes)
{
  wxXmlDocument doc;
  doc.SetVersion("1.0");
  doc.SetFileEncoding("utf-8");
  wxXmlNode* rootElement = new wxXmlNode(wxXML_ELEMENT_NODE, kRootElement);
  doc.SetRoot(rootElement);
  rootElement->AddAttribute(kDataAttribute, rootLabel);
  rootElement->AddAttribute(kSurfaceAttribute, SurfaceName(surface));
  for (const auto& attribute : attributes) {
    rootElement->AddAttribute(attribute.first, attribute.second);
  }

  // Depth first without recursion. Children are put after the last one
  // written, since appending would walk all earlier siblings each time.
  struct Level
  {
    const std::vector<ProjectItem>* items;
    std::size_t next;   // next item to write at this level
    wxXmlNode* element; // their parent element
    wxXmlNode* last;    // last child written into it
  };
  std::vector<Level> levels{{&items, 0, rootElement, nullptr}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next >= level.items->size()) {
      levels.pop_back();
      continue;
    }
    const ProjectItem& item = (*level.items)[level.next++];
    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, kItemElement);
    element->AddAttribute(kDataAttribute, item.text);
    level.element->InsertChildAfter(element, level.last);
    level.last = element;
    levels.push_back({&item.children, 0, element, nullptr});
  }

  wxXmlNode* last = rootElement->GetChildren();
  while (last != nullptr && last->GetNext() != nullptr) {
    last = last->GetNext();
  }
  for (const wxString& colour : colours) {
    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, kColourElement);
    element->AddAttribute(kColourAttribute, colour);
    rootElement->InsertChildAfter(element, last);
    last = element;
  }

  // The caller reports a failure itself; keep the toolkit from showing its
  // own error as well.
  wxLogNull quiet;
  // A failed write must not destroy the file that was there.
  return ReplaceFile(fileName, [&doc](const wxString& temporaryName) {
    wxFileOutputStream out(temporaryName);
    if (!out.IsOk()) {
      return false;
    }
    // The document writes itself in small pieces: gathered in a buffer of
    // fixed size rather than one system call each. (A memory stream grows
    // by its exact need at every piece, copying all before it: a project of
    // 100,000 modules took minutes.)
    wxBufferedOutputStream buffered(out, kSaveBufferBytes);
    if (!doc.Save(buffered, 1)) {
      return false;
    }
    const bool written = buffered.Close() && buffered.IsOk() && out.IsOk();
    return out.Close() && written;
  });
}

} // namespace

bool SaveSettingsFile(const wxString& fileName, const ProjectTree& tree, const ColourListView& colours,
                      RenderSurface surface, const SettingsAttributes& attributes)
{
  const TreeItem root = tree.GetRoot();
  if (!root.IsOk()) {
    return false;
  }
  std::vector<wxString> entries;
  entries.reserve(colours.GetCount());
  for (unsigned i = 0; i < colours.GetCount(); ++i) {
    entries.push_back(colours.GetString(i));
  }
  return WriteSettings(fileName, tree.GetLabel(root), ItemsOfTree(tree), entries, surface, attributes);
}

bool SaveSettingsFile(const wxString& fileName, const Project& project, const SettingsAttributes& attributes)
{
  return WriteSettings(fileName, project.GetLabel(), project.Items(), project.GetColours(), project.GetSurface(),
                       attributes);
}

Project ProjectFromSettings(const SettingsDescription& settings, RenderSurface surfaceNow, bool seamlessNow)
{
  // Built as ApplySettings builds the tree: an item deeper than the one
  // before it goes below that one. The chain holds the last item at each
  // depth; a child is added only after its parent's earlier children, so
  // the pointers stay valid while they are used.
  std::vector<ProjectItem> top;
  std::vector<std::vector<ProjectItem>*> parents{&top};
  for (const SettingsDescription::Item& read : settings.items) {
    const std::size_t depth = std::min(read.depth, parents.size() - 1);
    parents.resize(depth + 1);
    ProjectItem item;
    item.text = read.label;
    item.bold = read.bold;
    parents[depth]->push_back(std::move(item));
    parents.push_back(&parents[depth]->back().children);
  }
  std::vector<wxString> colours(settings.colours.begin(), settings.colours.end());
  const bool seamless = settings.seamless == SeamlessSetting::Unchanged ? seamlessNow
                                                                          : settings.seamless == SeamlessSetting::Checked;
  return Project::FromItems(settings.projectLabel, std::move(top), std::move(colours),
                            settings.surface.value_or(surfaceNow), seamless);
}

std::optional<Project> ReadProjectFile(const wxString& fileName, RenderSurface surfaceNow, bool seamlessNow,
                                       SettingsDescription* details)
{
  SettingsDescription settings;
  const bool read = ReadSettingsFile(fileName, settings);
  std::optional<Project> project;
  if (read) {
    project = ProjectFromSettings(settings, surfaceNow, seamlessNow);
  }
  if (details != nullptr) {
    *details = std::move(settings);
  }
  return project;
}

bool ReadSettingsFile(const wxString& fileName, SettingsDescription& out)
{
  out = SettingsDescription();
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes, out.refusal, out.problem)) {
    return false;
  }
  return ReadSettingsText(bytes, out);
}

bool ReadSettingsText(const std::string& bytes, SettingsDescription& out)
{
  out = SettingsDescription();
  // The window shows its own message box; the toolkit must not log the
  // parse error through a dialog of its own.
  wxLogNull quiet;

  if (bytes.size() > kSettingsMaxFileSize) {
    out.refusal = out.problem = TooLargeReason();
    return false;
  }
  if (!PreScan(bytes, out.refusal)) {
    out.problem = out.refusal.empty() ? NotSettingsProblem(bytes) : out.refusal;
    return false;
  }
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  wxXmlDocument doc;
  if (!doc.Load(stream, "UTF-8") || doc.GetRoot() == nullptr) {
    out.problem = NotSettingsProblem(bytes);
    return false;
  }
  const wxXmlNode* root = doc.GetRoot();
  out.rootName = root->GetName();
  out.projectLabel = root->GetAttribute(kDataAttribute, kMissingData);
  // An older file has no surface; an unknown name is read as none.
  out.surface = SurfaceFromName(root->GetAttribute(kSurfaceAttribute, wxString()));
  for (const wxXmlAttribute* attribute = root->GetAttributes(); attribute != nullptr;
       attribute = attribute->GetNext()) {
    if (attribute->GetName() != kDataAttribute && attribute->GetName() != kSurfaceAttribute) {
      out.attributes.emplace_back(attribute->GetName(), attribute->GetValue());
    }
  }
  if (!Describe(root, out)) {
    out.problem = out.refusal;
    return false;
  }
  return true;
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

  ExpandRootAndSections(tree);
  return settings.seamless;
}

LoadSettingsResult LoadSettingsFile(const wxString& fileName,
                                    const std::function<bool(const wxString&)>& acceptLabel,
                                    ProjectTree& tree, ColourListView& colours, SeamlessSetting& seamless,
                                    std::optional<RenderSurface>* surface, wxString* refusal, wxString* problem)
{
  std::string bytes;
  wxString why;
  wxString unread;
  if (!ReadWholeFile(fileName, bytes, why, unread)) {
    if (refusal != nullptr) {
      *refusal = SettingsLoadFailedText(why);
    }
    if (problem != nullptr) {
      *problem = unread;
    }
    return LoadSettingsResult::LoadFailed;
  }
  return LoadSettingsText(bytes, acceptLabel, tree, colours, seamless, surface, refusal, problem);
}

LoadSettingsResult LoadSettingsText(const std::string& bytes,
                                    const std::function<bool(const wxString&)>& acceptLabel,
                                    ProjectTree& tree, ColourListView& colours, SeamlessSetting& seamless,
                                    std::optional<RenderSurface>* surface, wxString* refusal, wxString* problem)
{
  SettingsDescription settings;
  if (!ReadSettingsText(bytes, settings)) {
    if (refusal != nullptr) {
      *refusal = SettingsLoadFailedText(settings.refusal);
    }
    if (problem != nullptr) {
      *problem = settings.problem;
    }
    return LoadSettingsResult::LoadFailed;
  }
  if (!acceptLabel(settings.projectLabel)) {
    if (problem != nullptr) {
      *problem = ProjectLabelProblem(settings);
    }
    return LoadSettingsResult::BadLabel;
  }
  seamless = ApplySettings(settings, tree, colours);
  if (surface != nullptr) {
    *surface = settings.surface;
  }
  return LoadSettingsResult::Loaded;
}

} // namespace texmill
