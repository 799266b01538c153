#pragma once
// The project's built-in defaults that the constructor copies and the reader falls back on.
#include <array>
#include <string_view>

#include "QD/qd_project_records.hpp"

inline constexpr std::int32_t QD_CATEGORY_NAME_COUNT = 32;

// The 16 default button assignments; Japanese names in code page 932.
const std::array<QD_BUTTON, QD_BUTTON_COUNT>& QD_DefaultButtons();
// The 32 default category names, code page 932.
const std::array<std::string_view, QD_CATEGORY_NAME_COUNT>& QD_DefaultCategoryNames();
