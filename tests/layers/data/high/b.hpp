#pragma once
#include "low/a.hpp"
#include "joined/x.hpp"
