// The script host in the engine holder's slot, driven by the application thread's body.
#include <angelscript.h>
#include <gtest/gtest.h>

#include "framework/core/engine/entry_point.hpp"
#include "framework/script/script.hpp"
#include "tests/framework/core/log_capture.hpp"

// Debian's library keeps every AngelScript name in this namespace.
using namespace AngelScript;

namespace hvn {
namespace script_host_slot_test {

IHalvernScript& HostInSlot() {
    return *HalvernEngine::instance->getScript();
}

TEST(ScriptHostSlot, HostRunsAroundMain) {
    test::StderrCapture quiet; // the log lines are not looked at here
    HalvernEngine::Factories factories = test::LoggerAndProfiler();
    factories.createScript = []() -> IHalvernScript* { return new CScript; };
    HalvernEngine engine(factories);

    static bool mainRan = false;
    static bool hostReadyInMain = false;
    static ScriptID idInMain = 0;
    detail::MainThreadProc([] {
        mainRan = true;
        IHalvernScript& host = HostInSlot();
        hostReadyInMain = host.getEngine() != nullptr;
        idInMain = host.createFromCode(U"int main() { return 42; }", 0);
    });
    EXPECT_TRUE(mainRan);
    EXPECT_TRUE(hostReadyInMain);
    EXPECT_EQ(idInMain, 1u);
    // Shut down after Main: the scripts and the engine are gone.
    EXPECT_EQ(HostInSlot().getEngine(), nullptr);
    EXPECT_FALSE(HostInSlot().compiled(idInMain));
}

} // namespace script_host_slot_test
} // namespace hvn
