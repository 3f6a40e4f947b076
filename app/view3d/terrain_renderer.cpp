#include "app/view3d/terrain_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace texmill
{

namespace
{

// The vertex shader places each vertex of a level of the grid from the
// height texture and works out its normal from its neighbours there, as
// BuildTerrainVertices does on the processor: a closed side wraps, an open
// one takes the vertex itself at its ends, and where the neighbours meet
// (a pole, a radius pulled to 0) the shape's own direction stands in. The
// light is worked out per vertex: a software renderer spends far more on
// each pixel than on each vertex. The colour comes from the picture's
// texture per pixel, so a coarser level still shows the whole picture.
const char* const kVertexShader = R"(
uniform mat4 viewProjection;
uniform vec3 light;
uniform float facing;
uniform float ambient;
// 0 plane, 1 cylinder, 2 sphere: each has a program of its own, so that
// the plane's vertices do not pay for the round shapes' angles.
const int surface = SURFACE;
uniform float relief;
uniform float planeCell;
uniform float rowMiddle;
// Each axis: step, cells, lower and upper bound.
uniform vec4 columnAxis;
uniform vec4 rowAxis;
// The grid's vertices a side, and which sides close a turn.
uniform ivec2 vertices;
uniform ivec2 closed;
// The level drawn: its vertices a row, and the grid's lines it steps over.
uniform int levelColumns;
uniform int stride;
uniform sampler2D heights;
out vec2 uv;
out float lit;
#ifdef CAPTURE
out vec3 capturedPosition;
out vec3 capturedNormal;
#endif

const float kDegrees = 0.017453292519943295;

float Offset(int i, vec4 axis, int count, int isClosed)
{
  if (surface == 0) {
    return (float(i) * axis.x - 0.5 * (axis.y - 1.0)) * planeCell;
  }
  // The closing vertex takes the first one's angle exactly.
  float fraction = (isClosed != 0 && i == count - 1) ? 0.0 : float(i) * axis.x / axis.y;
  return axis.z + (axis.w - axis.z) * fraction;
}

vec3 Up(float c, float r)
{
  if (surface == 1) {
    // East runs counter-clockwise seen from above: -z at 90 degrees.
    float a = c * kDegrees;
    return vec3(cos(a), 0.0, -sin(a));
  }
  if (surface == 2) {
    float a = c * kDegrees;
    float b = r * kDegrees;
    return vec3(cos(b) * cos(a), sin(b), -cos(b) * sin(a));
  }
  return vec3(0.0, 1.0, 0.0);
}

vec3 Place(ivec2 at, out vec3 up)
{
  float h = texelFetch(heights, at, 0).r * relief;
  float c = Offset(at.x, columnAxis, vertices.x, closed.x);
  float r = Offset(at.y, rowAxis, vertices.y, closed.y);
  up = Up(c, r);
  if (surface == 0) {
    return vec3(c, h, r);
  }
  float radius = max(0.0, 1.0 + h);
  float y = surface == 1 ? r - rowMiddle : radius * up.y;
  return vec3(radius * up.x, y, radius * up.z);
}

vec3 Place(ivec2 at)
{
  vec3 up;
  return Place(at, up);
}

int Neighbour(int i, int by, int count, int isClosed)
{
  if (isClosed != 0) {
    int distinct = count - 1;
    return ((i + by) % distinct + distinct) % distinct;
  }
  return clamp(i + by, 0, count - 1);
}

void main()
{
  int a = gl_VertexID % levelColumns;
  int b = gl_VertexID / levelColumns;
  ivec2 at = ivec2(min(a * stride, vertices.x - 1), min(b * stride, vertices.y - 1));
  vec3 up;
  vec3 position = Place(at, up);
  // On a coarser level the neighbours are the level's own: the normal
  // follows the shape drawn.
  vec3 alongColumns = Place(ivec2(Neighbour(at.x, stride, vertices.x, closed.x), at.y)) -
                      Place(ivec2(Neighbour(at.x, -stride, vertices.x, closed.x), at.y));
  vec3 alongRows = Place(ivec2(at.x, Neighbour(at.y, stride, vertices.y, closed.y))) -
                   Place(ivec2(at.x, Neighbour(at.y, -stride, vertices.y, closed.y)));
  // Rows run away from the viewer on the plane, northward (up) on the
  // curved shapes: the two turn the other way round.
  vec3 normal = surface == 0 ? cross(alongRows, alongColumns) : cross(alongColumns, alongRows);
  float lengthColumns = length(alongColumns);
  float lengthRows = length(alongRows);
  float size = length(normal);
  if (lengthColumns <= 1e-4 * lengthRows || lengthRows <= 1e-4 * lengthColumns || !(size > 0.0)) {
    normal = up;
  } else {
    normal /= size;
  }
  gl_Position = viewProjection * vec4(position, 1.0);
  uv = (vec2(at) + 0.5) / vec2(vertices);
  lit = ambient + (1.0 - ambient) * max(dot(normal, light), 0.0) / facing;
#ifdef CAPTURE
  capturedPosition = position;
  capturedNormal = normal;
#endif
}
)";

const char* const kFragmentShader = R"(
in vec2 uv;
in float lit;
uniform sampler2D colours;
out vec4 fragment;
void main()
{
  vec4 colour = texture(colours, uv);
  fragment = vec4(min(colour.rgb * lit, vec3(1.0)), colour.a);
}
)";

