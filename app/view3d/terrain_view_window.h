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

  /// Shows the terrain (null: nothing rendered yet). The vertices are made
  /// and uploaded here, once; a terrain already shown is not uploaded
  /// again. The camera keeps its place unless the surface changes.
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
  /// coarser level of the mesh (at most a triangle for every four pixels),
  /// then one frame the whole of it.
  void CameraMoved();
  /// The camera has rested: the next frame draws the whole mesh.
  void CameraSettled();
  bool IsMoving() const { return m_moving; }
  static const int kSettleMs = 250;
  /// Triangles the last frame drew.
  int GetDrawnTriangles() const;
  /// Home: the camera frames the whole shape again.
  void ResetCamera();

  bool IsWireframe() const;
  void SetWireframe(bool wireframe);
  wxCheckBox* GetWireframeCheckBox() const { return m_wireframe; }
  wxSlider* GetExaggerationSlider() const { return m_exaggeration; }
  double GetExaggeration() const;
  /// As the slider does: the vertices are made again at that height.
  void SetExaggeration(double exaggeration);

  /// Draws a frame now and returns what it drew; an invalid image without
  /// OpenGL.
  wxImage CaptureFrame();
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
  /// Makes the vertices at the current exaggeration and uploads them with
  /// the context current; false when OpenGL failed.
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
