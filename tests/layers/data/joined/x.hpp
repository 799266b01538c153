#pragma once
#include "high/b.hpp"
#include <vector>
