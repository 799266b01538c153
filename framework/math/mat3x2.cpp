/*
 * Appends a 3x2 matrix as text, one Float2 per row inside outer parentheses, with a comma and no
 * space between rows.
 */
#include "framework/core/values/mat3x2.hpp"

#include "framework/core/text/format_data.hpp"

namespace hvn {

void Formatter(FormatData& data, const Mat3x2& value) {
    data.text.push_back(U'(');
    Formatter(data, Float2(value._11, value._12));
    data.text.push_back(U',');
    Formatter(data, Float2(value._21, value._22));
    data.text.push_back(U',');
    Formatter(data, Float2(value._31, value._32));
    data.text.push_back(U')');
}

} // namespace hvn
