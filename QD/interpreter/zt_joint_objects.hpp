#pragma once
// ZT_JOINT_OBJECTS: the live objects that an object's joints name by serial, for a command that
// reaches every joint of a chain at each cell (CTRL "Send sig." to the joints). A search of the
// live list per joint and cell costs thousands of searches a cell; the objects found are kept
// instead while the live list has lost nothing (ZT_OBJECT_LIST::Removals). Then an object found
// is still the first listed with its serial, since objects are only added at the list's end, and
// a serial not found can only be found among the objects made since, whose serials are the ones
// handed out since. Each joint's serial is given at each use, so a chain that changed is seen.
// Application thread only.
#include <cstdint>
#include <vector>

class ZT_GAME;
struct ZT_OBJECT;

class ZT_JOINT_OBJECTS {
public:
    // The live object with the serial of joint `joint` of `owner`; null when there is none.
    ZT_OBJECT* Find(ZT_GAME& game, const ZT_OBJECT& owner, std::int32_t joint, std::int32_t serial);
    // Forgets every object found and frees the room.
    void Clear() noexcept;

private:
    struct ENTRY {
        std::int32_t serial = 0;
        std::uint32_t nextSerial = 0; // the game's next serial when it was looked up
        ZT_OBJECT* object = nullptr;
    };
    std::vector<ENTRY> m_entries; // by joint; serial 0 not looked up yet
    std::uint64_t m_removals = 0;
    std::uint32_t m_owner = 0;      // the owner's serial: a slot's next object starts afresh
    std::uint32_t m_nextSerial = 0; // the game's next serial at the last use
};
