/*
 * Extends std::u32string with in-place edits, splitting, escaping and encoding conversions, while
 * the text itself stays in the base and no field is added. StringView is the bridge: building a
 * String from one copies the text, while a String turns into one without copying. Members that
 * redeclare a standard operation hide every base overload of that name, and most hand back String
 * so that chained calls keep the framework's type. Counts passed to checkedLength() or
 * checkGrowth() are examined before the base operation runs.
 */
#pragma once
// hvn::String: UTF-32 text. The standard u32string (3 units inline) plus the framework's members.
// Positions past the end throw std::out_of_range("invalid string position"); growing past
// max_size() throws std::length_error("string too long").
#include <functional>
#include <string>
#include <utility>

#include "framework/core/base/array.hpp"
#include "framework/core/text/string_view.hpp"

namespace hvn {

class String : public std::u32string {
public:
    using base = std::u32string;
    using base::npos;

    String() noexcept = default;
    String(const char32_t* text) : base(text) {}
    String(const char32_t* text, size_type length) : base(text, length) {}
    String(const char32_t* first, const char32_t* last) : base(first, last) {}
    String(size_type count, char32_t ch) : base(checkedLength(count), ch) {}
    String(StringView view) : base(view.data(), view.size()) {}
    String(const base& other) : base(other) {}
    String(base&& other) noexcept : base(std::move(other)) {}
    // Without the constraint, two plain integers would match this template exactly and be taken
    // for iterators; String(3, 65) has to reach the count constructor and give three letters A.
    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    String(It first, It last) : base(first, last) {}
    String(std::initializer_list<char32_t> list) : base(list) {}
    String(const String&) = default;
    // A moved-from standard string is only guaranteed to be valid, with unspecified contents;
    // clear() makes it empty.
    String(String&& other) noexcept : base(std::move(other)) { other.clear(); }
    String& operator=(const String&) = default;
    String& operator=(String&& other) noexcept {
        base::operator=(std::move(other));
        other.clear();
        return *this;
    }
    String& operator=(StringView view) {
        base::assign(view.data(), view.size());
        return *this;
    }
    // A literal converts equally well to String and to StringView, so assigning one would be
    // ambiguous without this overload. The text must be zero-terminated.
    String& operator=(const char32_t* text) {
        base::assign(text);
        return *this;
    }

    // The view borrows the buffer, so it is valid until the string is changed or destroyed.
    operator StringView() const noexcept { return StringView(data(), size()); }

    // --- Framework members ---
    bool includes(char32_t ch) const noexcept;
    bool startsWith(StringView prefix) const noexcept;
    bool endsWith(char32_t ch) const noexcept;
    String& padLeft(size_t length, char32_t fill) &;
    // A temporary gets its result by value, so a chain cannot end up holding a reference to a
    // destroyed string.
    String padLeft(size_t length, char32_t fill) &&;
    String& remove(char32_t ch);
    String& replace(char32_t oldChar, char32_t newChar) noexcept;
    String replaced(char32_t oldChar, char32_t newChar) const;
    // Non-overlapping, left to right. An empty `from` returns the text unchanged.
    String replaced(const String& from, const String& to) const;
    String& lowercase() noexcept;
    Array<String> split(char32_t separator) const;
    Array<String> splitLines() const;
    String xmlEscaped() const;

    // Conversions (unicode.cpp).
    std::string toUTF8() const;
    std::u16string toWstr() const; // UTF-16 (wchar_t is 32-bit here)
    std::string narrow() const;

    // --- Checked standard operations ---
    template <class... Args>
    String& append(Args&&... args) {
        base::append(std::forward<Args>(args)...);
        return *this;
    }
    String& append(StringView view) {
        base::append(view.data(), view.size());
        return *this;
    }
    String& append(size_type count, char32_t ch) {
        checkGrowth(count);
        base::append(count, ch);
        return *this;
    }
    String& operator+=(StringView view) { return append(view); }
    String& operator+=(const String& s) { return append(static_cast<const base&>(s)); }
    String& operator+=(const char32_t* text) { return append(text); }
    String& operator+=(char32_t ch) {
        push_back(ch);
        return *this;
    }

    // The explicit StringView selects the view overload; passing text unchanged would call this
    // function again without end.
    String& insert(size_type offset, const String& text) { return insert(offset, StringView(text)); }
    String& insert(size_type offset, const char32_t* text) { return insert(offset, StringView(text)); }
    String& insert(size_type offset, StringView text);
    String& insert(size_type offset, size_type count, char32_t ch);
    iterator insert(const_iterator pos, char32_t ch) { return base::insert(pos, ch); }
    iterator insert(const_iterator pos, size_type count, char32_t ch) { return base::insert(pos, count, ch); }

    // The iterator forms are repeated below because declaring any erase() hides those of the base.
    String& erase(size_type offset = 0, size_type count = npos);
    iterator erase(const_iterator pos) { return base::erase(pos); }
    iterator erase(const_iterator first, const_iterator last) { return base::erase(first, last); }

    // Redeclared because the base version would hand back a std::u32string without the framework
    // members.
    String substr(size_type offset = 0, size_type count = npos) const;

    void resize(size_type length, char32_t fill = 0) {
        base::resize(checkedLength(length), fill);
    }
    void reserve(size_type capacity) { base::reserve(checkedLength(capacity)); }

private:
    // Returns the length so that the check can sit inside a constructor's initializer, before the
    // base allocates.
    static size_type checkedLength(size_type length);
    void checkGrowth(size_type extra) const;
    void checkPosition(size_type offset) const;
};

bool operator==(const String& a, const String& b) noexcept;
bool operator==(const String& a, const char32_t* b) noexcept;
std::strong_ordering operator<=>(const String& a, const String& b) noexcept;

String operator+(const String& a, const String& b);
String operator+(String&& a, const String& b);
String operator+(const String& a, String&& b);
String operator+(String&& a, String&& b);
String operator+(const String& a, const char32_t* b);
String operator+(String&& a, const char32_t* b);
String operator+(const char32_t* a, const String& b);
String operator+(const char32_t* a, String&& b);
String operator+(const String& a, char32_t b);
String operator+(String&& a, char32_t b);
String operator+(char32_t a, const String& b);
String operator+(char32_t a, String&& b);
String operator+(const String& a, StringView b);
String operator+(String&& a, StringView b);

} // namespace hvn

template <>
struct std::hash<hvn::String> {
    // Hashes through a view, so no copy is made, and equal texts get equal hashes as unordered
    // containers need.
    size_t operator()(const hvn::String& s) const noexcept { return std::hash<std::u32string_view>{}(s); }
};
