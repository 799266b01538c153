#pragma once
// #include "high/b.hpp" in a comment is no include.
#include "../high/b.hpp"
