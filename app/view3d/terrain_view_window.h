// terrain_view_window.h: the "3D View" window. Non-modal, beside the main
// window: it shows the last rendered map as lit terrain (plane) or a
// displaced cylinder or sphere, coloured with the rendered picture, and
// follows every render. Without a usable OpenGL it says so in one line.

#ifndef TEXMILL_APP_VIEW3D_TERRAIN_VIEW_WINDOW_H
#define TEXMILL_APP_VIEW3D_TERRAIN_VIEW_WINDOW_H

#include "app/view3d/orbit_camera.h"
#include "render/terrain_map.h"

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class wxCheckBox;
class wxSlider;
class wxStaticText;

namespace texmill
{

class TerrainCanvas;

class TerrainViewWindow : public wxFrame
{
public:
  /// The exaggeration slider's range, in tenths.
  static const int kExaggerationTenthsMax = 100;
  static const int kExaggerationTenthsDefault = 10;

  explicit TerrainViewWindow(wxWindow* parent);
  ~TerrainViewWindow() override;

  /// Shows the terrain (null: nothing rendered yet). Its heights and
  /// picture are uploaded here, once; a terrain already shown is not
  /// uploaded again. The camera keeps its place unless the surface changes.
  void ShowTerrain(std::shared_ptr<const TerrainMap> terrain);
  const TerrainMap* GetTerrain() const { return m_terrain.get(); }

  /// The line shown instead of the view when OpenGL cannot draw it; empty
  /// while it can.
  wxString GetUnavailableText() const;
  /// The line under the controls: what there is to see, or how to move.
  wxString GetInfoText() const;
  /// The OpenGL canvas; null without OpenGL.
  wxWindow* GetCanvas() const;

  OrbitCamera& GetCamera() { return m_camera; }
  /// The camera moved: until it has rested for kSettleMs, frames draw a
  /// coarser level of the mesh (quads of up to kMovingQuadPixels), then
  /// one frame the finest that shows (quads of up to kRestingQuadPixels).
  /// The picture's colours are drawn per pixel on every level.
  void CameraMoved();
  /// The camera has rested: the next frame draws the whole mesh.
  void CameraSettled();
  bool IsMoving() const { return m_moving; }
  static const int kSettleMs = 250;
  static constexpr double kMovingQuadPixels = 16.0;
  static constexpr double kRestingQuadPixels = 2.0;
  /// The level a frame draws while the camera moves or rests: every
  /// stride-th column and row of the grid, the largest power of two whose
  /// quads at the shape's nearest point stay within the pixels above (1:
  /// every vertex).
  int GetLevelStride(int viewportHeight, bool moving) const;
  /// Triangles the last frame drew.
  int GetDrawnTriangles() const;
  /// Home: the camera frames the whole shape again.
  void ResetCamera();

  bool IsWireframe() const;
  void SetWireframe(bool wireframe);
  wxCheckBox* GetWireframeCheckBox() const { return m_wireframe; }
  wxSlider* GetExaggerationSlider() const { return m_exaggeration; }
  double GetExaggeration() const;
  /// As the slider does: the next frames raise the relief to that height.
  void SetExaggeration(double exaggeration);

  /// Draws a frame now, as the camera at rest or moving draws it, and
  /// returns what it drew; an invalid image without OpenGL.
  wxImage CaptureFrame(bool moving = false);
  /// The whole grid's positions and normals as OpenGL places them at the
  /// current exaggeration; empty without OpenGL or a terrain.
  std::vector<TerrainVertex> CaptureVertices();
  /// Draws a frame now, shows it and waits until OpenGL is done with it
  /// and with any upload before it; false without OpenGL.
  bool DrawFrameNow();
  /// Waits until OpenGL has done what it was asked (an upload); false
  /// without OpenGL.
  bool FinishOpenGL();
  /// Frames drawn and meshes uploaded so far.
  int GetFrameCount() const { return m_frames; }
  int GetUploadCount() const { return m_uploads; }

private:
  friend class TerrainCanvas;

  /// Replaces the canvas with the line.
  void ShowUnavailable(const wxString& reason);
  /// Uploads the terrain with the context current.
  void UploadMesh();
  void Draw(int width, int height);
  /// The camera's home for the terrain at the current exaggeration.
  void FrameTerrain(bool moveCamera);
  void OnExaggeration();
  void UpdateExaggerationText();

  TerrainCanvas* m_canvas = nullptr;
  wxStaticText* m_unavailable = nullptr;
  wxStaticText* m_info = nullptr;
  wxCheckBox* m_wireframe = nullptr;
  wxSlider* m_exaggeration = nullptr;
  wxStaticText* m_exaggerationText = nullptr;

  OrbitCamera m_camera;
  std::shared_ptr<const TerrainMap> m_terrain;
  /// The terrain's mesh waits for the canvas to be shown.
  bool m_uploadPending = false;
  int m_frames = 0;
  int m_uploads = 0;
  bool m_moving = false;
  wxTimer m_settle;
};

} // namespace texmill

#endif
