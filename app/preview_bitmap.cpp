#include "app/preview_bitmap.h"

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

namespace texmill
{

PreviewBitmap::PreviewBitmap(wxWindow* parent, wxWindowID id, const wxSize& size, long style, const wxString& name)
    : wxStaticBitmap(parent, id, wxNullBitmap, wxDefaultPosition, size, style, name)
{
}

bool PreviewBitmap::CanShowSurfaces() const
{
#ifdef __WXGTK3__
  // Disabled or scaled for the screen, the control draws the bitmap it was
  // last given through SetBitmap instead of the image it shows.
  return IsEnabled() && GetDPIScaleFactor() == 1.0;
#else
  return false;
#endif
}

bool PreviewBitmap::PrepareSurfaceBitmap(int width, int height, wxBitmap& bitmap, unsigned char*& pixels,
                                         int& stride)
{
#ifdef __WXGTK3__
  if (!CanShowSurfaces() || width <= 0 || height <= 0) {
    return false;
  }
  wxBitmap made(width, height, 24);
  cairo_t* context = made.IsOk() ? made.CairoCreate() : nullptr;
  if (context == nullptr) {
    return false;
  }
  cairo_surface_t* surface = cairo_get_target(context);
  const bool usable = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                      cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
                      cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 &&
                      cairo_image_surface_get_data(surface) != nullptr;
  if (usable) {
    cairo_surface_flush(surface);
    pixels = cairo_image_surface_get_data(surface);
    stride = cairo_image_surface_get_stride(surface);
    bitmap = made;
  }
  cairo_destroy(context);
  return usable;
#else
  (void)width;
  (void)height;
  (void)bitmap;
  (void)pixels;
  (void)stride;
  return false;
#endif
}

void PreviewBitmap::SetBitmap(const wxBitmapBundle& bitmap)
{
  wxStaticBitmap::SetBitmap(bitmap);
  m_drawsGivenBitmap = bitmap.IsOk();
}

void PreviewBitmap::ShowSurfaceBitmap(const wxBitmap& bitmap)
{
#ifdef __WXGTK3__
  cairo_t* context = CanShowSurfaces() && bitmap.IsOk() ? bitmap.CairoCreate() : nullptr;
  if (context != nullptr) {
    // The toolkit's widget draws the last bitmap given through SetBitmap in
    // place of the image set below: it lets go of it first, or the preview
    // would go on showing an older picture (after a zoom or an export).
    if (m_drawsGivenBitmap) {
      SetBitmap(wxBitmapBundle());
    }
    cairo_surface_t* surface = cairo_get_target(context);
    // The pixels were written behind cairo's back.
    cairo_surface_mark_dirty(surface);
    const wxSize before = DoGetBestSize();
    m_bitmapBundle = bitmap;
    const wxSize after = DoGetBestSize();
    // The image draws from the surface itself: nothing is converted.
    gtk_image_set_from_surface(GTK_IMAGE(GetHandle()), surface);
    cairo_destroy(context);
    if (after != before) {
      InvalidateBestSize();
      SetSize(GetBestSize());
    }
    return;
  }
#endif
  SetBitmap(bitmap);
}

} // namespace texmill
