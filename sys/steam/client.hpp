#pragma once
// The Steam client library, loaded at run time: its entry points resolved by name and the
// interfaces the player uses. A library that is missing, or lacks one of the entry points, does
// not load, as a missing library would not.
#include <memory>
#include <string>

#include "sys/steam/steam_abi.hpp"

namespace hvn::sys::steam {

struct EntryPoints {
#define HVN_STEAM_POINTER(name, ret, ...) ret (*name)(__VA_ARGS__) = nullptr;
    HVN_STEAM_ENTRY_POINTS(HVN_STEAM_POINTER)
#undef HVN_STEAM_POINTER
};

class Client {
public:
    // Loads the library (a bare name is searched as the system searches; a path is taken as is).
    // Null when it does not load.
    static std::unique_ptr<Client> Load(const std::string& library);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Starts the client API and looks up the interfaces; false when the client refuses.
    bool Init();

    // The client whose Init succeeded, while it lives; else null. The client API is one per
    // process, so code far from the wrapper (the toolkit's avatar images) reaches it here.
    static Client* Running();

    const EntryPoints& api() const { return m_api; }
    // Null until Init succeeded; the timeline may stay null on a client without it.
    void* utils() const { return m_utils; }
    void* friends() const { return m_friends; }
    void* userStats() const { return m_userStats; }
    void* timeline() const { return m_timeline; }

private:
    explicit Client(void* module) : m_module(module) {}

    void* m_module = nullptr;
    EntryPoints m_api;
    void* m_utils = nullptr;
    void* m_friends = nullptr;
    void* m_userStats = nullptr;
    void* m_timeline = nullptr;
};

} // namespace hvn::sys::steam
