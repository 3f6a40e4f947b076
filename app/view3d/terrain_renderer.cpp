/*
 * Draws a terrain map as a lit, coloured height surface with OpenGL and reads back its vertices or
 * pixels. Initialise must succeed first, with the view's context current, as for the other methods
 * that call OpenGL. Upload puts heights and colours in two textures and has MakeLevels build the
 * triangle indices; the vertex shader makes the vertices from their number. Draw picks one level
 * and relies on the texture bindings that Initialise and Upload leave behind. CaptureVertices
 * sends the whole grid through a second set of programs with the same shape uniforms. Release
 * undoes everything, after which Initialise can run again.
 */
#include "app/view3d/terrain_renderer.h"

#include "app/view3d/terrain_shaders.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace texmill
{

namespace
{

GLuint MakeTexture(GLint filter)
{
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return texture;
}

// The number picks the slot in m_programs and m_capturePrograms as well as what LinkTerrainProgram
// builds, so it must stay within 0 to 2; any other surface falls to 0.
int SurfaceNumber(RenderSurface surface)
{
  switch (surface) {
  case RenderSurface::Cylinder:
    return 1;
  case RenderSurface::Sphere:
    return 2;
  default:
    return 0;
  }
}

} // namespace

bool TerrainRenderer::Initialise(std::string& error)
{
  if (m_program != 0) {
    return true;
  }
  // epoxy counts ten per major version, so 33 is 3.3; an OpenGL ES context is refused too.
  if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
    error = "OpenGL 3.3 is not available";
    return false;
  }
  for (int surface = 0; surface < 3; ++surface) {
    m_programs[surface] = LinkTerrainProgram(surface, false, error);
    if (m_programs[surface] == 0) {
      Release();
      error = FirstLine(error);
      return false;
    }
  }
  m_program = m_programs[0];
  // The grid's vertices come from their number alone: the array has no
  // attributes, only the index buffer.
  glGenVertexArrays(1, &m_vertexArray);
  glGenBuffers(1, &m_indexBuffer);
  glBindVertexArray(m_vertexArray);
  // The vertex array remembers this binding, so binding the array alone later brings the index
  // buffer along.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
  glBindVertexArray(0);
  // Heights are read cell by cell, the picture between its pixels.
  m_heights = MakeTexture(GL_NEAREST);
  m_colours = MakeTexture(GL_LINEAR);
  // Heights stay on unit 0 and colours on unit 1; Draw binds no texture itself.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_heights);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, m_colours);
  glActiveTexture(GL_TEXTURE0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The state every frame shares, set once: the context is the view's own.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The picture's alpha lets the background through.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glClearColor(kTerrainBackground[0] / 255.0f, kTerrainBackground[1] / 255.0f, kTerrainBackground[2] / 255.0f, 1.0f);
  const GLenum failure = glGetError();
  if (failure != GL_NO_ERROR) {
    Release();
    error = "the OpenGL driver failed (error " + std::to_string(failure) + ")";
    return false;
  }
  return true;
}

void TerrainRenderer::MakeLevels(int columns, int rows)
{
  // Every level in one buffer: the whole grid, then every second column
  // and row, every fourth, ... while a level keeps a quad. Levels of up to
  // 65536 vertices take 16-bit indices, after the 32-bit ones.
  std::vector<Level> levels;
  // A 300 by 200 grid gets strides 1 to 128, eight levels, since 256 is not below 200. Stride 1 is
  // kept whatever the size.
  for (int stride = 1; stride == 1 || (stride < columns && stride < rows && stride <= 256); stride *= 2) {
    Level level{};
    level.stride = stride;
    level.columns = static_cast<int>(TerrainStrideLines(columns, stride).size());
    level.rows = static_cast<int>(TerrainStrideLines(rows, stride).size());
    levels.push_back(level);
  }
  std::vector<std::uint8_t> bytes;
  // Two passes: the first skips the small levels, the second the large ones. With the 32-bit
  // indices in front, each offset is a multiple of its index size, as OpenGL wants. The list of
  // levels itself stays in order of stride, which Draw counts on.
  for (int wide = 1; wide >= 0; --wide) {
    for (Level& level : levels) {
      // 65536 vertices still fit, as their highest number is 65535. Widened before the product,
      // which could overflow an int.
      const bool small = static_cast<long long>(level.columns) * level.rows <= 65536;
      if (small == (wide == 1)) {
        continue;
      }
      // Numbered within the level's own grid, hence stride 1; the shader gets the real stride from
      // SetLevelUniforms.
      const std::vector<std::uint32_t> indices = TerrainTriangleIndices(level.columns, level.rows, 1);
      level.offset = bytes.size();
      level.count = static_cast<int>(indices.size());
      if (small) {
        level.type = GL_UNSIGNED_SHORT;
        bytes.resize(bytes.size() + indices.size() * sizeof(std::uint16_t));
        auto* to = reinterpret_cast<std::uint16_t*>(&bytes[level.offset]);
        for (std::size_t k = 0; k < indices.size(); ++k) {
          to[k] = static_cast<std::uint16_t>(indices[k]);
        }
      } else {
        level.type = GL_UNSIGNED_INT;
        bytes.resize(bytes.size() + indices.size() * sizeof(std::uint32_t));
        std::memcpy(&bytes[level.offset], indices.data(), indices.size() * sizeof(std::uint32_t));
      }
    }
  }
  glBindVertexArray(m_vertexArray);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  m_levels = std::move(levels);
  m_levelColumns = columns;
  m_levelRows = rows;
}

void TerrainRenderer::Upload(const TerrainMap& terrain)
{
  if (m_program == 0) {
    return;
  }
  const int columns = terrain.columns.vertices;
  const int rows = terrain.rows.vertices;
  const std::size_t count = static_cast<std::size_t>(std::max(columns, 0)) * static_cast<std::size_t>(std::max(rows, 0));
  // OpenGL reads as many values as the size says, so vectors of another length must not reach it;
  // fewer than two lines make no quad.
  if (columns < 2 || rows < 2 || terrain.heights.size() != count || terrain.colours.size() != count * 4) {
    ClearMesh();
    return;
  }
  // The indices depend on the grid's size alone, so new heights on the same grid keep them.
  if (columns != m_levelColumns || rows != m_levelRows || m_levels.empty()) {
    MakeLevels(columns, rows);
  }
  // Earlier errors are not this upload's.
  for (int k = 0; k < 16 && glGetError() != GL_NO_ERROR; ++k) {
  }
  const bool sameSize = columns == m_textureColumns && rows == m_textureRows;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, m_heights);
  if (sameSize) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, columns, rows, GL_RED, GL_FLOAT, terrain.heights.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, columns, rows, 0, GL_RED, GL_FLOAT, terrain.heights.data());
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, m_colours);
  if (sameSize) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, terrain.colours.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, columns, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, terrain.colours.data());
  }
  glActiveTexture(GL_TEXTURE0);
  // Forgetting the texture size makes the next upload allocate again rather than write into a
  // texture that may have no storage.
  if (glGetError() != GL_NO_ERROR) {
    // Too large a texture for this driver, or no memory for it.
    m_textureColumns = m_textureRows = 0;
    ClearMesh();
    return;
  }
  m_textureColumns = columns;
  m_textureRows = rows;

  m_surface = terrain.surface;
  // Only an alias of one entry in m_programs; Release deletes it through that array.
  m_program = m_programs[SurfaceNumber(m_surface)];
  m_area = terrain.area;
  m_columns = terrain.columns;
  m_rows = terrain.rows;
  // Blending costs every pixel a read of the one behind: only where the
  // picture has some transparency.
  m_translucent = false;
  for (std::size_t k = 3; k < terrain.colours.size() && !m_translucent; k += 4) {
    m_translucent = terrain.colours[k] != 255;
  }
  m_hasMap = true;
}

