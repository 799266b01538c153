// Code page conversions through iconv.
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {

namespace {

constexpr const char* UTF32Name = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
// What WideCharToMultiByte writes for a character the code page lacks.
constexpr char DefaultChar = '?';

// iconv_open may load the code page's gconv module and iconv_close unload it, which is not safe
// beside either on another thread, and a converter serves one thread at a time. So converters are
// opened under a lock and kept for the process: a conversion borrows a free one for its pair of
// code pages, opening another only when every one is in use, and gives it back.
class ConverterPool {
public:
    // Never destroyed: a thread may still convert while the process ends.
    static ConverterPool& Instance() {
        static ConverterPool* const pool = new ConverterPool;
        return *pool;
    }

    // A converter in its initial shift state; iconv_t(-1) for an unknown code page.
    iconv_t take(const char* to, const char* from) {
        std::lock_guard lock(m_mutex);
        Pair& pair = find(to, from);
        if (pair.free.empty()) return iconv_open(to, from);
        const iconv_t cd = pair.free.back();
        pair.free.pop_back();
        return cd;
    }

    void give(const char* to, const char* from, iconv_t cd) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial shift state
        std::lock_guard lock(m_mutex);
        find(to, from).free.push_back(cd);
    }

private:
    struct Pair {
        std::string to;
        std::string from;
        std::vector<iconv_t> free;
    };

    // A handful of pairs: the ANSI and project code pages, each way. Caller holds m_mutex.
    Pair& find(const char* to, const char* from) {
        for (Pair& pair : m_pairs) {
            if (pair.to == to && pair.from == from) return pair;
        }
        return m_pairs.emplace_back(Pair{to, from, {}});
    }

    std::mutex m_mutex;
    std::deque<Pair> m_pairs;
};

// A converter borrowed from the pool for one conversion.
class Converter {
public:
    Converter(const char* to, const char* from, const char* function, const char* codePage)
        : m_to(to), m_from(from), m_cd(ConverterPool::Instance().take(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            throw Error(String(U"Unicode::") + Unicode::WidenAscii(function) + U"(): unknown code page " +
                        Unicode::WidenAscii(codePage));
        }
    }
    ~Converter() { ConverterPool::Instance().give(m_to, m_from, m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of [in, in + inLeft) as fits; returns 0, or errno when iconv stopped early.
    int run(const char*& in, size_t& inLeft, char*& out, size_t& outLeft) noexcept {
        char* src = const_cast<char*>(in);
        const size_t r = iconv(m_cd, in ? &src : nullptr, in ? &inLeft : nullptr, &out, &outLeft);
        in = src;
        return r == static_cast<size_t>(-1) ? errno : 0;
    }

private:
    const char* m_to;
    const char* m_from;
    iconv_t m_cd;
};

// Output room that grows on demand; `Out` is String or std::string.
template <class Out>
class Output {
public:
    using Unit = typename Out::value_type;

    explicit Output(size_t units) { m_out.resize(units < 8 ? 8 : units); }

    char* cursor() noexcept { return reinterpret_cast<char*>(m_out.data()) + m_used; }
    size_t room() const noexcept { return m_out.size() * sizeof(Unit) - m_used; }
    void advanceTo(const char* cursorAfter) noexcept { m_used = cursorAfter - reinterpret_cast<const char*>(m_out.data()); }
    void grow() { m_out.resize(m_out.size() * 2); }
    void put(Unit unit) {
        if (room() < sizeof(Unit)) grow();
        m_out[m_used / sizeof(Unit)] = unit;
        m_used += sizeof(Unit);
    }
    void put(const Out& units) {
        for (Unit unit : units) put(unit);
    }
    Out take() {
        m_out.resize(m_used / sizeof(Unit));
        return std::move(m_out);
    }

private:
    Out m_out;
    size_t m_used = 0; // bytes
};

// Runs the whole input through iconv. A position it cannot convert is handed to `reject`, which
// writes a replacement and returns how many input bytes to skip.
template <class Out, class Reject>
Out convert(Converter& converter, const char* in, size_t inLeft, size_t estimate, Reject&& reject) {
    Output<Out> output(estimate);
    bool flushed = false;
    while (!flushed) {
        char* out = output.cursor();
        size_t outLeft = output.room();
        // A null input resets the shift state, writing what a stateful code page needs to end.
        const bool flushing = inLeft == 0;
        const char* src = flushing ? nullptr : in;
        const int error = converter.run(src, inLeft, out, outLeft);
        output.advanceTo(out);
        if (!flushing) in = src;
        if (error == E2BIG) {
            output.grow();
        } else if (error != 0 && !flushing) {
            const size_t skip = std::min(reject(output, in, inLeft), inLeft);
            in += skip;
            inLeft -= skip;
        } else {
            flushed = flushing;
        }
    }
    return output.take();
}

char32_t loadUTF32(const char* p) noexcept {
    char32_t c;
    std::memcpy(&c, p, sizeof c);
    return c;
}

bool isScalar(char32_t c) noexcept {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// U+FFFD in the code page, or its default character when it has none.
std::string replacementIn(const char* codePage) {
    Converter converter(codePage, UTF32Name, "ToCodePage", codePage);
    const char32_t c = Unicode::ReplacementCharacter;
    const char* in = reinterpret_cast<const char*>(&c);
    size_t inLeft = sizeof c;
    char bytes[16];
    char* out = bytes;
    size_t outLeft = sizeof bytes;
    if (converter.run(in, inLeft, out, outLeft) != 0) return std::string(1, DefaultChar);
    return std::string(bytes, out);
}

} // namespace

namespace Unicode {

String FromCodePage(std::string_view bytes, const char* codePage) {
    Converter converter(UTF32Name, codePage, "FromCodePage", codePage);
    if (bytes.empty()) return {};
    return convert<String>(converter, bytes.data(), bytes.size(), bytes.size(),
                           [](Output<String>& out, const char*, size_t) {
                               out.put(Unicode::ReplacementCharacter);
                               return size_t{1};
                           });
}

std::string ToCodePage(StringView text, const char* codePage) {
    Converter converter(codePage, UTF32Name, "ToCodePage", codePage);
    if (text.empty()) return {};
    const char* in = reinterpret_cast<const char*>(text.data());
    // iconv rejects surrogates and values above U+10FFFF; they stand for U+FFFD, which the code
    // page may hold (UTF-8) or replace by its default character like any character it lacks.
    std::string replacement;
    return convert<std::string>(converter, in, text.size() * sizeof(char32_t), text.size() + text.size() / 2,
                                [&](Output<std::string>& out, const char* at, size_t left) {
                                    if (left >= sizeof(char32_t) && !isScalar(loadUTF32(at))) {
                                        if (replacement.empty()) replacement = replacementIn(codePage);
                                        out.put(replacement);
                                    } else {
                                        out.put(DefaultChar);
                                    }
                                    return sizeof(char32_t);
                                });
}

String Widen(std::string_view ansi) {
    return FromCodePage(ansi, AnsiCodePage);
}

std::string Narrow(StringView text) {
    return ToCodePage(text, AnsiCodePage);
}

} // namespace Unicode

} // namespace hvn
