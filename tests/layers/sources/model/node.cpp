// A source of the model reaching up into the runtime through its own folder, which the build's
// include folders cannot refuse.
#include "node.hpp"
#include "runtime/game.hpp"
