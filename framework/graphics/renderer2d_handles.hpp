#pragma once
// The resource handles the 2D command buffer holds for the length of a frame: textures, render
// textures, pixel shaders and constant buffers.
#include "framework/graphics/constant_buffer_base.hpp"
#include "framework/graphics/shader_handles.hpp"
#include "framework/media/texture.hpp"
