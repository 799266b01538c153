/*
 * Lets UTF-32 text be passed, cut and compared without copying. Conversions to and from
 * std::u32string_view are implicit, and the comparisons use that type, so they look at contents,
 * not addresses. Nothing is owned: the text has to outlive the view, and it need not be
 * zero-terminated.
 */
#pragma once
// Non-owning view of UTF-32 text: a pointer and a length in code units.
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace hvn {

class StringView {
public:
    using value_type = char32_t;
    using size_type = std::size_t;
    using const_iterator = const char32_t*;
    static constexpr size_type npos = static_cast<size_type>(-1);

    constexpr StringView() noexcept = default;
    // Counts up to the terminating zero, so the pointer must not be null.
    constexpr StringView(const char32_t* text) noexcept : m_data(text), m_length(std::char_traits<char32_t>::length(text)) {}
    constexpr StringView(const char32_t* text, size_type length) noexcept : m_data(text), m_length(length) {}
    constexpr StringView(std::u32string_view view) noexcept : m_data(view.data()), m_length(view.size()) {}

    constexpr const char32_t* data() const noexcept { return m_data; }
    constexpr size_type size() const noexcept { return m_length; }
    constexpr size_type length() const noexcept { return m_length; }
    constexpr bool empty() const noexcept { return m_length == 0; }
    constexpr const char32_t* begin() const noexcept { return m_data; }
    constexpr const char32_t* end() const noexcept { return m_data + m_length; }
    // No range check: i must be below size().
    constexpr char32_t operator[](size_type i) const noexcept { return m_data[i]; }

    // Throws std::out_of_range("StringView::substr()") when pos is beyond the length.
    constexpr StringView substr(size_type pos, size_type count = npos) const {
        if (pos > m_length) {
            throw std::out_of_range("StringView::substr()");
        }
        // Comparing count with the rest, not pos + count with the length, keeps npos from
        // overflowing. With length 5, pos 3 and npos the result has 2 units; pos 5 gives an empty
        // view.
        const size_type rest = m_length - pos;
        return StringView(m_data + pos, count < rest ? count : rest);
    }

    constexpr operator std::u32string_view() const noexcept { return {m_data, m_length}; }
    constexpr std::u32string_view view() const noexcept { return {m_data, m_length}; }

    friend constexpr bool operator==(StringView a, StringView b) noexcept { return a.view() == b.view(); }
    friend constexpr auto operator<=>(StringView a, StringView b) noexcept { return a.view() <=> b.view(); }

private:
    const char32_t* m_data = U"";
    size_type m_length = 0;
};

} // namespace hvn
