#include "ruk/wrap_lines.hpp"

#include <algorithm>
#include <utility>

namespace ruk {

namespace {

// The length of the longest start of word[from..] that fits, at least one character. Doubled
// first, then halved between the last length that fitted and the first that did not: no text
// asked about is more than twice the line's length, where a search over the whole rest of a long
// word would measure it all at every line.
std::size_t LongestStart(const hvn::String& word, std::size_t from, const std::function<bool(const hvn::String&)>& fits) {
    const std::size_t rest = word.size() - from;
    std::size_t low = 1;
    std::size_t high = 1;
    while (low < rest) {
        high = std::min(high * 2, rest);
        if (!fits(word.substr(from, high))) break;
        low = high;
    }
    if (low == rest) return rest;
    --high; // the first length that did not fit
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (fits(word.substr(from, mid))) low = mid;
        else high = mid - 1;
    }
    return low;
}

} // namespace

std::vector<hvn::String> WrapLines(const hvn::String& text, std::size_t most,
                                   const std::function<bool(const hvn::String&)>& fits) {
    if (fits(text)) return {text};
    std::vector<hvn::String> lines;
    hvn::String line;
    std::size_t at = 0;
    while (at <= text.size() && lines.size() <= most) {
        const std::size_t space = std::min(text.find(U' ', at), text.size());
        hvn::String word = text.substr(at, space - at);
        at = space + 1;
        if (word.empty()) continue;
        hvn::String joined = line.empty() ? word : line + U" " + word;
        if (fits(joined)) {
            line = std::move(joined);
            continue;
        }
        if (!line.empty()) lines.push_back(std::move(line));
        // The word's lines are cut off its front; the rest that fits (or its last character)
        // starts the next line.
        std::size_t from = 0;
        while (lines.size() <= most) {
            const std::size_t cut = LongestStart(word, from, fits);
            if (from + cut == word.size()) break;
            lines.push_back(word.substr(from, cut));
            from += cut;
        }
        line = word.substr(from);
    }
    if (!line.empty()) lines.push_back(std::move(line));
    if (lines.size() > most) {
        lines.resize(most);
        hvn::String& last = lines.back();
        while (!last.empty() && !fits(last + U"\u2026")) last.pop_back();
        last += U"\u2026";
    }
    return lines;
}

} // namespace ruk
