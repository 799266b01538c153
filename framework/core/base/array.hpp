#pragma once
// The framework's dynamic array: a std::vector with a checked remove_at.
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace hvn {

template <class T, class Allocator = std::allocator<T>>
class Array : public std::vector<T, Allocator> {
public:
    using std::vector<T, Allocator>::vector;
    Array() = default;
    Array(const std::vector<T, Allocator>& v) : std::vector<T, Allocator>(v) {}
    Array(std::vector<T, Allocator>&& v) noexcept : std::vector<T, Allocator>(std::move(v)) {}

    // Throws std::out_of_range("Array::remove_at() index out of range").
    Array& remove_at(std::size_t index) {
        if (index >= this->size()) {
            throw std::out_of_range("Array::remove_at() index out of range");
        }
        this->erase(this->begin() + static_cast<std::ptrdiff_t>(index));
        return *this;
    }
};

} // namespace hvn
