// Notifications shown through the notifier to a fake service on a private session bus.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "framework/core/text/unicode.hpp"
#include "framework/platform/toast_notification.hpp"
#include "sys/toast/notifier.hpp"
#include "tests/sys/toast/fake_notification_server.hpp"

namespace hvn {
namespace toast_test {

// Polls (at most 10 s) until the state is reached; the last state seen.
ToastState WaitForState(const CToastNotification& toasts, int64 id, ToastState wanted) {
    ToastState state = toasts.getState(id);
    // 2000 rounds of 5 ms make the 10 s. Running out is not reported here: the caller compares the
    // returned state, so a failure prints the state it was stuck in.
    for (int i = 0; i < 2000 && state != wanted; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state = toasts.getState(id);
    }
    return state;
}

// Sets an environment variable for the scope, or removes it for a null value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // Copied before setenv, which may invalidate the pointer getenv returned. A variable that
        // was unset leaves m_old empty, and the destructor then removes it again; one set to an
        // empty string is restored as empty.
        if (const char* old = std::getenv(name)) m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(ToastWithoutBus, NothingIsShownAndNothingFails) {
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    // D-Bus clients may fall back to the bus socket in this directory, so a real session bus could
    // be found if it stayed set.
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_FALSE(sys::toast::IsAvailable());
    CToastNotification toasts;
    toasts.init();
    EXPECT_FALSE(toasts.isAvailable());
    EXPECT_EQ(toasts.show(ToastContent{U"title", U"message", {}, {}}), -1);
    EXPECT_EQ(toasts.show(ToastContent{U"title", U"message", {}, {}}), -1);
    EXPECT_FALSE(sys::toast::IsInitialized());
    EXPECT_EQ(toasts.getState(0), ToastState::None);
    EXPECT_FALSE(toasts.getAction(0).has_value());
    // Nothing to compare for these two: the test passes if they return normally with no bus and an
    // ID that was never given out.
    toasts.hide(0);
    toasts.clear();
}

class Toast : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may rely on a
        // running service and an initialised notifier.
        ASSERT_TRUE(m_server.running()) << "no session bus: run under dbus-run-session";
        m_toasts.init();
        ASSERT_TRUE(m_toasts.isAvailable());
    }

    // Shows a notification and waits until the service has it: our ID and the service's.
    std::pair<int64, uint32_t> show(const ToastContent& content) {
        const int64 id = m_toasts.show(content);
        EXPECT_GT(id, 0);
        // Waits for the running total, not for one more: the third call waits until the service
        // has three. Every notification of a test must therefore go through this helper, and
        // back() is the newest.
        const auto shown = m_server.waitForShown(++m_shownCount);
        EXPECT_EQ(shown.size(), m_shownCount);
        return {id, shown.empty() ? 0u : shown.back().id};
    }

    // Declared before the notifier, so it is built first and destroyed last: the service outlives
    // its client.
    test::FakeNotificationServer m_server;
    CToastNotification m_toasts;
    size_t m_shownCount = 0;
};

TEST_F(Toast, ShowsTheContentAndReportsAButtonClick) {
    const auto [id, serverId] = show(ToastContent{U"Stage clear", U"Score 12345", U"missing.png", {U"Retry", U"Quit"}});
    const auto all = m_server.waitForShown(1);
    ASSERT_FALSE(all.empty());
    const test::FakeNotificationServer::Shown& shown = all.back();
    EXPECT_EQ(shown.summary, "Stage clear");
    EXPECT_EQ(shown.body, "Score 12345");
    EXPECT_EQ(shown.icon, ""); // the image does not exist
    // Keys and labels alternate. A button's key is its index, and the extra "default" pair,
    // labelled with the title, stands for a click on the body.
    EXPECT_EQ(shown.actions, (std::vector<std::string>{"0", "Retry", "1", "Quit", "default", "Stage clear"}));
    EXPECT_EQ(m_toasts.getState(id), ToastState::Shown);
    EXPECT_EQ(m_toasts.getState(id + 1000), ToastState::None);

    // Key "1" is the second button, Quit, so the action read back below is 1.
    m_server.invokeAction(serverId, "1");
    EXPECT_EQ(WaitForState(m_toasts, id, ToastState::Activated), ToastState::Activated);
    ASSERT_TRUE(m_toasts.getAction(id).has_value());
    EXPECT_EQ(*m_toasts.getAction(id), 1u);
    // The service closes what was clicked: the click stays the outcome, and hide leaves it alone.
    m_server.close(serverId, test::FakeNotificationServer::Dismissed);
    m_toasts.hide(id);
    // Shown as a marker after hide: a close request sent by hide would have gone out before it, so
    // the count of zero is read only once the service has this one.
    const auto [later, laterServerId] = show(ToastContent{U"later", U"", {}, {}});
    EXPECT_EQ(m_toasts.getState(id), ToastState::Activated);
    EXPECT_EQ(m_server.waitForCloseCalls(0).size(), 0u);
    (void)later;
    (void)laterServerId;
}