// Draw and CaptureVertices share it, so both get the same shape values. glUniform writes to the
// program in use, so the caller must have made program current. A uniform the program lacks has
// location -1, which OpenGL ignores.
void TerrainRenderer::SetShapeUniforms(unsigned program, double exaggeration) const
{
  // The grid's bounds in its own order: a sphere's columns run over the
  // longitude (the area's second bounds).
  const bool sphere = m_surface == RenderSurface::Sphere;
  const double columnLower = sphere ? m_area.lower2 : m_area.lower1;
  const double columnUpper = sphere ? m_area.upper2 : m_area.upper1;
  const double rowLower = sphere ? m_area.lower1 : m_area.lower2;
  const double rowUpper = sphere ? m_area.upper1 : m_area.upper2;
  // The longer side sets the scale: 200 by 100 cells give planeCell 0.01, so the 200 cells come to
  // 2 units. At least 1, against a division by zero.
  const int cells = std::max(1, std::max(m_columns.cells, m_rows.cells));
  glUniform1f(glGetUniformLocation(program, "relief"), static_cast<float>(kTerrainRelief * exaggeration));
  glUniform1f(glGetUniformLocation(program, "planeCell"), static_cast<float>(2.0 / cells));
  glUniform1f(glGetUniformLocation(program, "rowMiddle"), static_cast<float>(0.5 * (rowLower + rowUpper)));
  glUniform4f(glGetUniformLocation(program, "columnAxis"), static_cast<float>(m_columns.step),
              static_cast<float>(m_columns.cells), static_cast<float>(columnLower), static_cast<float>(columnUpper));
  glUniform4f(glGetUniformLocation(program, "rowAxis"), static_cast<float>(m_rows.step),
              static_cast<float>(m_rows.cells), static_cast<float>(rowLower), static_cast<float>(rowUpper));
  glUniform2i(glGetUniformLocation(program, "vertices"), m_columns.vertices, m_rows.vertices);
  glUniform2i(glGetUniformLocation(program, "closed"), m_columns.closed ? 1 : 0, m_rows.closed ? 1 : 0);
}

