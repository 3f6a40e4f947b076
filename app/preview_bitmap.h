// preview_bitmap.h: the control that shows the preview.

#ifndef TEXMILL_APP_PREVIEW_BITMAP_H
#define TEXMILL_APP_PREVIEW_BITMAP_H

#include <wx/bitmap.h>
#include <wx/statbmp.h>

namespace texmill
{

/// The preview: a static bitmap that can also show a bitmap whose pixels a
/// render wrote into its own image surface (PrepareSurfaceBitmap). Given to
/// SetBitmap, such a bitmap would be copied into a pixbuf and that again
/// into a surface for drawing: at 2048 x 2048 two copies of 16 MB on the
/// window's thread, which keep every waiting event late.
class PreviewBitmap : public wxStaticBitmap
{
public:
  PreviewBitmap(wxWindow* parent, wxWindowID id, const wxSize& size, long style, const wxString& name);

  /// A width x height bitmap drawn from an RGB image surface of its own,
  /// with that surface's pixels: 32 bits each, 0x00RRGGBB in the machine's
  /// byte order, rows stride bytes apart. The memory is only reserved, not
  /// touched. False (and nothing made) where the toolkit cannot make one or
  /// this control could not show it as it is.
  bool PrepareSurfaceBitmap(int width, int height, wxBitmap& bitmap, unsigned char*& pixels, int& stride);

  /// Shows a bitmap from PrepareSurfaceBitmap once its pixels are written,
  /// as SetBitmap would.
  void ShowSurfaceBitmap(const wxBitmap& bitmap);

  void SetBitmap(const wxBitmapBundle& bitmap) override;

private:
  bool CanShowSurfaces() const;

  /// The widget holds a bitmap given through SetBitmap: it then draws that
  /// one itself, whatever image it is given afterwards.
  bool m_drawsGivenBitmap = false;
};

} // namespace texmill

#endif
