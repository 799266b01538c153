#pragma once
// Internal: the OpenGL 3.3 core entry points (resolved by libOpenGL through the current context).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
