#pragma once
// The one rule by which assets that name a single media file report it to CollectFiles.
#include <string>

#include "QD/qd_mng.hpp"

// Appends a copy of the name unless it is empty.
inline void QD_AddFileName(QD_FILE_LIST& files, const std::string& name) {
    if (!name.empty()) {
        files.push_back(name);
    }
}
