// Preloaded into the player: its first request through operator new of exactly
// HVN_FAILING_NEW_BYTES bytes throws std::bad_alloc, as an allocation past RLIMIT_AS would. The
// test picks the point by the size: a stage's draw lists, sized by the project's pools, which no
// holder charges and none can refuse.
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::size_t FailingSize() {
    static const std::size_t size = [] {
        const char* text = std::getenv("HVN_FAILING_NEW_BYTES");
        return text != nullptr ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : 0;
    }();
    return size;
}

std::atomic<bool> g_failed{false};

} // namespace

void* operator new(std::size_t size) {
    if (size != 0 && size == FailingSize() && !g_failed.exchange(true)) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size != 0 ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
