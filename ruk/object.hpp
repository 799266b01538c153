#pragma once
// ruk::OBJECT: the root of every toolkit class. It carries the class's name and two free user
// values, and counts the live objects of the process.
#include <atomic>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace ruk {

class OBJECT {
public:
    OBJECT() noexcept { s_live.fetch_add(1, std::memory_order_relaxed); }
    virtual ~OBJECT() { s_live.fetch_sub(1, std::memory_order_relaxed); }
    OBJECT(const OBJECT&) = delete;
    OBJECT& operator=(const OBJECT&) = delete;

    // How many toolkit objects exist now.
    static hvn::int64 LiveCount() noexcept { return s_live.load(std::memory_order_relaxed); }

    // The class name: "OBJECT", overwritten by each derived constructor with its own.
    hvn::String Name = U"OBJECT";
    // Free user values, 0 at construction.
    hvn::int32 Tag = 0;
    hvn::int32 Id = 0;

private:
    static inline std::atomic<hvn::int64> s_live{0};
};

} // namespace ruk
