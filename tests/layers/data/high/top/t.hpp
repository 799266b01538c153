#pragma once
// A room of its own inside high, above mid: it may include mid.
#include "mid/m.hpp"
