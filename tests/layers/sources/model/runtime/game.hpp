/*
 * Game holds a Node by value, so Node's full definition is needed here.
 */
#pragma once
#include "model/node.hpp"
struct Game { Node root; };