void TerrainRenderer::SetLevelUniforms(unsigned program, const Level& level) const
{
  glUniform1i(glGetUniformLocation(program, "levelColumns"), level.columns);
  glUniform1i(glGetUniformLocation(program, "stride"), level.stride);
}

// Only the flag goes: textures and levels stay, so a later upload of the same size can reuse them.
void TerrainRenderer::ClearMesh()
{
  m_hasMap = false;
}

void TerrainRenderer::Draw(const OrbitCamera& camera, int width, int height, bool wireframe, double exaggeration,
                           int stride)
{
  m_drawnTriangles = 0;
  glViewport(0, 0, width, height);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (m_program == 0 || !m_hasMap || width <= 0 || height <= 0) {
    return;
  }
  // The coarsest level whose stride does not exceed the one asked for: 3 gives stride 2, and 0 or
  // less the whole grid.
  std::size_t drawn = 0;
  while (drawn + 1 < m_levels.size() && m_levels[drawn + 1].stride <= stride) {
    ++drawn;
  }
  const Level& level = m_levels[drawn];
  if (m_translucent) {
    glEnable(GL_BLEND);
  } else {
    // The setting outlives the frame, so an earlier translucent map may have left it on.
    glDisable(GL_BLEND);
  }
  glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
  glUseProgram(m_program);
  const Mat4f matrix = camera.ViewProjection(static_cast<double>(width) / height);
  glUniformMatrix4fv(glGetUniformLocation(m_program, "viewProjection"), 1, GL_FALSE, matrix.data());
  const Vec3f light = TerrainLight(camera);
  glUniform3fv(glGetUniformLocation(m_program, "light"), 1, light.data());
  glUniform1f(glGetUniformLocation(m_program, "facing"), TerrainLightFacing());
  glUniform1f(glGetUniformLocation(m_program, "ambient"), kTerrainAmbient);
  SetShapeUniforms(m_program, exaggeration);
  SetLevelUniforms(m_program, level);
  glBindVertexArray(m_vertexArray);
  glDrawElements(GL_TRIANGLES, level.count, level.type, reinterpret_cast<const void*>(level.offset));
  m_drawnTriangles = level.count / 3;
  glBindVertexArray(0);
  glUseProgram(0);
}

