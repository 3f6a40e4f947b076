// files_test_util.h: helpers for the window's file commands: a file dialog
// expectation that records how the dialog was set up, a scratch folder per
// test, and snapshots of the project tree.

#ifndef TEXMILL_TESTS_APP_FILES_FILES_TEST_UTIL_H
#define TEXMILL_TESTS_APP_FILES_FILES_TEST_UTIL_H

#include "tests/app/gui_test_util.h"

#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/testing.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

/// GoogleTest prints wxString values as text.
inline void PrintTo(const wxString& s, std::ostream* os)
{
  *os << '"' << s.utf8_str().data() << '"';
}

namespace texmill_test
{

/// How the file dialogs of one command were set up.
struct FileDialogSeen
{
  int count = 0;
  wxWindow* parent = nullptr;
  wxString message;
  wxString wildcard;
  long style = 0;
  /// The folder and file name the dialog opened with.
  wxString directory;
  wxString filename;
};

/// Expects a wxFileDialog, records its set-up and answers it: with answer
/// wxID_OK the path is put into the dialog first, as a user would choose it.
class ExpectFileDialog : public wxExpectModalBase<wxFileDialog, ExpectFileDialog>
{
public:
  ExpectFileDialog(std::shared_ptr<FileDialogSeen> seen, const wxString& path, int answer = wxID_OK)
    : m_seen(std::move(seen)), m_path(path), m_answer(answer)
  {
  }

protected:
  int OnInvoked(wxFileDialog* dialog) const override
  {
    ++m_seen->count;
    m_seen->parent = dialog->GetParent();
    m_seen->message = dialog->GetMessage();
    m_seen->wildcard = dialog->GetWildcard();
    m_seen->style = dialog->GetWindowStyle();
    m_seen->directory = dialog->GetDirectory();
    m_seen->filename = dialog->GetFilename();
    if (m_answer == wxID_OK) {
      dialog->SetPath(m_path);
      // GTK takes the new folder in asynchronously; until it has, the
      // dialog's path is empty.
      WaitFor([dialog] { return !dialog->GetPath().empty(); }, 3000);
    }
    return m_answer;
  }

private:
  std::shared_ptr<FileDialogSeen> m_seen;
  wxString m_path;
  int m_answer;
};

/// The file-dialog style bits the commands choose between.
inline long FileDialogMode(long style)
{
  return style & (wxFD_OPEN | wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}

inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text)
{
  std::ofstream out(path, std::ios::binary);
  out << text;
}

/// One tree item as the user sees it.
struct TreeRowSeen
{
  int depth;
  wxString label;
  bool bold;
  bool expanded; ///< only meaningful for items with children
  bool operator==(const TreeRowSeen& o) const
  {
    return depth == o.depth && label == o.label && bold == o.bold && expanded == o.expanded;
  }
};

inline void PrintTo(const TreeRowSeen& row, std::ostream* os)
{
  *os << "{" << row.depth << ", \"" << row.label.utf8_string() << "\", bold " << row.bold << ", expanded "
      << row.expanded << "}";
}

inline void SnapshotTree(wxTreeCtrl* tree, const wxTreeItemId& item, int depth, std::vector<TreeRowSeen>& rows)
{
  const bool hasChildren = tree->GetChildrenCount(item, false) > 0;
  rows.push_back({depth, tree->GetItemText(item), tree->IsBold(item), hasChildren && tree->IsExpanded(item)});
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie)) {
    SnapshotTree(tree, c, depth + 1, rows);
  }
}

/// The whole tree in display order.
inline std::vector<TreeRowSeen> SnapshotTree(wxTreeCtrl* tree)
{
  std::vector<TreeRowSeen> rows;
  if (tree->GetRootItem().IsOk()) {
    SnapshotTree(tree, tree->GetRootItem(), 0, rows);
  }
  return rows;
}

inline std::vector<wxString> ColourEntries(wxListBox* list)
{
  std::vector<wxString> entries;
  for (unsigned i = 0; i < list->GetCount(); ++i) {
    entries.push_back(list->GetString(i));
  }
  return entries;
}

/// A fresh window and an empty scratch folder per test.
class FilesTest : public TexmillFrameTest
{
protected:
  void SetUp() override
  {
    TexmillFrameTest::SetUp();
    char pattern[] = "/tmp/texmill-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }

  void TearDown() override
  {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    TexmillFrameTest::TearDown();
  }

  /// A path in the scratch folder.
  std::string PathOf(const std::string& name) const { return dir + "/" + name; }

  wxString StatusText() const { return frame->GetStatus().GetStatusText(); }

  std::string dir;
};

} // namespace texmill_test

#endif
