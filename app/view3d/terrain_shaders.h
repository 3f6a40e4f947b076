// terrain_shaders.h: the 3D view's shaders. The vertex shader places each
// vertex of the grid from the height texture and lights it; one program per
// surface, and one that also hands back what it placed (for tests).

#ifndef TEXMILL_APP_VIEW3D_TERRAIN_SHADERS_H
#define TEXMILL_APP_VIEW3D_TERRAIN_SHADERS_H

#include <epoxy/gl.h>

#include <string>

namespace texmill
{

/// Compiles and links the program for a surface (0 plane, 1 cylinder, 2
/// sphere), with the outputs a capture keeps when capture is set; 0 with
/// the reason in error when it fails.
GLuint LinkTerrainProgram(int surface, bool capture, std::string& error);

/// The first line of a driver's message, for a one-line report.
std::string FirstLine(const std::string& text);

} // namespace texmill

#endif
