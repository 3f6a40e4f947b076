// preview_panel.h: the rendered picture, its scrolled preview at a zoom
// factor, and the render's progress gauge.

#ifndef TEXMILL_APP_PANELS_PREVIEW_PANEL_H
#define TEXMILL_APP_PANELS_PREVIEW_PANEL_H

#include "app/frame_adapters.h"
#include "app/preview_bitmap.h"
#include "render/picture_buffer.h"
#include "render/preview.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <cstdint>
#include <memory>

class wxGauge;
class wxScrolledWindow;
class wxStaticText;

namespace texmill
{

/// The smallest the preview's scrolled area gets as the window shrinks.
const int kPreviewAreaMinSide = 128;

/// The picture of the last render (the current image) shown at the zoom
/// factor, 512 x 512 until a render or zoom resizes it, at the top left of
/// a scrolled area; a caption above it that names what it shows, the gauge
/// below.
class PreviewPanel : public wxPanel
{
public:
  /// gaugeRowHeight: the least height of the gauge's row, so that it lines
  /// up with the row beside it.
  PreviewPanel(wxWindow* parent, int gaugeRowHeight);

  /// The current image; not valid before the first render.
  wxImage& GetImage() { return m_image; }
  /// Makes the picture the current image, taking its buffers over. Throws
  /// std::bad_alloc when it cannot be held; the current image then stays.
  void TakePicture(PictureBuffer&& picture);

  float GetZoom() const { return m_zoom; }
  /// Shows the current image at the zoom factor; ends Zoom to Fit.
  void SetZoom(float zoom);
  /// Scales every picture to fill the preview's area, whole and with its
  /// proportions, and again whenever the area changes size, until another
  /// zoom is chosen.
  void SetZoomToFit();
  bool IsZoomToFit() const { return m_fitting; }
  /// Shows the current image at the zoom factor again.
  void RefreshPreview();
  /// The mouse wheel: zooms by a half power of two a notch (up is nearer),
  /// keeping the picture's point under the pointer, at point (in the
  /// scrolled area's window), under it. Ends Zoom to Fit.
  void ZoomAbout(const wxPoint& point, int notches);
  /// The wheel's zoom stays within these.
  static constexpr float kWheelZoomMin = 1.0f / 16.0f;
  static constexpr float kWheelZoomMax = 16.0f;

  /// The line over the picture: which module it shows ("5 Select",
  /// "5 Select, pinned"); empty before the first picture.
  void SetCaption(const wxString& caption);
  wxString GetCaption() const;
  wxStaticText* GetCaptionText() const { return m_caption; }

  /// A render stopped before showing its picture: the picture shown stays,
  /// dimmed, with the reason written across it, until a render shows a new
  /// one (or the reason is set empty).
  void SetStopReason(const wxString& reason);
  const wxString& GetStopReason() const { return m_stopReason; }

  /// The render's preview memory and its showing (see RenderView).
  PreviewPixels PreparePreview(int width, int height, std::uint64_t spareBytes);
  void ShowRenderedPreview(const PreviewPixels* prepared);

  /// The gauge with the event-loop pacing of a render on this thread, and
  /// as the runner drives it while the work runs on other threads.
  GaugeProgress& GetGaugeProgress() { return *m_progress; }
  noise::utils::Progress& GetGaugeLoop() { return *m_gaugeLoop; }

  PreviewBitmap* GetPreview() const { return m_preview; }
  wxScrolledWindow* GetPreviewArea() const { return m_area; }
  wxGauge* GetGauge() const { return m_gauge; }
  /// The bitmap shown; invalid when nothing is.
  const wxBitmap& GetShownBitmap() const { return m_shown; }

private:
  /// Puts the bitmap into the preview, nothing at 0 x 0 when it is
  /// invalid. A prepared bitmap is one from PrepareSurfaceBitmap.
  void ShowBitmap(const wxBitmap& bitmap, bool prepared = false);
  /// The zoom that fits a width x height picture into the area.
  float FitZoom(int width, int height) const;
  /// The area changed size: a fitted picture follows.
  void OnAreaSize(wxSizeEvent& event);
  /// The wheel zooms, a drag with the left button pans (over the picture
  /// or the area around it).
  void OnAreaMouse(wxMouseEvent& event);
  void EndPan();

  wxStaticText* m_caption;
  wxScrolledWindow* m_area;
  PreviewBitmap* m_preview;
  wxGauge* m_gauge;
  std::unique_ptr<GaugeProgress> m_progress;
  std::unique_ptr<GaugeLoop> m_gaugeLoop;
  wxImage m_image;
  wxBitmap m_shown;
  float m_zoom = 1.0f;
  bool m_fitting = false;
  /// A fit to the area's new size waits for the event loop, so that a
  /// window being resized scales the picture once, not for every step.
  bool m_fitPending = false;
  wxString m_stopReason;
  /// A pan: where the pointer was pressed (on the screen) and the view
  /// then, in pixels.
  bool m_panning = false;
  wxPoint m_panFrom;
  wxPoint m_panView;
  // The bitmap whose pixels a render fills, with the zoom they are of.
  wxBitmap m_prepared;
  float m_preparedZoom = 0.0f;
};

} // namespace texmill

#endif
