#pragma once
// hvn::AssetHandle<Tag>: the shared holder of one asset ID inside a resource handle. The last
// holder to go releases the ID in its subsystem, while the engine still runs.
//
// Tag supplies:
//   static constexpr const char32_t* NotInitializedMessage; // shown when made before the engine
//   static void Release(AssetID id);  // called only while HalvernEngine::instance exists
#include <cstdlib>

#include "framework/core/api/message_box.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/engine/engine.hpp"

namespace hvn {

using AssetID = uint32;

template <class Tag>
class AssetHandle {
public:
    // A handle made before the engine exists is a program error: box, then exit code -1.
    explicit AssetHandle(AssetID id = 0) : m_id(id) {
        if (!HalvernEngine::instance) {
            ShowApplicationErrorBox(Tag::NotInitializedMessage);
            std::exit(-1);
        }
    }

    ~AssetHandle() {
        if (HalvernEngine::instance) Tag::Release(m_id);
    }

    AssetHandle(const AssetHandle&) = delete;
    AssetHandle& operator=(const AssetHandle&) = delete;

    AssetID id() const noexcept { return m_id; }

private:
    AssetID m_id;
};

} // namespace hvn
