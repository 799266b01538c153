#pragma once
// The runtime's one way to load an asset's media: acquire, poll until ready, finish.
#include <thread>

#include "QD/qd_mng.hpp"

// The second half of a load, once the asset is acquired: poll until ready, finish. The loader
// answers every request, failed ones included, so the poll ends.
inline void ZT_FinishLoad(QD_MNG& asset) {
    while (!asset.IsReady()) {
        std::this_thread::yield();
    }
    asset.Finish();
}

inline void ZT_LoadAsset(QD_MNG& asset) {
    asset.Acquire();
    ZT_FinishLoad(asset);
}
