// Saving the current image: the picture type from the file name, files
// that really are of that type, the remembered name, the dialogs, and the
// failures.

#include "files_test_util.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <fstream>
#include <cstdlib>
#include <initializer_list>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace texmill_test;

namespace
{

const int kWidth = 32;
const int kHeight = 16;
// The top-left block of the picture is transparent.
const int kClear = 4;

// A smooth picture with alpha, as a render leaves it, with a transparent
// corner.
wxImage MakePicture()
{
  wxImage image(kWidth, kHeight);
  image.SetAlpha();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      image.SetRGB(x, y, static_cast<unsigned char>(x * 8), static_cast<unsigned char>(y * 16), 160);
      image.SetAlpha(x, y, x < kClear && y < kClear ? 0 : 255);
    }
  }
  return image;
}

enum class Kind
{
  Bmp,
  Png,
  Jpeg,
  Tif,
  Gif
};

// The file's own signature.
bool HasMagic(const std::vector<unsigned char>& b, Kind kind)
{
  auto starts = [&b](std::initializer_list<unsigned char> magic) {
    return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
  };
  switch (kind) {
  case Kind::Bmp:
    return starts({'B', 'M'});
  case Kind::Png:
    return starts({0x89, 'P', 'N', 'G'});
  case Kind::Jpeg:
    return starts({0xFF, 0xD8});
  case Kind::Tif:
    return starts({'I', 'I', '*', 0}) || starts({'M', 'M', 0, '*'});
  case Kind::Gif:
    return starts({'G', 'I', 'F', '8'});
  }
  return false;
}

wxBitmapType BitmapType(Kind kind)
{
  switch (kind) {
  case Kind::Bmp:
    return wxBITMAP_TYPE_BMP;
  case Kind::Png:
    return wxBITMAP_TYPE_PNG;
  case Kind::Jpeg:
    return wxBITMAP_TYPE_JPEG;
  case Kind::Tif:
    return wxBITMAP_TYPE_TIF;
  case Kind::Gif:
    return wxBITMAP_TYPE_GIF;
  }
  return wxBITMAP_TYPE_INVALID;
}

// Largest difference of a colour channel over the opaque pixels.
int LargestColourError(const wxImage& saved, const wxImage& loaded)
{
  int worst = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (x < kClear && y < kClear) {
        continue;
      }
      worst = std::max({worst, std::abs(saved.GetRed(x, y) - loaded.GetRed(x, y)),
                        std::abs(saved.GetGreen(x, y) - loaded.GetGreen(x, y)),
                        std::abs(saved.GetBlue(x, y) - loaded.GetBlue(x, y))});
    }
  }
  return worst;
}

class ImageSaving : public FilesTest
{
protected:
  void SetUp() override
  {
    FilesTest::SetUp();
    frame->GetPreviewPanel().GetImage() = MakePicture();
  }

  /// Runs a command that must not show any dialog; false if one appeared.
  bool RunWithoutDialog(long command)
  {
    auto seen = std::make_shared<FileDialogSeen>();
    wxTEST_DIALOG(SendMenuCommand(frame, command), ExpectFileDialog(seen, PathOf("x"), wxID_CANCEL).Optional());
    return seen->count == 0;
  }
};

// ---------------------------------------------------------------------------
// The type comes from the name, and the file really is of that type

struct TypeCase
{
  const char* what;
  const char* name; ///< below the scratch folder
  const char* written; ///< the file written, below the scratch folder
  Kind kind;
  int colourTolerance;   ///< how far a channel may move in the file
  bool keepsTransparent; ///< the transparent corner stays transparent
};

void PrintTo(const TypeCase& c, std::ostream* os)
{
  *os << c.what;
}

class PictureFile : public ImageSaving, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(PictureFile, IsWrittenInTheTypeTheNameAsksFor)
{
  const TypeCase& c = GetParam();
  std::filesystem::create_directories(std::filesystem::path(PathOf(c.name)).parent_path());
  const std::string path = PathOf(c.written);

