#pragma once
// Drives a modal system dialog as a user would, through xdotool on the X display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "tests/framework/platform/run_command.hpp"

namespace hvn::test {

// Shows the dialog from another thread (as the application thread would) while this thread, the
// process thread, shows it and pumps; a third drives it once a window titled title is on the
// screen: focuses it, types the text (if any) and then presses the key until the window is gone
// (a key that comes while the dialog still completes the typed name is taken by the completion).
// Every wait is bounded.
template <class Show, class Pump>
auto DriveDialog(const std::string& title, Show show, const std::string& text, const std::string& key, Pump pump) {
    auto shown = std::async(std::launch::async, show);
    auto driver = std::async(std::launch::async, [title, text, key] {
        const std::string id = AwaitVisibleWindow(title, std::chrono::seconds(40), [] {});
        if (id.empty() || FocusWindow(title).empty()) return false;
        if (!text.empty() && RunCommand("timeout 20 xdotool type --delay 2 '" + text + "' && echo ok").empty()) return false;
        // A loaded machine can be slow to take keys: keep at it for 25 seconds. The window must
        // leave the screen too, not only the answer come back.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        while (std::chrono::steady_clock::now() < giveUp && !VisibleWindow(title).empty()) {
            RunCommand("timeout 3 xdotool key " + key);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return VisibleWindow(title).empty();
    });
    for (int i = 0; i < 6000 && shown.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready; ++i) pump();
    EXPECT_TRUE(driver.get()) << "the dialog was not found, not typed into or not closed";
    if (shown.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ADD_FAILURE() << "the dialog never answered";
        std::abort(); // it holds the process thread: nothing can end it from here
    }
    return shown.get();
}

} // namespace hvn::test
