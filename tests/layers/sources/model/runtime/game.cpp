#include "game.hpp"
#include "../node.hpp"
