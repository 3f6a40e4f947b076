#include "app/view3d/terrain_shaders.h"

#include <cstddef>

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
    // Kept to operands of 0 and more: % of a negative one is undefined.
    int distinct = count - 1;
    int shift = abs(by) % distinct;
    return (by < 0 ? i + distinct - shift : i + shift) % distinct;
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

} // namespace

std::string FirstLine(const std::string& text)
{
  const std::size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

GLuint LinkTerrainProgram(int surface, bool capture, std::string& error)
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

} // namespace texmill
