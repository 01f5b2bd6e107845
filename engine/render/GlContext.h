#pragma once
// Which kind of context the renderer draws with, desktop OpenGL 3.3 core or OpenGL ES 3.0, and
// the few things the two do differently. The renderer keeps to what both have; what differs
// is answered here and nowhere else. Internal to engine/render; needs a current context.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace eng::render {

/// The current context is OpenGL ES.
bool glIsEs();
/// The context's OpenGL version as a number (33 for 3.3, 30 for ES 3.0).
int glVersion();
/// "OpenGL 4.5 (Core Profile) Mesa ..." or "OpenGL ES 3.0 Mesa ...": what the logs call the context.
std::string glContextName();
/// The lowest version the renderer runs on for this kind of context, and the message when it is missing.
bool glVersionEnough(std::string& error);

/// The first lines of every shader: the language version of this context and, for ES, the
/// precision of every type the shaders use (ES has no default for some samplers). Sources start
/// without them; GlProgram puts them first.
const char* glslHeader();

/// Reads the bound read framebuffer's one-channel unsigned integer colour buffer. ES reads
/// integer colour only as four channels; the desktop reads the one.
void readIntegerPixels(int width, int height, std::vector<uint32_t>& out);

}  // namespace eng::render
