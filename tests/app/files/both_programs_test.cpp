// The window and texmill-render write the same files: every extension of
// the output-format table, saved or exported through the window's command
// and written by the program from the window's settings file, byte for
// byte.

#include "tests/app/files/files_test_util.h"

#include "render/output_formats.h"

#include <wx/intl.h>
#include <wx/menu.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

using namespace texmill_test;

class BothPrograms : public FilesTest
{
protected:
  // texmill-render on the project, quietly; its exit status.
  int RunProgram(const std::string& project, const std::string& output, bool heightMode) const
  {
    const std::string command = std::string("'") + TEXMILL_RENDER_PROGRAM + "' --quiet " +
                                (heightMode ? "--mode height " : "") + "'" + project + "' '" + output + "'";
    return std::system(command.c_str());
  }
};

TEST_F(BothPrograms, EveryExtensionOfTheOutputFormatsGivesTheSameFile)
{
  const std::string project = PathOf("project.xml");
  frame->SaveSettingsFile(project);
  ASSERT_TRUE(SendMenuCommand(frame, ID_MENURENDER));
  ASSERT_TRUE(StatusText().StartsWith("Done.")) << StatusText();

  int checked = 0;
  for (const texmill::OutputFormat& format : texmill::OutputFormats()) {
    for (const char* extension : format.extensions) {
      if (extension == nullptr) {
        continue;
      }
      const std::string name =
        std::string(format.IsPicture() ? "picture" : texmill::RenderModeName(format.mode)) + "." + extension;
      SCOPED_TRACE(name);
      const std::string windowFile = PathOf("window-" + name);
      const std::string programFile = PathOf("program-" + name);
      // A picture is saved from the one render; a height field is its
      // export command's render.
      const int command =
        format.IsPicture()
          ? ID_MENUSAVEIMAGEAS
          : frame->GetMenuBar()->FindMenuItem(_("&File"), wxGetTranslation(format.menuText));
      ASSERT_NE(command, wxNOT_FOUND);
      auto seen = std::make_shared<FileDialogSeen>();
      wxTEST_DIALOG(SendMenuCommand(frame, command), ExpectFileDialog(seen, windowFile));
      ASSERT_TRUE(StatusText().StartsWith(format.IsPicture() ? "Image file saved to " : "Done.")) << StatusText();

      ASSERT_EQ(RunProgram(project, programFile, texmill::IsHeightMapMode(format.mode)), 0);
      const std::vector<unsigned char> written = ReadBytes(windowFile);
      ASSERT_FALSE(written.empty());
      EXPECT_TRUE(written == ReadBytes(programFile)) << "the two programs' files differ";
      ++checked;
    }
  }
  EXPECT_EQ(checked, 15);
}

} // namespace
