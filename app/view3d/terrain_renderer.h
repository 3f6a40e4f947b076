// terrain_renderer.h: draws the terrain's vertices with OpenGL 3.3 (core
// profile): one vertex buffer and one index buffer, filled once per
// render; each frame only sets the camera. Every call needs the context it
// was initialised in to be current. No widget.

#ifndef TEXMILL_APP_VIEW3D_TERRAIN_RENDERER_H
#define TEXMILL_APP_VIEW3D_TERRAIN_RENDERER_H

#include "app/view3d/orbit_camera.h"
#include "render/terrain_map.h"

#include <cstdint>
#include <string>
#include <vector>

namespace texmill
{

/// The colour around the shape.
const std::uint8_t kTerrainBackground[3] = {46, 48, 54};

class TerrainRenderer
{
public:
  TerrainRenderer() = default;
  TerrainRenderer(const TerrainRenderer&) = delete;
  TerrainRenderer& operator=(const TerrainRenderer&) = delete;

  /// Checks the context (OpenGL 3.3 or later) and makes the program and
  /// buffers. False, with the reason in error, when the context cannot
  /// draw the terrain.
  bool Initialise(std::string& error);
  bool IsReady() const { return m_program != 0; }

  /// Replaces the mesh: columns x rows vertices, row after row. The index
  /// buffer (the whole mesh and its coarser levels) is made again only
  /// when the grid's size changes.
  void Upload(const std::vector<TerrainVertex>& vertices, int columns, int rows);
  /// Nothing to draw but the background.
  void ClearMesh();
  bool HasMesh() const { return m_indexCount > 0; }

  /// Draws a frame into a width x height view: the whole mesh, or while
  /// the camera moves (maxTriangles > 0) the finest level of every
  /// second, fourth, ... column and row that keeps within maxTriangles.
  void Draw(const OrbitCamera& camera, int width, int height, bool wireframe, int maxTriangles = 0);
  /// Triangles the last frame drew.
  int GetDrawnTriangles() const { return m_drawnTriangles; }
  /// The pixels of the frame drawn last (before it is shown), RGB, rows
  /// from the top.
  std::vector<std::uint8_t> ReadPixels(int width, int height) const;

  /// Waits until OpenGL has done everything asked of it.
  void Finish() const;

  /// Frees what Initialise made.
  void Release();

private:
  unsigned m_program = 0;
  unsigned m_vertexArray = 0;
  unsigned m_vertexBuffer = 0;
  unsigned m_indexBuffer = 0;
  int m_viewProjection = -1;
  int m_light = -1;
  int m_facing = -1;
  int m_ambient = -1;
  int m_columns = 0;
  int m_rows = 0;
  int m_indexCount = 0;
  /// Each level's first index and count in the index buffer, finest first.
  struct Level
  {
    int first;
    int count;
  };
  std::vector<Level> m_levels;
  int m_drawnTriangles = 0;
};

} // namespace texmill

#endif
