#pragma once
// hvn::Grid: a width x height table of elements stored row after row, row 0 first.
#include <cstddef>

#include "framework/core/base/array.hpp"

namespace hvn {

template <class T>
class Grid {
public:
    Grid() = default;
    Grid(std::size_t width, std::size_t height, const T& value = T{})
        : m_data(width * height, value), m_width(width), m_height(height) {}

    std::size_t width() const noexcept { return m_width; }
    std::size_t height() const noexcept { return m_height; }
    std::size_t num_elements() const noexcept { return m_data.size(); }
    bool isEmpty() const noexcept { return m_data.empty(); }

    // Another size empties the grid and refills it with value; the same size changes nothing.
    void resize(std::size_t width, std::size_t height, const T& value = T{}) {
        if (width == m_width && height == m_height) return;
        m_data.assign(width * height, value);
        m_width = width;
        m_height = height;
    }

    // Row y, so that grid[y][x] is element (x, y). Unchecked.
    T* operator[](std::size_t y) noexcept { return m_data.data() + y * m_width; }
    const T* operator[](std::size_t y) const noexcept { return m_data.data() + y * m_width; }

    T* data() noexcept { return m_data.data(); }
    const T* data() const noexcept { return m_data.data(); }

private:
    Array<T> m_data;
    std::size_t m_width = 0;
    std::size_t m_height = 0;
};

} // namespace hvn
