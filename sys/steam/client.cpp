/*
 * Opens the Steam library with dlopen, fills a table of its entry points by name, then starts the
 * client API through that table. Load must give a Client before Init can run, and Init leaves the
 * interface pointers and the process-wide g_runningSteamClient set only when it succeeds. The
 * destructor withdraws that global before it unloads the library.
 */
#include "sys/steam/client.hpp"

#include <dlfcn.h>

namespace hvn::sys::steam {
namespace {

// The interface versions the client checks at start, each NUL-terminated, the list ended by an
// empty one.
constexpr char kInterfaceVersions[] =
    "SteamUtils010\0SteamFriends017\0STEAMUSERSTATS_INTERFACE_VERSION012\0STEAMTIMELINE_INTERFACE_V001\0";

Client* g_runningSteamClient = nullptr;

template <class F>
bool Resolve(void* module, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(module, name));
    return out != nullptr;
}

} // namespace

std::unique_ptr<Client> Client::Load(const std::string& library) {
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        return nullptr;
    }
    std::unique_ptr<Client> client(new Client(module));
    bool all = true;
// Resolve stands before the &&, so it runs for each name even after one has failed.
#define HVN_STEAM_RESOLVE(name, ...) all = Resolve(module, #name, client->m_api.name) && all;
    HVN_STEAM_ENTRY_POINTS(HVN_STEAM_RESOLVE)
#undef HVN_STEAM_RESOLVE
    if (!all) {
        // The client already owns the module, so returning here destroys it and closes the
        // library.
        return nullptr;
    }
    return client;
}

Client* Client::Running() { return g_runningSteamClient; }

Client::~Client() {
    if (g_runningSteamClient == this) {
        g_runningSteamClient = nullptr;
    }
    if (m_module) {
        dlclose(m_module);
    }
}

bool Client::Init() {
    if (m_api.SteamInternal_SteamAPI_Init(kInterfaceVersions, nullptr) != 0) {
        return false;
    }
    const UserHandle user = m_api.SteamAPI_GetHSteamUser();
    m_utils = m_api.SteamInternal_FindOrCreateUserInterface(user, kUtilsVersion);
    m_friends = m_api.SteamInternal_FindOrCreateUserInterface(user, kFriendsVersion);
    m_userStats = m_api.SteamInternal_FindOrCreateUserInterface(user, kUserStatsVersion);
    m_timeline = m_api.SteamInternal_FindOrCreateUserInterface(user, kTimelineVersion);
    // The timeline is left out of this test: without it Init still succeeds.
    if (!m_utils || !m_friends || !m_userStats) {
        m_api.SteamAPI_Shutdown();
        m_utils = m_friends = m_userStats = m_timeline = nullptr;
        return false;
    }
    g_runningSteamClient = this;
    return true;
}

} // namespace hvn::sys::steam
