#pragma once
#include <mutex>
#include <unordered_map>

#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/toast_notification.hpp"

namespace hvn {

// Notifications through the desktop's notification service, with what became of each one.
class CToastNotification final : public IHalvernToastNotification {
public:
    CToastNotification();
    ~CToastNotification() override;

    void init() override;
    bool isAvailable() const override { return m_available; }
    int64 show(const ToastContent& content) override;
    ToastState getState(int64 id) const override;
    Optional<size_t> getAction(int64 id) const override;
    void hide(int64 id) override;
    void clear() override;
    void onStateUpdate(uint64 handlerId, ToastState state, Optional<size_t> action) override;

    // "Halvern." + the program's base name + ".app".
    const String& applicationUserModelId() const noexcept { return m_aumid; }

private:
    struct Record {
        int64 id = -1;
        ToastState state = ToastState::Shown;
        Optional<size_t> action;
    };

    // The record of a shown notification; null when unknown. Under the mutex.
    const Record* find(int64 id) const;
    bool ready() const { return m_initialized.has_value() && *m_initialized; }

    detail::SubsystemLog m_log{U"CToastNotification"};
    bool m_available = false;
    Optional<bool> m_initialized;
    String m_applicationName;
    String m_aumid;
    std::unordered_map<int64, uint64> m_ids;
    std::unordered_map<uint64, Record> m_states;
    uint64 m_nextHandlerId = 0;
    mutable std::mutex m_mutex;
};

} // namespace hvn