  auto seen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUSAVEIMAGEAS), ExpectFileDialog(seen, PathOf(c.name)));

  EXPECT_EQ(StatusText(), "Image file saved to " + wxString(path));
  EXPECT_EQ(frame->GetDocument().GetSavedFiles().image, wxString(path));
  EXPECT_EQ(frame->GetDocument().GetSavedFiles().imageType, BitmapType(c.kind));
  const std::vector<unsigned char> bytes = ReadBytes(path);
  EXPECT_TRUE(HasMagic(bytes, c.kind)) << "file of " << bytes.size() << " bytes";

  wxImage loaded;
  {
    wxLogNull quiet;
    ASSERT_TRUE(loaded.LoadFile(path, wxBITMAP_TYPE_ANY));
  }
  EXPECT_EQ(loaded.GetType(), BitmapType(c.kind));
  ASSERT_EQ(loaded.GetWidth(), kWidth);
  ASSERT_EQ(loaded.GetHeight(), kHeight);
  EXPECT_LE(LargestColourError(frame->GetPreviewPanel().GetImage(), loaded), c.colourTolerance);
  EXPECT_EQ(loaded.IsTransparent(1, 1), c.keepsTransparent);
  EXPECT_FALSE(loaded.IsTransparent(kWidth - 1, kHeight - 1));
  // The window's own image is left as it was.
  EXPECT_TRUE(frame->GetPreviewPanel().GetImage().HasAlpha());
}

INSTANTIATE_TEST_SUITE_P(
  Names, PictureFile,
  ::testing::Values(TypeCase{"Jpg", "out.jpg", "out.jpg", Kind::Jpeg, 48, false},
                    TypeCase{"Jpeg", "out.jpeg", "out.jpeg", Kind::Jpeg, 48, false},
                    TypeCase{"Png", "out.png", "out.png", Kind::Png, 0, true},
                    TypeCase{"Bmp", "out.bmp", "out.bmp", Kind::Bmp, 0, false},
                    TypeCase{"Tif", "out.tif", "out.tif", Kind::Tif, 0, true},
                    TypeCase{"Tiff", "out.tiff", "out.tiff", Kind::Tif, 0, true},
                    TypeCase{"Gif", "out.gif", "out.gif", Kind::Gif, 16, true},
                    TypeCase{"NoExtensionGetsPng", "vedodir", "vedodir.png", Kind::Png, 0, true},
                    TypeCase{"UpperCaseCounts", "picture.PNG", "picture.PNG", Kind::Png, 0, true},
                    TypeCase{"UpperCaseJpeg", "picture.JPEG", "picture.JPEG", Kind::Jpeg, 48, false},
                    TypeCase{"FolderNameIgnored", "jpg_renders/texture.png", "jpg_renders/texture.png", Kind::Png, 0,
                             true},
                    TypeCase{"FolderNameIgnoredToo", "bmp/texture.gif", "bmp/texture.gif", Kind::Gif, 16, true}),
  [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.what); });

// A picture of many colours still makes a GIF: it is reduced to a palette.
TEST_F(ImageSaving, GifOfManyColoursIsWritten)
{
  wxImage many(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      many.SetRGB(x, y, static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4),
                  static_cast<unsigned char>((x ^ y) * 4));
    }
  }
  frame->GetPreviewPanel().GetImage() = many;
  const std::string path = PathOf("many.gif");
  auto seen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUSAVEIMAGEAS), ExpectFileDialog(seen, path));

  EXPECT_EQ(StatusText(), "Image file saved to " + wxString(path));
  wxImage loaded;
  ASSERT_TRUE(loaded.LoadFile(path, wxBITMAP_TYPE_GIF));
  EXPECT_EQ(loaded.GetSize(), wxSize(64, 64));
  EXPECT_FALSE(loaded.HasMask());
}

// ---------------------------------------------------------------------------
// Which command asks, and how

struct DialogCase
{
  const char* what;
  long command;
  bool nameRemembered;
  long mode;
};

void PrintTo(const DialogCase& c, std::ostream* os)
{
  *os << c.what;
}

class ImageDialog : public ImageSaving, public ::testing::WithParamInterface<DialogCase>
{
};

