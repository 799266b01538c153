/*
 * Checks how the engine builds and tears down its subsystems, using factories whose products write
 * their construction and destruction to a shared journal. Each product also looks at
 * HalvernEngine::instance: on construction to see whether it is set, on destruction to ask the
 * engine whether a getter still returns the dying object. The tests compare the journal with the
 * expected order. The journal and the flag are globals, so the fixture resets them before each
 * test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "tests/framework/core/null_subsystems.hpp"

namespace hvn {
namespace engine_test {

std::vector<std::string> g_journal;
bool g_instanceSetDuringConstruction = false;

// True while the engine still hands out that subsystem from one of the journaled slots.
bool InASlot(const void* subsystem) {
    // With no engine published there is no slot to look in, so the answer is false.
    const HalvernEngine* engine = HalvernEngine::instance;
    return engine && (engine->getAsset() == subsystem || engine->getNetwork() == subsystem ||
                      engine->getSystem() == subsystem || engine->getLicenseManager() == subsystem);
}

// Records its construction and destruction, whether the engine pointer was visible then, and
// whether its slot still held it while it was destroyed (another thread could take it there).
template <class Interface, const char* Name>
class Journaled : public Interface {
public:
    Journaled() {
        g_journal.push_back(std::string("new ") + Name);
        // The result is OR-ed in, so a single construction that saw the pointer keeps the flag set
        // until the next SetUp().
        g_instanceSetDuringConstruction |= HalvernEngine::instance != nullptr;
    }
    ~Journaled() override {
        // The cast yields the address of the Interface part, which is what the slot holds; the
        // object's own address could differ from it.
        const bool stillHandedOut = InASlot(static_cast<Interface*>(this));
        g_journal.push_back(std::string("delete ") + Name + (stillHandedOut ? " while in its slot" : ""));
    }
};

// The names are arrays because a string literal cannot be a template argument, while an array with
// static storage can.
constexpr char AssetName[] = "asset";
constexpr char NetworkName[] = "network";
constexpr char SystemName[] = "system";
constexpr char LicenseName[] = "license";

class JournaledAsset final : public Journaled<test::NullAsset, AssetName> {};
class JournaledNetwork final : public Journaled<test::NullNetwork, NetworkName> {};
class JournaledSystem final : public Journaled<IHalvernSystem, SystemName> {
    void init() override {}
    void armUpdate() override {}
    bool update() override { return false; }
    void setTerminationTriggers(uint32) override {}
    uint32 getTerminationTriggers() const override { return 0; }
    uint32 getUserActions() const override { return 0; }
    void reportUserActions(uint32) override {}
    uint32 getPendingUserActions() const override { return 0; }
    uint64 getSystemFrameCount() const override { return 0; }
    int32 getUserFrameCount() const override { return 0; }
    void setUserFrameCount(int32) override {}
    SceneTime& getSceneTime() override { return m_time; }
    void onDeviceChange() override {}
    SceneTime m_time;
};
class JournaledLicense final : public Journaled<test::NullLicenseManager, LicenseName> {};

// The engine owns what these factories return and deletes it, as the "delete" lines in the journal
// show.
HalvernEngine::Factories JournaledFactories() {
    HalvernEngine::Factories factories;
    factories.createAsset = []() -> IHalvernAsset* { return new JournaledAsset; };
    factories.createNetwork = []() -> IHalvernNetwork* { return new JournaledNetwork; };
    factories.createSystem = []() -> IHalvernSystem* { return new JournaledSystem; };
    factories.createLicenseManager = []() -> IHalvernLicenseManager* { return new JournaledLicense; };
    return factories;
}

class HalvernEngineTest : public testing::Test {
protected:
    void SetUp() override {
        g_journal.clear();
        g_instanceSetDuringConstruction = false;
    }
};

TEST_F(HalvernEngineTest, CreatesAndDestroysInSlotOrder) {
    {
        HalvernEngine engine(JournaledFactories());
        EXPECT_EQ(HalvernEngine::instance, &engine);
        EXPECT_NE(engine.getAsset(), nullptr);
        EXPECT_EQ(engine.getWindow(), nullptr); // no factory given
        EXPECT_EQ(g_journal, (std::vector<std::string>{"new asset", "new network", "new system", "new license"}));
        // Drops the construction lines, so the check after the scope sees the destruction alone.
        g_journal.clear();
    }
    // Destruction follows creation order, not the reverse. The entries carry no "while in its
    // slot", so each slot has to be emptied before its object is deleted.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"delete asset", "delete network", "delete system", "delete license"}));
    EXPECT_EQ(HalvernEngine::instance, nullptr);
    // The pointer may be published only after the last factory has returned.
    EXPECT_FALSE(g_instanceSetDuringConstruction);
}

TEST_F(HalvernEngineTest, FailedFactoryDestroysWhatWasMade) {
    HalvernEngine::Factories factories = JournaledFactories();
    // The third factory throws: asset and network exist by then, and the license manager is never
    // created.
    factories.createSystem = []() -> IHalvernSystem* { throw std::bad_alloc(); };
    EXPECT_THROW(HalvernEngine engine(factories), std::bad_alloc);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"new asset", "new network", "delete asset", "delete network"}));
    EXPECT_EQ(HalvernEngine::instance, nullptr);
}

} // namespace engine_test
} // namespace hvn