const char* const kVersion = "#version 330 core\n";

std::string ShaderLog(GLuint shader)
{
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    glGetShaderInfoLog(shader, length, nullptr, &log[0]);
  }
  return log;
}

GLuint Compile(GLenum type, const std::string& source, std::string& error)
{
  const GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = "the shader did not compile: " + ShaderLog(shader);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// The first line of a driver's message, for a one-line report.
std::string FirstLine(const std::string& text)
{
  const std::size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

// Compiles the shaders and links them, with the outputs a capture keeps
// when there are any; 0 with the reason in error when it fails.
GLuint Link(int surface, bool capture, std::string& error)
{
  std::string head = std::string(kVersion) + "#define SURFACE " + std::to_string(surface) + "\n";
  const std::string vertexSource = head + (capture ? "#define CAPTURE\n" : "") + kVertexShader;
  const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (vertex == 0) {
    return 0;
  }
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, head + kFragmentShader, error);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  if (capture) {
    const char* const outputs[] = {"capturedPosition", "capturedNormal"};
    glTransformFeedbackVaryings(program, 2, outputs, GL_INTERLEAVED_ATTRIBS);
  }
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
      glGetProgramInfoLog(program, length, nullptr, &log[0]);
    }
    glDeleteProgram(program);
    error = "the shaders did not link: " + log;
    return 0;
  }
  // The heights on texture unit 0, the picture on unit 1.
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "heights"), 0);
  glUniform1i(glGetUniformLocation(program, "colours"), 1);
  glUseProgram(0);
  return program;
}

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
  if (epoxy_gl_version() < 33 || epoxy_is_desktop_gl() == 0) {
    error = "OpenGL 3.3 is not available";
    return false;
  }
  for (int surface = 0; surface < 3; ++surface) {
    m_programs[surface] = Link(surface, false, error);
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
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
  glBindVertexArray(0);
  // Heights are read cell by cell, the picture between its pixels.
  m_heights = MakeTexture(GL_NEAREST);
  m_colours = MakeTexture(GL_LINEAR);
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
  for (int stride = 1; stride == 1 || (stride < columns && stride < rows && stride <= 256); stride *= 2) {
    Level level{};
    level.stride = stride;
    level.columns = static_cast<int>(TerrainStrideLines(columns, stride).size());
    level.rows = static_cast<int>(TerrainStrideLines(rows, stride).size());
    levels.push_back(level);
  }
  std::vector<std::uint8_t> bytes;
  for (int wide = 1; wide >= 0; --wide) {
    for (Level& level : levels) {
      const bool small = static_cast<long long>(level.columns) * level.rows <= 65536;
      if (small == (wide == 1)) {
        continue;
      }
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
  if (columns < 2 || rows < 2 || terrain.heights.size() != count || terrain.colours.size() != count * 4) {
    ClearMesh();
    return;
  }
  if (columns != m_levelColumns || rows != m_levelRows || m_levels.empty()) {
    MakeLevels(columns, rows);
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
  m_textureColumns = columns;
  m_textureRows = rows;

  m_surface = terrain.surface;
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

void TerrainRenderer::SetShapeUniforms(unsigned program, double exaggeration) const
{
  // The grid's bounds in its own order: a sphere's columns run over the
  // longitude (the area's second bounds).
  const bool sphere = m_surface == RenderSurface::Sphere;
  const double columnLower = sphere ? m_area.lower2 : m_area.lower1;
  const double columnUpper = sphere ? m_area.upper2 : m_area.upper1;
  const double rowLower = sphere ? m_area.lower1 : m_area.lower2;
  const double rowUpper = sphere ? m_area.upper1 : m_area.upper2;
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
  std::size_t drawn = 0;
  while (drawn + 1 < m_levels.size() && m_levels[drawn + 1].stride <= stride) {
    ++drawn;
  }
  const Level& level = m_levels[drawn];
  if (m_translucent) {
    glEnable(GL_BLEND);
  } else {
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

std::vector<TerrainVertex> TerrainRenderer::CaptureVertices(double exaggeration)
{
  std::vector<TerrainVertex> vertices;
  if (m_program == 0 || !m_hasMap) {
    return vertices;
  }
  const int surface = SurfaceNumber(m_surface);
  if (m_capturePrograms[surface] == 0) {
    std::string error;
    m_capturePrograms[surface] = Link(surface, true, error);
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
  SetLevelUniforms(program, Level{1, m_columns.vertices, m_rows.vertices, 0, 0, 0});
  glBindVertexArray(m_vertexArray);
  glEnable(GL_RASTERIZER_DISCARD);
  glBeginTransformFeedback(GL_POINTS);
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
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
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
