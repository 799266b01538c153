#pragma once
#include "low/c.hpp"
