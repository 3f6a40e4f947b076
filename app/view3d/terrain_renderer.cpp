#include "app/view3d/terrain_renderer.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstring>

namespace texmill
{

namespace
{

// The light is worked out per vertex: a software renderer spends far more
// on each pixel than on each vertex, and there is about one of each.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 colour;
uniform mat4 viewProjection;
uniform vec3 light;
uniform float facing;
uniform float ambient;
out vec4 shaded;
void main()
{
  gl_Position = viewProjection * vec4(position, 1.0);
  float lit = max(dot(normal, light), 0.0) / facing;
  shaded = vec4(colour.rgb * (ambient + (1.0 - ambient) * lit), colour.a);
}
)";

const char* const kFragmentShader = R"(#version 330 core
in vec4 shaded;
out vec4 fragment;
void main()
{
  fragment = vec4(min(shaded.rgb, vec3(1.0)), shaded.a);
}
)";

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
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (vertex == 0) {
    error = FirstLine(error);
    return false;
  }
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (fragment == 0) {
    glDeleteShader(vertex);
    error = FirstLine(error);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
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
    error = FirstLine("the shaders did not link: " + log);
    return false;
  }
  m_program = program;
  m_viewProjection = glGetUniformLocation(program, "viewProjection");
  m_light = glGetUniformLocation(program, "light");
  m_facing = glGetUniformLocation(program, "facing");
  m_ambient = glGetUniformLocation(program, "ambient");

  glGenVertexArrays(1, &m_vertexArray);
  glGenBuffers(1, &m_vertexBuffer);
  glGenBuffers(1, &m_indexBuffer);
  glBindVertexArray(m_vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
  const GLsizei stride = sizeof(TerrainVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(TerrainVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(TerrainVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(TerrainVertex, colour)));
  glBindVertexArray(0);
  const GLenum failure = glGetError();
  if (failure != GL_NO_ERROR) {
    Release();
    error = "the OpenGL driver failed (error " + std::to_string(failure) + ")";
    return false;
  }
  return true;
}

void TerrainRenderer::Upload(const std::vector<TerrainVertex>& vertices, int columns, int rows)
{
  if (m_program == 0) {
    return;
  }
  if (columns < 2 || rows < 2 ||
      vertices.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)) {
    ClearMesh();
    return;
  }
  glBindVertexArray(m_vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(TerrainVertex)), vertices.data(),
               GL_STATIC_DRAW);
  if (columns != m_columns || rows != m_rows || m_indexCount == 0) {
    // Every level in one buffer: the whole mesh, then every second column
    // and row, every fourth, ... while a level keeps a quad.
    std::vector<std::uint32_t> indices = TerrainTriangleIndices(columns, rows, 1);
    m_levels.assign(1, Level{0, static_cast<int>(indices.size())});
    for (int stride = 2; stride < columns && stride < rows && stride <= 256; stride *= 2) {
      const std::vector<std::uint32_t> level = TerrainTriangleIndices(columns, rows, stride);
      m_levels.push_back(Level{static_cast<int>(indices.size()), static_cast<int>(level.size())});
      indices.insert(indices.end(), level.begin(), level.end());
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    m_indexCount = static_cast<int>(indices.size());
    m_columns = columns;
    m_rows = rows;
  }
  glBindVertexArray(0);
}

void TerrainRenderer::ClearMesh()
{
  m_indexCount = 0;
  m_columns = 0;
  m_rows = 0;
  m_levels.clear();
}

void TerrainRenderer::Draw(const OrbitCamera& camera, int width, int height, bool wireframe, int maxTriangles)
{
  m_drawnTriangles = 0;
  glViewport(0, 0, width, height);
  glClearColor(kTerrainBackground[0] / 255.0f, kTerrainBackground[1] / 255.0f, kTerrainBackground[2] / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (m_program == 0 || m_indexCount == 0 || width <= 0 || height <= 0) {
    return;
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The picture's alpha lets the background through.
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);

  glUseProgram(m_program);
  const Mat4f matrix = camera.ViewProjection(static_cast<double>(width) / height);
  glUniformMatrix4fv(m_viewProjection, 1, GL_FALSE, matrix.data());
  const Vec3f light = TerrainLight(camera);
  glUniform3fv(m_light, 1, light.data());
  glUniform1f(m_facing, TerrainLightFacing());
  glUniform1f(m_ambient, kTerrainAmbient);
  glBindVertexArray(m_vertexArray);
  std::size_t level = 0;
  while (maxTriangles > 0 && level + 1 < m_levels.size() && m_levels[level].count / 3 > maxTriangles) {
    ++level;
  }
  const Level& drawn = m_levels[level];
  glDrawElements(GL_TRIANGLES, drawn.count, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<std::size_t>(drawn.first) * sizeof(std::uint32_t)));
  m_drawnTriangles = drawn.count / 3;
  glBindVertexArray(0);
  glUseProgram(0);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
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
  if (m_indexBuffer != 0) {
    glDeleteBuffers(1, &m_indexBuffer);
  }
  if (m_vertexBuffer != 0) {
    glDeleteBuffers(1, &m_vertexBuffer);
  }
  if (m_vertexArray != 0) {
    glDeleteVertexArrays(1, &m_vertexArray);
  }
  if (m_program != 0) {
    glDeleteProgram(m_program);
  }
  m_indexBuffer = m_vertexBuffer = m_vertexArray = m_program = 0;
  ClearMesh();
}

} // namespace texmill
