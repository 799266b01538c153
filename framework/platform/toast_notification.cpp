/*
 * Shows desktop notifications and keeps a record of what became of each one. The first show starts
 * the notification service, and until that has succeeded the queries, hide and clear do nothing or
 * answer with an empty result. Each notification has two numbers: the id the service returns,
 * which callers use, and a handler id chosen beforehand, under which outcomes are reported.
 * Outcomes arrive through a callback into onStateUpdate, so both maps are shared under m_mutex.
 */
#include "framework/platform/toast_notification.hpp"

#include "framework/core/api/logger.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/path_failure.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/toast/notifier.hpp"

namespace hvn {

namespace {

ToastState StateOf(sys::toast::Outcome outcome) {
    switch (outcome) {
    case sys::toast::Outcome::Activated: return ToastState::Activated;
    case sys::toast::Outcome::UserCanceled: return ToastState::UserCanceled;
    case sys::toast::Outcome::ApplicationHidden: return ToastState::ApplicationHidden;
    case sys::toast::Outcome::TimedOut: return ToastState::TimedOut;
    }
    // Reached only by a value outside the enumerators; it counts as timed out.
    return ToastState::TimedOut;
}

} // namespace

CToastNotification::CToastNotification() {
    m_ids.max_load_factor(0.9f);
    m_states.max_load_factor(0.9f);
}

CToastNotification::~CToastNotification() {
    // Stops the service's thread: no handler reaches this object afterwards.
    if (ready()) sys::toast::Shutdown();
}

// Only asks whether the service is there and builds the names; connecting to it waits for the
// first show.
void CToastNotification::init() {
    detail::LogInitStarted(U"CToastNotification");
    m_available = sys::toast::IsAvailable();
    Logger.write(LogKind::Info, m_available ? U"ℹ️ ToastNotification is available" : U"ℹ️ ToastNotification is not available");
    m_applicationName = FileSystem::BaseName(FileSystem::ModulePath());
    // A base name of "Game" gives "Halvern.Game.app"; an empty one gives "Halvern.app" without a
    // doubled dot.
    m_aumid = U"Halvern.";
    if (!m_applicationName.empty()) m_aumid += m_applicationName + U".";
    m_aumid += U"app";
    detail::LogInitialized(U"CToastNotification");
}

int64 CToastNotification::show(const ToastContent& content) {
    // The result of the one attempt is kept, failure included, so later calls after a failed start
    // return -1 at once.
    if (!m_initialized) {
        m_initialized.emplace(m_available && sys::toast::Initialize(Unicode::ToUTF8(m_applicationName)));
    }
    if (!*m_initialized) return -1;

    sys::toast::Content toast;
    toast.title = Unicode::ToUTF8(content.title);
    toast.message = Unicode::ToUTF8(content.message);
    // Stays clear when no image path was given, so the warning below appears only when looking for
    // the file failed.
    std::error_code looked;
    if (!content.imagePath.empty() && FileSystem::Exists(content.imagePath, looked)) {
        toast.imagePath = Unicode::ToUTF8(FileSystem::FullPath(content.imagePath));
    } else if (looked) {
        Logger.write(LogKind::Warning, U"⚠️ Toast notification shown without its image: " +
                                           FileSystem::DescribeFailure(content.imagePath, looked));
    }
    for (const String& label : content.actions) toast.actions.push_back(Unicode::ToUTF8(label));

    // The record exists before the notification does, so that no early report is lost.
    const uint64 handlerId = m_nextHandlerId;
    {
        std::lock_guard lock(m_mutex);
        m_states[handlerId] = Record{};
    }
    // Called without m_mutex, because the handler locks it in onStateUpdate and would otherwise
    // block on an outcome reported during the call.
    const int64 id = sys::toast::Show(toast, [this, handlerId](sys::toast::Outcome outcome, std::optional<size_t> action) {
        onStateUpdate(handlerId, StateOf(outcome), action ? Optional<size_t>(*action) : Optional<size_t>());
    });
    std::lock_guard lock(m_mutex);
    if (id < 0) {
        // With the record gone, a late outcome for this handler id finds nothing and is dropped.
        m_states.erase(handlerId);
        return -1;
    }
    // Only the id is filled in: an outcome reported since Show began is already in the record and
    // must not be overwritten.
    m_states[handlerId].id = id;
    m_ids[id] = handlerId;
    ++m_nextHandlerId;
    return id;
}

void CToastNotification::onStateUpdate(uint64 handlerId, ToastState state, Optional<size_t> action) {
    std::lock_guard lock(m_mutex);
    const auto it = m_states.find(handlerId);
    if (it == m_states.end()) return;
    it->second.state = state;
    // The action is stored only for an activation that names one, so getAction stays empty for a
    // click that chose no button.
    if (state == ToastState::Activated && action) it->second.action = action;
}

// Goes from the service's id to the handler id to the record. The pointer refers into m_states, so
// callers must finish with it before they unlock.
const CToastNotification::Record* CToastNotification::find(int64 id) const {
    const auto handler = m_ids.find(id);
    if (handler == m_ids.end()) return nullptr;
    const auto record = m_states.find(handler->second);
    return record == m_states.end() ? nullptr : &record->second;
}

ToastState CToastNotification::getState(int64 id) const {
    if (!ready()) return ToastState::None;
    std::lock_guard lock(m_mutex);
    const Record* record = find(id);
    return record ? record->state : ToastState::None;
}

Optional<size_t> CToastNotification::getAction(int64 id) const {
    if (!ready()) return none;
    std::lock_guard lock(m_mutex);
    const Record* record = find(id);
    return record ? record->action : Optional<size_t>();
}

void CToastNotification::hide(int64 id) {
    if (!ready()) return;
    {
        std::lock_guard lock(m_mutex);
        const Record* record = find(id);
        // A notification that already has an outcome is left alone; the lock ends before the
        // service is called.
        if (!record || record->state != ToastState::Shown) return;
    }
    sys::toast::Hide(id);
}

void CToastNotification::clear() {
    if (ready()) sys::toast::Clear();
}

} // namespace hvn