TEST_F(Toast, BodyClickExpiryDismissalAndHideEachHaveTheirState) {
    // The temporary stream closes at the end of this statement, so the file exists before show
    // looks for it. Its content is no image: the path is passed on, made absolute.
    std::ofstream("picture.png") << "not decoded by anyone";
    const auto [body, bodyServer] = show(ToastContent{U"body", U"", U"picture.png", {U"Ok"}});
    ASSERT_FALSE(m_server.waitForShown(1).empty());
    EXPECT_EQ(m_server.waitForShown(1).back().icon, std::filesystem::absolute("picture.png").string());
    const auto [expiring, expiringServer] = show(ToastContent{U"expiring", U"", {}, {}});
    const auto [dismissed, dismissedServer] = show(ToastContent{U"dismissed", U"", {}, {}});
    const auto [hidden, hiddenServer] = show(ToastContent{U"hidden", U"", {}, {}});

    // The service's own calls take its ID, while hide takes ours. All four notifications are up at
    // once, so a mix-up of the two would end the wrong one.
    m_server.invokeAction(bodyServer, "default");
    m_server.close(expiringServer, test::FakeNotificationServer::Expired);
    m_server.close(dismissedServer, test::FakeNotificationServer::Dismissed);
    m_toasts.hide(hidden);
    // One close request in all: the service was asked to close only the notification hidden by the
    // program.
    EXPECT_EQ(m_server.waitForCloseCalls(1), std::vector<uint32_t>{hiddenServer});

    EXPECT_EQ(WaitForState(m_toasts, body, ToastState::Activated), ToastState::Activated);
    // A body click activates without a button, so there is no index to report.
    EXPECT_FALSE(m_toasts.getAction(body).has_value());
    EXPECT_EQ(WaitForState(m_toasts, expiring, ToastState::TimedOut), ToastState::TimedOut);
    EXPECT_EQ(WaitForState(m_toasts, dismissed, ToastState::UserCanceled), ToastState::UserCanceled);
    EXPECT_EQ(WaitForState(m_toasts, hidden, ToastState::ApplicationHidden), ToastState::ApplicationHidden);

    // An expired notification is not hidden again.
    m_toasts.hide(expiring);
    const auto [last, lastServer] = show(ToastContent{U"last", U"", {}, {}});
    // Still the one request from before, read after a newer notification has reached the service.
    EXPECT_EQ(m_server.waitForCloseCalls(1).size(), 1u);

    // Clearing closes what is still shown; states stay readable.
    m_toasts.clear();
    // Only the last notification is still up, so clear adds one request to the earlier one, making
    // two.
    const std::vector<uint32_t> closeCalls = m_server.waitForCloseCalls(2);
    ASSERT_GE(closeCalls.size(), 2u);
    EXPECT_EQ(closeCalls.back(), lastServer);
    EXPECT_EQ(WaitForState(m_toasts, last, ToastState::ApplicationHidden), ToastState::ApplicationHidden);
    EXPECT_EQ(m_toasts.getState(expiring), ToastState::TimedOut);
}

} // namespace toast_test
} // namespace hvn