TEST_P(ImageDialog, AsksWithTheCommandsDialog)
{
  const DialogCase& c = GetParam();
  if (c.nameRemembered) {
    frame->GetDocument().GetSavedFiles().image = PathOf("remembered.png");
    frame->GetDocument().GetSavedFiles().imageType = wxBITMAP_TYPE_PNG;
  }
  const std::string path = PathOf("asked.bmp");
  auto seen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, c.command), ExpectFileDialog(seen, path));

  EXPECT_EQ(seen->count, 1);
  EXPECT_EQ(seen->parent, frame.get());
  EXPECT_EQ(seen->message, "Save Rendered Image As");
  EXPECT_EQ(seen->filename, "Default.png") << "named after the project";
  // Every extension a picture is saved as, so that no such file is hidden.
  EXPECT_EQ(seen->wildcard, "*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.gif");
  EXPECT_EQ(FileDialogMode(seen->style), c.mode);
  EXPECT_TRUE(HasMagic(ReadBytes(path), Kind::Bmp));
  EXPECT_EQ(frame->GetDocument().GetSavedFiles().image, wxString(path));
  EXPECT_EQ(frame->GetDocument().GetSavedFiles().imageType, wxBITMAP_TYPE_BMP);
}

INSTANTIATE_TEST_SUITE_P(
  Commands, ImageDialog,
  ::testing::Values(DialogCase{"FirstSave", ID_MENUSAVEIMAGE, false, wxFD_SAVE},
                    DialogCase{"SaveAs", ID_MENUSAVEIMAGEAS, false, wxFD_SAVE | wxFD_OVERWRITE_PROMPT},
                    DialogCase{"SaveAsWithName", ID_MENUSAVEIMAGEAS, true, wxFD_SAVE | wxFD_OVERWRITE_PROMPT},
                    DialogCase{"ContextSaveAsWithName", ID_CONTEXTSAVEIMAGEAS, true,
                               wxFD_SAVE | wxFD_OVERWRITE_PROMPT}),
  [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.what); });

TEST_F(ImageSaving, RememberedJpegIsWrittenAgainWithoutADialog)
{
  const std::string path = PathOf("out.jpg");
  auto seen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUSAVEIMAGEAS), ExpectFileDialog(seen, path));
  ASSERT_TRUE(std::filesystem::remove(path));
  // A later render left another picture.
  frame->GetPreviewPanel().GetImage().SetRGB(wxRect(0, 0, kWidth, kHeight), 250, 0, 0);
  frame->GetStatus().SetStatusText("");

  EXPECT_TRUE(RunWithoutDialog(ID_MENUSAVEIMAGE)) << "a dialog was shown";

  EXPECT_EQ(StatusText(), "Image file saved to " + wxString(path));
  ASSERT_TRUE(HasMagic(ReadBytes(path), Kind::Jpeg));
  wxImage loaded(path, wxBITMAP_TYPE_JPEG);
  ASSERT_TRUE(loaded.IsOk());
  EXPECT_GT(loaded.GetRed(kWidth / 2, kHeight / 2), 200);
  EXPECT_LT(loaded.GetGreen(kWidth / 2, kHeight / 2), 50);
}

TEST_F(ImageSaving, CancelledDialogsChangeNothing)
{
  frame->GetStatus().SetStatusText("before");
  for (const long command : {ID_MENUSAVEIMAGE, ID_MENUSAVEIMAGEAS, ID_CONTEXTSAVEIMAGEAS}) {
    auto seen = std::make_shared<FileDialogSeen>();
    wxTEST_DIALOG(SendMenuCommand(frame, command), ExpectFileDialog(seen, PathOf("no.png"), wxID_CANCEL));
    EXPECT_EQ(seen->count, 1);
  }
  EXPECT_EQ(StatusText(), "before");
  EXPECT_TRUE(frame->GetDocument().GetSavedFiles().image.empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// "vedodir" is written as vedodir.png: replacing that file is asked about
// too, as the dialog only asked about the name typed.
TEST_F(ImageSaving, SaveAsAsksBeforeReplacingTheFileANameWithoutExtensionBecomes)
{
  const std::string existing = PathOf("vedodir.png");
  std::ofstream(existing) << "old";
  frame->GetStatus().SetStatusText("before");
  auto seen = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUSAVEIMAGEAS), ExpectFileDialog(seen, PathOf("vedodir")),
                wxExpectModal<wxMessageDialog>(wxNO));
  EXPECT_EQ(StatusText(), "before");
  EXPECT_TRUE(frame->GetDocument().GetSavedFiles().image.empty());
  std::ifstream kept(existing);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "old");

  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUSAVEIMAGEAS), ExpectFileDialog(seen, PathOf("vedodir")),
                wxExpectModal<wxMessageDialog>(wxYES));
  EXPECT_EQ(StatusText(), "Image file saved to " + wxString(existing));
  EXPECT_TRUE(HasMagic(ReadBytes(existing), Kind::Png));
}

