// terrain_renderer.h: draws the terrain with OpenGL 3.3 (core profile). A
// render's map goes up once as two textures, its heights and its picture;
// the grid they are drawn on is a fixed set of index buffers (the whole
// grid and coarser levels of it) made only when the grid's size changes.
// The vertex shader places each vertex and works out its normal from the
// heights, so a frame only sets the camera, and the height exaggeration is
// a number, not a new upload. Every call needs the context it was
// initialised in to be current. No widget.

#ifndef TEXMILL_APP_VIEW3D_TERRAIN_RENDERER_H
#define TEXMILL_APP_VIEW3D_TERRAIN_RENDERER_H

#include "app/view3d/orbit_camera.h"
#include "render/terrain_map.h"

#include <cstddef>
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

  /// Checks the context (OpenGL 3.3 or later) and makes the program,
  /// textures and buffers. False, with the reason in error, when the
  /// context cannot draw the terrain.
  bool Initialise(std::string& error);
  bool IsReady() const { return m_program != 0; }

  /// Replaces the map: its heights and colours become the two textures.
  void Upload(const TerrainMap& terrain);
  /// Nothing to draw but the background.
  void ClearMesh();
  bool HasMesh() const { return m_hasMap; }

  /// Draws a frame into a width x height view, the relief raised by the
  /// exaggeration: the whole grid (stride 1), or the coarsest level of
  /// every second, fourth, ... column and row whose stride is at most
  /// stride.
  void Draw(const OrbitCamera& camera, int width, int height, bool wireframe, double exaggeration,
            int stride = 1);
  /// Triangles the last frame drew.
  int GetDrawnTriangles() const { return m_drawnTriangles; }
  /// The pixels of the frame drawn last (before it is shown), RGB, rows
  /// from the top.
  std::vector<std::uint8_t> ReadPixels(int width, int height) const;

  /// The positions and normals the vertex shader gives the whole grid at
  /// the exaggeration, row after row (colours left 0); empty without a
  /// map or when OpenGL cannot give them back.
  std::vector<TerrainVertex> CaptureVertices(double exaggeration);

  /// Waits until OpenGL has done everything asked of it.
  void Finish() const;

  /// Frees what Initialise made.
  void Release();

private:
  /// One level of the grid: every stride-th column and row of the map's
  /// grid (and its last), as a grid of its own of columns x rows vertices.
  struct Level
  {
    int stride;
    int columns;
    int rows;
    /// Its indices' place in the index buffer, in bytes, their count and
    /// type (16 bits where the level has few enough vertices).
    std::size_t offset;
    int count;
    unsigned type;
  };
  /// Sets the uniforms that place the map's grid on its shape.
  void SetShapeUniforms(unsigned program, double exaggeration) const;
  void SetLevelUniforms(unsigned program, const Level& level) const;
  void MakeLevels(int columns, int rows);

  /// The programs of the plane, the cylinder and the sphere, and the one
  /// of the map's surface; those that capture vertices, made when asked.
  unsigned m_programs[3] = {0, 0, 0};
  unsigned m_program = 0;
  unsigned m_capturePrograms[3] = {0, 0, 0};
  unsigned m_vertexArray = 0;
  unsigned m_indexBuffer = 0;
  unsigned m_heights = 0;
  unsigned m_colours = 0;
  unsigned m_captureBuffer = 0;
  int m_textureColumns = 0;
  int m_textureRows = 0;

  /// What places the grid: the map's surface, bounds and axes.
  RenderSurface m_surface = RenderSurface::Plane;
  RenderArea m_area;
  TerrainAxis m_columns;
  TerrainAxis m_rows;
  bool m_hasMap = false;
  bool m_translucent = false;

  /// The levels, finest first; none without a map.
  std::vector<Level> m_levels;
  int m_levelColumns = 0;
  int m_levelRows = 0;
  int m_drawnTriangles = 0;
};

} // namespace texmill

#endif
