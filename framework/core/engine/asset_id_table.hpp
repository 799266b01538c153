#pragma once
// AssetIDTable: a subsystem's records of the resources it hands out, keyed by 32-bit asset ID.
//
// IDs are issued 1, 2, 3 ... in order; a released ID is not issued again before the counter has
// wrapped once. ID 0 is the owner's null object, stored by setNullData during the owner's init.
// `MaxID` (0xFFFFFFFF) is never issued; tests lower it to reach the wrap and exhaustion paths.
//
// add, operator[], erase, clear, forEach and the destructor hold the table's mutex, so handles may be
// created, looked up and released from any thread, also while the owner walks the table.
#include <memory>
#include <mutex>
#include <tsl/hopscotch_map.h>

#include "framework/core/api/logger.hpp"
#include "framework/core/api/profiler.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

template <class Data, uint32 MaxID = 0xFFFFFFFFu>
class AssetIDTable {
public:
    static_assert(MaxID >= 2, "a table needs room for the null object and one ID");

    // name: used in every log line ("Texture", "Font", "Audio", ...).
    explicit AssetIDTable(const String& name) : m_name(name) {
        m_map.max_load_factor(0.9f);
    }

    ~AssetIDTable() { clear(); }

    AssetIDTable(const AssetIDTable&) = delete;
    AssetIDTable& operator=(const AssetIDTable&) = delete;

    // Stores the null object under ID 0. Called once by the owner's init, before other threads
    // use the table.
    void setNullData(std::unique_ptr<Data>&& data) {
        m_map[0] = std::move(data);
        if (Logger.writes(LogKind::Debug)) Logger.write(LogKind::Debug, FormatPlaceholders(U"💠 Created {0}[0(null)]", m_name));
    }

    // Takes ownership of data and returns its new ID. Returns 0 when every ID is in use; data
    // then stays with the caller. info is appended to the log line.
    uint32 add(std::unique_ptr<Data>&& data, const String& info) {
        std::lock_guard lock(m_mutex);
        ++m_counter;
        if (m_counter == MaxID) {
            m_exhausted = true;
            m_counter = 0;
        } else if (!m_exhausted) {
            return insert(m_counter, std::move(data), info);
        }

        if (m_map.size() >= MaxID - 1) {
            logNoMoreIDs();
            return 0;
        }
        // After the wrap: the next free ID from the counter on, going round past MaxID so that a
        // free ID below the counter is still found. ID 0 belongs to the null object.
        const uint32 start = m_counter;
        do {
            if (m_counter != 0 && !m_map.contains(m_counter)) {
                return insert(m_counter, std::move(data), info);
            }
            m_counter = (m_counter + 1 >= MaxID) ? 0 : m_counter + 1;
        } while (m_counter != start);
        logNoMoreIDs();
        return 0;
    }

    // The record of id; null for an ID that is not in the table.
    Data* operator[](uint32 id) {
        std::lock_guard lock(m_mutex);
        const auto it = m_map.find(id);
        return it == m_map.end() ? nullptr : it->second.get();
    }

    // Releases the record of id. ID 0 (the null object) and IDs not in the table are ignored.
    void erase(uint32 id) {
        if (id == 0) return;
        std::lock_guard lock(m_mutex);
        const auto it = m_map.find(id);
        if (it == m_map.end()) return;
        if (Logger.writes(LogKind::Debug)) Logger.write(LogKind::Debug, FormatPlaceholders(U"♻️ Released {0}[{1}]", m_name, id));
        m_map.erase(it);
        Profiler::CountAssetRelease();
    }

    // Releases every record, the null object too, logging each in the map's order; then the
    // records are destroyed. Erase does the profiler's counting; this does not.
    void clear() {
        std::lock_guard lock(m_mutex);
        if (Logger.writes(LogKind::Debug)) {
            for (const auto& entry : m_map) {
                if (entry.first == 0) {
                    Logger.write(LogKind::Debug, FormatPlaceholders(U"♻️ Released {0}[0(null)]", m_name));
                } else {
                    Logger.write(LogKind::Debug, FormatPlaceholders(U"♻️ Released {0}[{1}]", m_name, entry.first));
                }
            }
        }
        m_map.clear();
    }

    // Calls fn(id, Data&) for every entry, in the map's order, holding the table's mutex: fn must
    // not call add, erase or operator[] of the same table.
    template <class Fn>
    void forEach(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        for (auto& entry : m_map) {
            fn(entry.first, *entry.second);
        }
    }

    size_t size() const {
        std::lock_guard lock(m_mutex);
        return m_map.size();
    }

    const String& name() const noexcept { return m_name; }

private:
    uint32 insert(uint32 id, std::unique_ptr<Data>&& data, const String& info) {
        m_map.emplace(id, std::move(data));
        if (Logger.writes(LogKind::Debug)) {
            Logger.write(LogKind::Debug, FormatPlaceholders(U"💠 Created {0}[{1}] {2}", m_name, id, info));
        }
        return id;
    }

    void logNoMoreIDs() const {
        Logger.write(LogKind::Fail, FormatPlaceholders(U"❌ No more {0}s can be created", m_name));
    }

    tsl::hopscotch_map<uint32, std::unique_ptr<Data>> m_map;
    String m_name;
    uint32 m_counter = 0;
    bool m_exhausted = false;
    mutable std::mutex m_mutex;
};

} // namespace hvn
