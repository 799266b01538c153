// Compiled with the data model's include folders (tests/CMakeLists.txt): its own headers are
// found, the runtime's, in the folder below, are not.
#include "QD/qd_node.hpp"
#include "QD/runtime/zt_game.hpp"
