#pragma once
// Declarations written once for a family of script types: "$T" stands for the type's script
// name, "$S" for its scalar and "$P" for its point type (the engine copies the text, so the
// result may be temporary).
#include <string>
#include <string_view>

namespace hvn::detail {

class DeclarationPattern {
public:
    DeclarationPattern(std::string_view type, std::string_view scalar, std::string_view point = "Vec2")
        : m_type(type), m_scalar(scalar), m_point(point) {}

    const char* operator()(std::string_view pattern) {
        m_text.clear();
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
            if (pattern[i] == '$' && (next == 'T' || next == 'S' || next == 'P')) {
                m_text += next == 'T' ? m_type : next == 'S' ? m_scalar : m_point;
                ++i;
            } else {
                m_text += pattern[i];
            }
        }
        return m_text.c_str();
    }

private:
    std::string m_type;
    std::string m_scalar;
    std::string m_point;
    std::string m_text;
};

} // namespace hvn::detail