// Runs the vertex shader over the full grid and records its output by transform feedback: six
// floats a vertex, position then normal. The programs are linked on first use. The result is empty
// without a map, or when linking or mapping fails.
std::vector<TerrainVertex> TerrainRenderer::CaptureVertices(double exaggeration)
{
  std::vector<TerrainVertex> vertices;
  if (m_program == 0 || !m_hasMap) {
    return vertices;
  }
  const int surface = SurfaceNumber(m_surface);
  if (m_capturePrograms[surface] == 0) {
    std::string error;
    m_capturePrograms[surface] = LinkTerrainProgram(surface, true, error);
    if (m_capturePrograms[surface] == 0) {
      return vertices;
    }
  }
  if (m_captureBuffer == 0) {
    glGenBuffers(1, &m_captureBuffer);
  }
  const GLuint program = m_capturePrograms[surface];
  const int count = m_columns.vertices * m_rows.vertices;
  const std::size_t floats = static_cast<std::size_t>(count) * 6;
  glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, m_captureBuffer);
  glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)), nullptr, GL_STREAM_READ);
  glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, m_captureBuffer);
  glUseProgram(program);
  SetShapeUniforms(program, exaggeration);
  // Only the stride and the columns matter here; the zeros for offset, count and type go unused,
  // as glDrawArrays takes no indices.
  SetLevelUniforms(program, Level{1, m_columns.vertices, m_rows.vertices, 0, 0, 0});
  glBindVertexArray(m_vertexArray);
  // Stops before rasterization, so the capture leaves the picture untouched.
  glEnable(GL_RASTERIZER_DISCARD);
  glBeginTransformFeedback(GL_POINTS);
  // Points emit each vertex once in the grid's order; triangles would repeat shared ones.
  glDrawArrays(GL_POINTS, 0, count);
  glEndTransformFeedback();
  glDisable(GL_RASTERIZER_DISCARD);
  glBindVertexArray(0);
  glUseProgram(0);
  const auto* captured = static_cast<const float*>(
    glMapBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0, static_cast<GLsizeiptr>(floats * sizeof(float)), GL_MAP_READ_BIT));
  if (captured != nullptr) {
    vertices.resize(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < vertices.size(); ++k) {
      std::copy_n(captured + k * 6, 3, vertices[k].position);
      std::copy_n(captured + k * 6 + 3, 3, vertices[k].normal);
    }
    glUnmapBuffer(GL_TRANSFORM_FEEDBACK_BUFFER);
  }
  glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
  glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
  return vertices;
}

std::vector<std::uint8_t> TerrainRenderer::ReadPixels(int width, int height) const
{
  std::vector<std::uint8_t> pixels;
  if (width <= 0 || height <= 0) {
    return pixels;
  }
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(height));
  // Rows of three-byte pixels: at width 5 a row is 15 bytes, which the default alignment of 4
  // would pad to 16, past the end of raw.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The back buffer holds the frame just drawn, so read it before the buffers are swapped; its
  // content is undefined after.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
  // OpenGL's rows start at the bottom.
  pixels.resize(raw.size());
  for (int y = 0; y < height; ++y) {
    std::memcpy(&pixels[static_cast<std::size_t>(y) * row], &raw[static_cast<std::size_t>(height - 1 - y) * row], row);
  }
  return pixels;
}

void TerrainRenderer::Finish() const
{
  glFinish();
}

// Needs the context current. Zeroed names let it run twice and let Initialise start over.
void TerrainRenderer::Release()
{
  if (m_captureBuffer != 0) {
    glDeleteBuffers(1, &m_captureBuffer);
  }
  if (m_indexBuffer != 0) {
    glDeleteBuffers(1, &m_indexBuffer);
  }
  if (m_vertexArray != 0) {
    glDeleteVertexArrays(1, &m_vertexArray);
  }
  const GLuint textures[] = {m_heights, m_colours};
  glDeleteTextures(2, textures);
  for (unsigned& program : m_programs) {
    if (program != 0) {
      glDeleteProgram(program);
    }
    program = 0;
  }
  for (unsigned& program : m_capturePrograms) {
    if (program != 0) {
      glDeleteProgram(program);
    }
    program = 0;
  }
  m_captureBuffer = m_indexBuffer = m_vertexArray = m_heights = m_colours = m_program = 0;
  m_textureColumns = m_textureRows = 0;
  m_levels.clear();
  m_levelColumns = m_levelRows = 0;
  ClearMesh();
}

} // namespace texmill
