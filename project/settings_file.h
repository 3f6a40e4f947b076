// settings_file.h: saving the project to an XML settings file and loading
// it back.
//
// Loading is split so that nothing is ever half-replaced: ReadSettingsFile
// reads and checks the whole file into a SettingsDescription without
// touching the project; only when that succeeded (and the window accepted
// the project label) does ApplySettings replace the tree and colour list.

#ifndef TEXMILL_PROJECT_SETTINGS_FILE_H
#define TEXMILL_PROJECT_SETTINGS_FILE_H

#include "project/colour_list_view.h"
#include "project/project_tree.h"
#include "project/render_surface.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace texmill
{

/// Message-box texts of the window's settings commands (not translated).
extern const char* const kSettingsLoadFailedText;  // "Failed to load XML settings."
extern const char* const kSettingsLabelFailedText; // "Failed to read Project XML settings."

/// Files above this size are refused unread.
constexpr std::size_t kSettingsMaxFileSize = 32u * 1024u * 1024u;
/// Elements nested deeper than this (the root element is level 1) are
/// refused; real projects are a few levels deep.
constexpr std::size_t kSettingsMaxDepth = 256;
/// Files with more nodes and attributes than this are refused, so that a
/// hostile file cannot make the reader build a huge document.
constexpr std::size_t kSettingsMaxNodes = 500000;
/// Files with a longer attribute value, text run, comment, CDATA section or
/// processing instruction are refused: the parser's time grows with the
/// square of such lengths. No real label comes near.
constexpr std::size_t kSettingsMaxRunLength = 64u * 1024u;
/// Longest tag: one value of the longest length and room for the names.
constexpr std::size_t kSettingsMaxTagLength = kSettingsMaxRunLength + 1024u;
/// Budget for text that the parser receives in pieces (at line breaks and
/// references) and joins by copying: the sum over text runs of the run's
/// length times its extra pieces. Real files have no such text.
constexpr std::size_t kSettingsMaxTextCost = std::size_t(1) << 26;

/// What the Seamless check box should show after a load.
enum class SeamlessSetting
{
  Unchanged, ///< no "EnableSeamless" item: leave the check box as it is
  Unchecked,
  Checked
};

/// Root-element attributes besides the project label and the surface, as
/// name and value (the recovery copy's own).
using SettingsAttributes = std::vector<std::pair<wxString, wxString>>;

/// A settings file's content, read but not yet applied.
struct SettingsDescription
{
  /// One tree item below the root, in document order (pre-order).
  struct Item
  {
    wxString label;
    std::size_t depth; ///< 0 for a child of the root
    bool bold;         ///< the node had children (colour entries count)
  };

  wxString projectLabel; ///< the root's Data, "NULL" when missing
  std::vector<Item> items;
  wxArrayString colours; ///< the colour entries in document order
  /// From the last item labelled "EnableSeamless=false" or "=true".
  SeamlessSetting seamless = SeamlessSetting::Unchanged;
  /// From the root element's Surface attribute: "Plane", "Cylinder" or
  /// "Sphere"; none when it is missing or names no surface (the surface
  /// is then left as it is).
  std::optional<RenderSurface> surface;
  /// The root element's other attributes, in document order.
  SettingsAttributes attributes;
  /// After a refusal: the limit the file broke ("an attribute is longer
  /// than 64 KiB"); empty when it broke none (not XML, unreadable).
  wxString refusal;
  /// After a refusal: why, in words, whatever it was: the limit broken,
  /// the XML error with its line and column ("line 3, column 7: mismatched
  /// tag"), or why the file could not be read.
  wxString problem;
  /// The root element's name.
  wxString rootName;
};

/// What the window and texmill-render say of a refused file:
/// kSettingsLoadFailedText, or with the limit it broke, "Failed to load XML
/// settings: an attribute is longer than 64 KiB."
wxString SettingsLoadFailedText(const wxString& why);

/// What is wrong with a root element whose project label was refused: the
/// missing Data attribute, or the label that does not read as a project.
wxString ProjectLabelProblem(const SettingsDescription& settings);

/// A refusal as the window shows it: the headline (kSettingsLoadFailedText
/// or kSettingsLabelFailedText) as it is, then the file and the problem.
wxString SettingsRefusalMessage(const char* headline, const wxString& fileName, const wxString& problem);

/// Writes the project (tree, colour list and surface) to the file, indented by one blank per level, through a
/// temporary file renamed into place. Returns false, with nothing shown to
/// the user and whatever was at fileName left as it was, when the tree has
/// no root or the file could not be written.
bool SaveSettingsFile(const wxString& fileName, const ProjectTree& tree, const ColourListView& colours,
                      RenderSurface surface, const SettingsAttributes& attributes = SettingsAttributes());

/// Reads and parses the file into out. Returns false when the file is
/// missing, unreadable, too large, too deep, not well-formed XML or has no
/// root element; out is then unspecified. Does not log through the toolkit.
bool ReadSettingsFile(const wxString& fileName, SettingsDescription& out);
/// The same for a file's bytes already in memory.
bool ReadSettingsText(const std::string& bytes, SettingsDescription& out);

/// Replaces the tree and the colour list with the description: the root
/// bold and blue, the items (bold where the description says so), the
/// colour entries; then collapses everything and expands the root and its
/// first two children. Returns what the Seamless check box should show.
SeamlessSetting ApplySettings(const SettingsDescription& settings, ProjectTree& tree, ColourListView& colours);

enum class LoadSettingsResult
{
  Loaded,
  LoadFailed, ///< show kSettingsLoadFailedText
  BadLabel    ///< show kSettingsLabelFailedText
};

/// Read, label check and apply in one: the project changes only when the
/// result is Loaded. acceptLabel is the window's project-label reader (it
/// stores size and name when it accepts). seamless, and surface when given,
/// are set only on Loaded; refusal, when given, on LoadFailed to the text
/// to show (SettingsLoadFailedText); problem, when given, on either failure
/// to what is wrong (SettingsDescription::problem, ProjectLabelProblem).
LoadSettingsResult LoadSettingsFile(const wxString& fileName,
                                    const std::function<bool(const wxString&)>& acceptLabel,
                                    ProjectTree& tree, ColourListView& colours, SeamlessSetting& seamless,
                                    std::optional<RenderSurface>* surface = nullptr, wxString* refusal = nullptr,
                                    wxString* problem = nullptr);
/// The same for a file's bytes already in memory.
LoadSettingsResult LoadSettingsText(const std::string& bytes,
                                    const std::function<bool(const wxString&)>& acceptLabel,
                                    ProjectTree& tree, ColourListView& colours, SeamlessSetting& seamless,
                                    std::optional<RenderSurface>* surface = nullptr, wxString* refusal = nullptr,
                                    wxString* problem = nullptr);

} // namespace texmill

#endif
