// Saving the current image and exporting height fields.

#include "app/texmill_frame.h"
#include "render/output_formats.h"
#include "render/picture_files.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstddef>
#include <vector>

// The saved picture's type is kept as the toolkit's bitmap type.
static_assert(static_cast<int>(texmill::PictureType::Bmp) == wxBITMAP_TYPE_BMP, "BMP");
static_assert(static_cast<int>(texmill::PictureType::Tif) == wxBITMAP_TYPE_TIF, "TIF");
static_assert(static_cast<int>(texmill::PictureType::Gif) == wxBITMAP_TYPE_GIF, "GIF");
static_assert(static_cast<int>(texmill::PictureType::Png) == wxBITMAP_TYPE_PNG, "PNG");
static_assert(static_cast<int>(texmill::PictureType::Jpeg) == wxBITMAP_TYPE_JPEG, "JPEG");

namespace
{

// Writes the image through the picture writer texmill-render uses, so that
// both write the same bytes. Returns false when nothing usable was written.
bool WritePicture(const wxImage& image, const wxString& fileName, texmill::PictureType type)
{
  std::vector<unsigned char> opaque;
  const unsigned char* alpha = image.GetAlpha();
  if (alpha == nullptr) {
    opaque.assign(static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight()), 255);
    alpha = opaque.data();
  }
  const texmill::PictureView view(image.GetWidth(), image.GetHeight(), image.GetData(), alpha);
  return texmill::WritePictureFile(fileName, type, view);
}

// Saves the frame's current image and says how it went. The file name and
// type are remembered only when the file was written, so that a failed
// save is asked for again.
void SaveCurrentImage(TexmillFrame& frame, const wxString& fileName, texmill::PictureType type)
{
  if (!WritePicture(frame.GetPreviewPanel().GetImage(), fileName, type)) {
    frame.GetStatus().SetStatusText(_("Error: Could not write the image file ") + fileName + ".");
    return;
  }
  texmill::SavedFiles& saved = frame.GetDocument().GetSavedFiles();
  saved.image = fileName;
  saved.imageType = static_cast<int>(type);
  frame.GetStatus().SetStatusText(_("Image file saved to ") + fileName);
}

// Asks for a picture file and writes the image in the type its extension
// names; a name of any other extension is refused and nothing is written.
void SaveImageWithDialog(TexmillFrame& frame, long style)
{
  // The type follows the extension typed; the name suggested is the
  // default type's.
  const wxString path = frame.AskFileToWrite(_("Save Rendered Image As"), texmill::PictureWildcard(), style,
                                             texmill::DefaultPictureFormat().extensions[0], false);
  if (path.empty()) {
    return;
  }
  texmill::PictureFile file;
  if (!texmill::PictureFileFromName(path, file)) {
    frame.GetStatus().SetStatusText(texmill::UnsupportedPictureLine(path));
    return;
  }
  // The dialog asked about the name as typed; the file written may have
  // gained ".png" and be another one that exists.
  if ((style & wxFD_OVERWRITE_PROMPT) != 0 && file.fileName != path && wxFileName::Exists(file.fileName) &&
      wxMessageBox(wxString::Format(_("The file %s already exists. Replace it?"), file.fileName),
                   _("Save Rendered Image As"), wxYES_NO | wxICON_QUESTION, &frame) != wxYES) {
    return;
  }
  SaveCurrentImage(frame, file.fileName, file.type);
}

// Every export asks anew, titled as its menu entry, the name suggested made
// from the project's. A name without an extension gets the one of the
// export's type.
wxString AskExportFileName(TexmillFrame& frame, const texmill::OutputFormat& format)
{
  wxString title = wxStripMenuCodes(wxGetTranslation(format.menuText));
  title.EndsWith("...", &title);
  return frame.AskFileToWrite(title, texmill::ExportWildcard(format), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                              format.extensions[0]);
}

} // namespace

void TexmillFrame::SaveImage()
{
  // Before the first render there is nothing to write.
  if (!m_previewPanel->GetImage().IsOk()) {
    return;
  }
  const texmill::SavedFiles& saved = m_document->GetSavedFiles();
  if (!saved.image.empty()) {
    SaveCurrentImage(*this, saved.image, static_cast<texmill::PictureType>(saved.imageType));
    return;
  }
  SaveImageWithDialog(*this, wxFD_SAVE);
}

void TexmillFrame::SaveImageAs()
{
  if (!m_previewPanel->GetImage().IsOk()) {
    return;
  }
  SaveImageWithDialog(*this, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}

void TexmillFrame::ExportHeightField(texmill::RenderMode mode)
{
  const texmill::OutputFormat& format = *texmill::OutputFormatOfMode(mode);
  const wxString path = AskExportFileName(*this, format);
  if (path.empty()) {
    return;
  }
  m_render->SetOutputFile(mode, path);
  RenderSelectedNode(mode);
}
