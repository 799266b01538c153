// Compiled with the math library's include folders (tests/CMakeLists.txt): its own headers and
// those of the rooms below are found, a header of a higher room is not.
#include "framework/math/circle.hpp"
#include "framework/graphics/graphics2d.hpp"
