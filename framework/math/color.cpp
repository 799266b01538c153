/*
 * Gamma correction, hex text and tuple formatting for the byte and floating-point colours. Both
 * gamma versions raise each colour channel to 1 / g and pass alpha through.
 */
#include "framework/core/values/color.hpp"

#include <cmath>

#include "framework/core/text/formatter.hpp"
#include "framework/math/tuple_text.hpp"

namespace hvn {

Color Color::gamma(double g) const noexcept {
    // Returning black here also keeps 1 / g from dividing by zero.
    if (g <= 0) return Color(0, 0, 0, a);
    const double exponent = 1.0 / g;
    // pow needs the channel in 0 to 1: 64 at g = 2 becomes sqrt(64 / 255) * 255, about 127.7.
    const auto channel = [exponent](uint8 c) { return detail::LowByte(std::pow(c / 255.0, exponent) * 255); };
    return Color(channel(r), channel(this->g), channel(b), a);
}

String Color::toHex() const {
    String text;
    for (const uint8 channel : {r, g, b}) {
        // Padding keeps two digits per channel, so 5 gives "05"; alpha is left out.
        text += ToHex(channel, LetterCase::Upper).padLeft(2, U'0');
    }
    return text;
}

ColorF ColorF::gamma(double g) const noexcept {
    if (g <= 0) return ColorF(0, 0, 0, a);
    const double exponent = 1.0 / g;
    return ColorF(std::pow(r, exponent), std::pow(this->g, exponent), std::pow(b, exponent), a);
}

void Formatter(FormatData& data, const Color& value) {
    detail::AppendIntTuple(data, {value.r, value.g, value.b, value.a});
}

void Formatter(FormatData& data, const ColorF& value) {
    detail::AppendDoubleTuple(data, {value.r, value.g, value.b, value.a});
}

} // namespace hvn
