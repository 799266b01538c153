#pragma once
// What the script commands' and the object update's searches visit beyond the cell or object at
// hand: label cells, bullets, ancestors, candidate targets, path segments, managers. Each search
// is bounded per cell or per object; the count only grows, and a test or the fuzzer reads how
// much a stretch of play added to it.
#include <cstdint>

struct ZT_SEARCH_WORK {
    std::int64_t visits = 0;
    bool marchWarned = false; // a smooth path follower reached its evaluations for a step (said once a game)
};
