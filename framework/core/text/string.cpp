/*
 * Implements a UTF-32 string on top of a standard string base. Offsets and growth are checked
 * before the base class is called, with std::out_of_range for a bad position and std::length_error
 * for too great a length. Editing methods change the string in place and return it for chaining,
 * while const ones such as replaced, split and xmlEscaped build new values. Concatenation copies
 * through joined when both operands must survive, and otherwise reuses the buffer of an expiring
 * one.
 */
#include "framework/core/text/string.hpp"

#include <algorithm>
#include <stdexcept>

namespace hvn {

String::size_type String::checkedLength(size_type length) {
    if (length > base().max_size()) {
        throw std::length_error("string too long");
    }
    return length;
}

void String::checkGrowth(size_type extra) const {
    // Subtracting from the maximum avoids size() + extra, which could wrap round and pass the
    // test.
    if (extra > max_size() - size()) {
        throw std::length_error("string too long");
    }
}

void String::checkPosition(size_type offset) const {
    // An offset equal to size() is valid and means the end, so inserting there appends.
    if (offset > size()) {
        throw std::out_of_range("invalid string position");
    }
}

bool String::includes(char32_t ch) const noexcept {
    return std::find(begin(), end(), ch) != end();
}

bool String::startsWith(StringView prefix) const noexcept {
    return size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), begin());
}

bool String::endsWith(char32_t ch) const noexcept {
    return !empty() && back() == ch;
}

String& String::padLeft(size_t length, char32_t fill) & {
    if (size() < length) {
        base::insert(size_type{0}, length - size(), fill);
    }
    return *this;
}

String String::padLeft(size_t length, char32_t fill) && {
    // Inside this overload *this is an lvalue, so the call picks the in-place version above rather
    // than itself.
    padLeft(length, fill);
    return std::move(*this);
}

String& String::remove(char32_t ch) {
    base::erase(std::remove(begin(), end(), ch), end());
    return *this;
}

String& String::replace(char32_t oldChar, char32_t newChar) noexcept {
    std::replace(begin(), end(), oldChar, newChar);
    return *this;
}

String String::replaced(char32_t oldChar, char32_t newChar) const {
    String result(*this);
    result.replace(oldChar, newChar);
    return result;
}

String String::replaced(const String& from, const String& to) const {
    // An empty pattern would match at every position without moving pos, and the loop would never
    // end.
    if (from.empty()) {
        return *this;
    }
    String result;
    // The result is then at least as long as this string, so the reservation is never wasted; with
    // a shorter replacement it might be.
    if (to.size() >= from.size()) {
        result.reserve(size());
    }
    size_type pos = 0;
    for (;;) {
        const size_type hit = find(from, pos);
        if (hit == npos) {
            break;
        }
        result.base::append(data() + pos, hit - pos);
        result.base::append(to);
        // Searching resumes after the match in the source, so replacement text is never searched
        // itself. Replacing "aa" by "b" in "aaa" gives "ba".
        pos = hit + from.size();
    }
    result.base::append(data() + pos, size() - pos);
    return result;
}

String& String::lowercase() noexcept {
    for (char32_t& ch : *this) {
        // Only ASCII letters change; all other characters, accented capitals included, stay as
        // they are.
        if (ch >= U'A' && ch <= U'Z') {
            ch += U'a' - U'A';
        }
    }
    return *this;
}

Array<String> String::split(char32_t separator) const {
    Array<String> pieces;
    if (empty()) {
        return pieces;
    }
    // One piece is open from the start and each separator opens another, so empty pieces are kept:
    // "a,,b" gives "a", "", "b", and "a," ends with an empty piece. Only an empty string gives no
    // pieces.
    pieces.emplace_back();
    for (char32_t ch : *this) {
        if (ch == separator) {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(ch);
        }
    }
    return pieces;
}

Array<String> String::splitLines() const {
    String text(*this);
    // Removing every '\r' first lets "\r\n" and "\n" endings split alike.
    text.remove(U'\r');
    return text.split(U'\n');
}

String String::xmlEscaped() const {
    String result;
    result.reserve(size());
    // Each source character is visited once, so the '&' of an entity just written is not escaped
    // again.
    for (char32_t ch : *this) {
        switch (ch) {
        case U'"': result.base::append(U"&quot;"); break;
        case U'&': result.base::append(U"&amp;"); break;
        case U'\'': result.base::append(U"&apos;"); break;
        case U'<': result.base::append(U"&lt;"); break;
        case U'>': result.base::append(U"&gt;"); break;
        default: result.push_back(ch); break;
        }
    }
    return result;
}

String& String::insert(size_type offset, StringView text) {
    checkPosition(offset);
    checkGrowth(text.size());
    base::insert(offset, text.data(), text.size());
    return *this;
}

String& String::insert(size_type offset, size_type count, char32_t ch) {
    checkPosition(offset);
    checkGrowth(count);
    base::insert(offset, count, ch);
    return *this;
}

String& String::erase(size_type offset, size_type count) {
    checkPosition(offset);
    base::erase(offset, count);
    return *this;
}

String String::substr(size_type offset, size_type count) const {
    checkPosition(offset);
    // The position check keeps size() - offset from wrapping, and min cuts an oversized count such
    // as npos to what remains.
    return String(data() + offset, std::min(count, size() - offset));
}

bool operator==(const String& a, const String& b) noexcept {
    return std::u32string_view(a) == std::u32string_view(b);
}

bool operator==(const String& a, const char32_t* b) noexcept {
    // The view measures b up to its terminating zero, so b must not be null.
    return std::u32string_view(a) == std::u32string_view(b);
}

std::strong_ordering operator<=>(const String& a, const String& b) noexcept {
    // Orders by code point value with no locale rules, so "Z" comes before "a".
    return std::u32string_view(a) <=> std::u32string_view(b);
}

namespace {
String joined(StringView a, StringView b) {
    String result;
    result.reserve(a.size() + b.size());
    result.append(a);
    result.append(b);
    return result;
}
} // namespace

String operator+(const String& a, const String& b) { return joined(a, b); }
String operator+(String&& a, const String& b) { return std::move(a.append(StringView(b))); }
// Puts a in front of b's text within b's own buffer, which may save an allocation.
String operator+(const String& a, String&& b) { return std::move(b.insert(0, StringView(a))); }
String operator+(String&& a, String&& b) { return std::move(a.append(StringView(b))); }
String operator+(const String& a, const char32_t* b) { return joined(a, b); }
String operator+(String&& a, const char32_t* b) { return std::move(a.append(StringView(b))); }
String operator+(const char32_t* a, const String& b) { return joined(a, b); }
String operator+(const char32_t* a, String&& b) { return std::move(b.insert(0, StringView(a))); }
// The view points at the parameter b, which outlives the copy made by joined.
String operator+(const String& a, char32_t b) { return joined(a, StringView(&b, 1)); }
String operator+(String&& a, char32_t b) { return std::move(a += b); }
String operator+(char32_t a, const String& b) { return joined(StringView(&a, 1), b); }
String operator+(char32_t a, String&& b) { return std::move(b.insert(0, 1, a)); }
String operator+(const String& a, StringView b) { return joined(a, b); }
String operator+(String&& a, StringView b) { return std::move(a.append(b)); }

} // namespace hvn
