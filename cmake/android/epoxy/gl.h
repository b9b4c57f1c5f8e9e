#pragma once
// On Android the game links OpenGL ES 3 directly (libGLESv3) instead of libepoxy; this header
// stands in for epoxy's and answers the two questions the renderer asks of it.
#include <GLES3/gl3.h>

#include <cstdio>

inline bool epoxy_is_desktop_gl() { return false; }

// The context's version as 10 * major + minor, read from "OpenGL ES 3.2 ...".
inline int epoxy_gl_version() {
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!text || std::sscanf(text, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
    return major * 10 + minor;
}