// Before the first render there is no picture: no command asks or writes.
TEST_F(ImageSaving, NothingHappensBeforeTheFirstRender)
{
  frame->GetPreviewPanel().GetImage() = wxImage();
  frame->GetStatus().SetStatusText("before");
  for (const long command : {ID_MENUSAVEIMAGE, ID_MENUSAVEIMAGEAS, ID_CONTEXTSAVEIMAGEAS}) {
    EXPECT_TRUE(RunWithoutDialog(command)) << "command " << command;
  }
  EXPECT_EQ(StatusText(), "before");
  EXPECT_TRUE(frame->GetDocument().GetSavedFiles().image.empty());
}

// A file that cannot be written is reported, not announced as saved, and
// not remembered. (A folder in the file's place cannot be written over,
// whoever runs the test.)
TEST_F(ImageSaving, UnwritableFileIsReportedAndNotRemembered)
{
  for (const char* name : {"folder.png", "folder.gif", "folder.jpg"}) {
    SCOPED_TRACE(name);
    const std::string path = PathOf(name);
    std::filesystem::create_directory(path);
    auto seen = std::make_shared<FileDialogSeen>();
    wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUSAVEIMAGEAS), ExpectFileDialog(seen, path));

    EXPECT_TRUE(StatusText().StartsWith("Error: ")) << StatusText();
    EXPECT_NE(StatusText().Find(path), wxNOT_FOUND) << StatusText();
    EXPECT_TRUE(frame->GetDocument().GetSavedFiles().image.empty());
  }
  // The next plain save asks again.
  auto again = std::make_shared<FileDialogSeen>();
  wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUSAVEIMAGE), ExpectFileDialog(again, PathOf("x"), wxID_CANCEL));
  EXPECT_EQ(again->count, 1);
}

// Any other extension is refused with a line that names the supported ones;
// nothing is written or remembered.
TEST_F(ImageSaving, UnsupportedExtensionIsRefused)
{
  for (const char* name : {"x.webp", "out.jpg.txt", "texture."}) {
    SCOPED_TRACE(name);
    const std::string path = PathOf(name);
    auto seen = std::make_shared<FileDialogSeen>();
    wxTEST_DIALOG(SendMenuCommand(frame, ID_MENUSAVEIMAGEAS), ExpectFileDialog(seen, path));
    EXPECT_EQ(StatusText(), "Error: Could not write the image file " + wxString(path) +
                                ": the type is not supported. Supported types: .png, .jpg, .jpeg, .bmp, .tif, "
                                ".tiff, .gif.");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".png"));
    EXPECT_TRUE(frame->GetDocument().GetSavedFiles().image.empty());
  }
}

// A remembered file that can no longer be written is reported as well.
TEST_F(ImageSaving, RememberedFileThatFailsIsReported)
{
  const std::string path = PathOf("gone/out.png");
  frame->GetDocument().GetSavedFiles().image = path;
  frame->GetDocument().GetSavedFiles().imageType = wxBITMAP_TYPE_PNG;

  EXPECT_TRUE(RunWithoutDialog(ID_MENUSAVEIMAGE));

  EXPECT_TRUE(StatusText().StartsWith("Error: ")) << StatusText();
  EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
