// Saving the current image and exporting height fields.

#include "app/texmill_frame.h"
#include "project/file_replace.h"
#include "render/output_formats.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/palette.h>
#include <wx/quantize.h>

#include <cstddef>
#include <cstring>
#include <vector>

// The picture types are passed on as the toolkit's bitmap types.
static_assert(static_cast<int>(texmill::PictureType::Bmp) == wxBITMAP_TYPE_BMP, "BMP");
static_assert(static_cast<int>(texmill::PictureType::Tif) == wxBITMAP_TYPE_TIF, "TIF");
static_assert(static_cast<int>(texmill::PictureType::Gif) == wxBITMAP_TYPE_GIF, "GIF");
static_assert(static_cast<int>(texmill::PictureType::Png) == wxBITMAP_TYPE_PNG, "PNG");
static_assert(static_cast<int>(texmill::PictureType::Jpeg) == wxBITMAP_TYPE_JPEG, "JPEG");

namespace
{

bool HasTransparentPixel(const wxImage& image)
{
  if (!image.HasAlpha()) {
    return false;
  }
  const unsigned char* alpha = image.GetAlpha();
  const long count = static_cast<long>(image.GetWidth()) * image.GetHeight();
  for (long i = 0; i < count; ++i) {
    if (alpha[i] < wxIMAGE_ALPHA_THRESHOLD) {
      return true;
    }
  }
  return false;
}

// The GIF writer takes only an image with a palette of at most 256 colours
// that holds every colour of the picture; a transparent area becomes a
// mask whose colour must be in the palette too, so one entry is kept free.
bool MakeGifReady(const wxImage& image, wxImage& out)
{
  const bool transparent = HasTransparentPixel(image);
  out = wxImage(image.GetWidth(), image.GetHeight(), false);
  if (!wxQuantize::Quantize(image, out, transparent ? 255 : 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE)) {
    return false;
  }
  if (transparent) {
    // The mask colour is one the quantised picture does not use.
    out.SetAlpha();
    std::memcpy(out.GetAlpha(), image.GetAlpha(), static_cast<std::size_t>(image.GetWidth()) * image.GetHeight());
    if (!out.ConvertAlphaToMask()) {
      return false;
    }
  }
  // The palette is exactly the colours the picture now has.
  wxImageHistogram histogram;
  if (out.ComputeHistogram(histogram) > 256) {
    return false;
  }
  std::vector<unsigned char> red, green, blue;
  for (const auto& entry : histogram) {
    red.push_back(static_cast<unsigned char>(entry.first >> 16));
    green.push_back(static_cast<unsigned char>(entry.first >> 8));
    blue.push_back(static_cast<unsigned char>(entry.first));
  }
  const wxPalette palette(static_cast<int>(red.size()), red.data(), green.data(), blue.data());
  if (!palette.IsOk()) {
    return false;
  }
  out.SetPalette(palette);
  return true;
}

// Writes a copy of the image fitted to what the writer of that type takes.
// Returns false when nothing usable was written.
bool WritePicture(const wxImage& image, const wxString& fileName, wxBitmapType type)
{
  // A failure is reported in the status bar; the toolkit must not pop up a
  // dialog of its own as well.
  wxLogNull quiet;
  if (wxImage::FindHandler(type) == nullptr) {
    return false;
  }
  wxImage copy;
  if (type == wxBITMAP_TYPE_GIF) {
    if (!MakeGifReady(image, copy)) {
      return false;
    }
  } else {
    copy = image.Copy();
    if (type == wxBITMAP_TYPE_JPEG || type == wxBITMAP_TYPE_BMP) {
      // These formats keep no transparency.
      copy.ClearAlpha();
    }
  }
  // Written aside and renamed into place: a failed write must not destroy
  // the picture that was there.
  return texmill::ReplaceFile(fileName,
                              [&copy, type](const wxString& temporaryName) { return copy.SaveFile(temporaryName, type); });
}

// Saves the frame's current image and says how it went. The file name and
// type are remembered only when the file was written, so that a failed
// save is asked for again.
void SaveCurrentImage(TexmillFrame& frame, const wxString& fileName, wxBitmapType type)
{
  if (!WritePicture(frame.GetPreviewPanel().GetImage(), fileName, type)) {
    frame.GetStatus().SetStatusText(_("Error: Could not write the image file ") + fileName + ".");
    return;
  }
  frame.GetSavedFiles().image = fileName;
  frame.GetSavedFiles().imageType = type;
  frame.GetStatus().SetStatusText(_("Image file saved to ") + fileName);
}

// Asks for a picture file and writes the image in the type its extension
// names; a name of any other extension is refused and nothing is written.
void SaveImageWithDialog(TexmillFrame& frame, long style)
{
  const wxString path =
    texmill::AskFileName(&frame, _("Save File As"), texmill::kPictureWildcard, style);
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
                   _("Save File As"), wxYES_NO | wxICON_QUESTION, &frame) != wxYES) {
    return;
  }
  SaveCurrentImage(frame, file.fileName, static_cast<wxBitmapType>(file.type));
}

// Every export asks anew; the stored name is not offered again. A name
// without an extension gets the one of the export's type.
wxString AskExportFileName(TexmillFrame& frame, const wxString& wildcard, const char* extension)
{
  return texmill::AskSaveFileName(&frame, _("Select a file"), wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, extension);
}

} // namespace

void TexmillFrame::SaveImage()
{
  // Before the first render there is nothing to write.
  if (!m_previewPanel->GetImage().IsOk()) {
    return;
  }
  if (!m_saved.image.empty()) {
    SaveCurrentImage(*this, m_saved.image, static_cast<wxBitmapType>(m_saved.imageType));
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
  const wxString path = AskExportFileName(*this, wxGetTranslation(format.wildcard), format.extensions[0]);
  if (path.empty()) {
    return;
  }
  m_state.OutputFileName(mode) = path;
  RenderSelectedNode(mode);
}
