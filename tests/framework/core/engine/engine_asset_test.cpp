/*
 * Drives CAsset with a fake asset whose load result is preset and whose background load ends when
 * the test fulfils a promise. Registry operations are judged by the calls that reach the asset,
 * kept in a journal outside it, and by the captured log lines. The cases follow an asset from
 * registration through loading, on demand or in the background, to release, removal and the
 * registry's destruction. A background load has to be given its result before the registry goes,
 * because destruction waits for it.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "framework/core/engine/engine_asset.hpp"
#include "tests/framework/core/log_capture.hpp"

namespace hvn {
namespace engine_asset_test {

using Lines = std::vector<std::string>;

// An asset that records the registry's calls; load succeeds as told, and loadAsync hands over
// a promise the test fulfils.
class FakeAsset final : public IAsset {
public:
    // Kept apart from the asset so that its calls can still be read after unregistering has
    // destroyed it.
    struct Journal {
        std::vector<std::string> calls;
    };
    FakeAsset(Journal& journal, AssetParameter parameter, bool loads = true)
        : m_journal(journal), m_parameter(parameter), m_loads(loads) {}

    bool load() override {
        m_journal.calls.push_back("load");
        // The state has to change along with the return value: it is what marks the asset as
        // finished, so that later lookups do not load it again.
        setState(m_loads ? State::Loaded : State::Failed);
        return m_loads;
    }
    void loadAsync() override {
        m_journal.calls.push_back("loadAsync");
        // A promise gives out its future once, so a second loadAsync on the same fake would throw
        // std::future_error.
        startAsyncLoad(m_promise->get_future());
    }
    void release() override { m_journal.calls.push_back("release"); }
    const AssetParameter& getParameter() const override { return m_parameter; }
    bool isReady() const override { return isSucceeded(); }

    // Shared, so that a thread fulfilling it may outlive the asset.
    std::shared_ptr<std::promise<bool>> m_promise = std::make_shared<std::promise<bool>>();

private:
    // A reference, because all fakes of a test write to one journal; it has to outlive them.
    Journal& m_journal;
    AssetParameter m_parameter;
    bool m_loads;
};

class CAssetTest : public testing::Test {
protected:
    // Returns a plain pointer for later checks; the registry owns the asset, so the pointer
    // dangles once the name is unregistered.
    FakeAsset* add(AssetType type, const String& name, AssetParameter parameter = {}, bool loads = true) {
        auto asset = std::make_unique<FakeAsset>(m_journal, parameter, loads);
        FakeAsset* raw = asset.get();
        // A refusal is accepted only for an asset told to fail, since an immediate load that fails
        // makes registration return false. The name must be new for its type: the move goes
        // through a converting temporary, so a refused duplicate would be destroyed and raw would
        // dangle.
        EXPECT_TRUE(m_assets.registerAsset(type, name, std::move(asset)) || !loads);
        return raw;
    }

    // Members are destroyed in reverse order: the registry and its assets go first, while the
    // journal they refer to and the log capture still exist.
    test::LogCapture m_log;
    FakeAsset::Journal m_journal;
    CAsset m_assets;
};

TEST_F(CAssetTest, InitLogsItsTwoLines) {
    m_assets.init();
    EXPECT_EQ(m_log.take(), (Lines{"[trace] CAsset::init()", "[info] ℹ️ Asset initialized"}));
}

TEST_F(CAssetTest, RegisteringANameTwiceKeepsTheFirstAsset) {
    FakeAsset* first = add(AssetType::Texture, U"hero");
    // Typed as the interface takes it, or a converting temporary would own it.
    std::unique_ptr<IAsset> second = std::make_unique<FakeAsset>(m_journal, AssetParameter{});
    EXPECT_FALSE(m_assets.registerAsset(AssetType::Texture, U"hero", std::move(second)));
    EXPECT_NE(second, nullptr); // still the caller's
    EXPECT_EQ(m_assets.getAsset(AssetType::Texture, U"hero"), first);
    // Types have maps of their own.
    add(AssetType::Audio, U"hero");
    EXPECT_TRUE(m_assets.isRegistered(AssetType::Audio, U"hero"));
    EXPECT_FALSE(m_assets.isRegistered(AssetType::Font, U"hero"));

    const Lines lines = m_log.take();
    EXPECT_TRUE(test::ContainsInOrder(
        lines, {"[debug] ℹ️ TextureAsset: Asset \"hero\" registered",
                "[fail] ❌ TextureAsset: Asset Name \"hero\" is already reserved. Use another name",
                "[debug] ℹ️ AudioAsset: Asset \"hero\" registered"}));
}

TEST_F(CAssetTest, RegistrationLoadsAsTheParameterAsks) {
    // The first flag of the parameter asks for a background load, the second for an immediate one;
    // with neither set, registration loads nothing.
    struct Case {
        AssetParameter parameter;
        bool loads;
        bool registered;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {{false, false}, true, true, {}},
        {{false, true}, true, true, {"load"}},
        {{false, true}, false, false, {"load"}}, // a failed load is the result
        {{true, true}, true, true, {"loadAsync"}}, // background wins
    };
    int n = 0;
    for (const Case& c : cases) {
        m_journal.calls.clear();
        // Gives the cases the names a0 to a3. A repeated name would be refused as already
        // reserved, whatever the flags say.
        const String name = U"a" + String(1, static_cast<char32_t>(U'0' + n++));
        auto asset = std::make_unique<FakeAsset>(m_journal, c.parameter, c.loads);
        FakeAsset* raw = asset.get();
        EXPECT_EQ(m_assets.registerAsset(AssetType::Font, name, std::move(asset)), c.registered);
        EXPECT_EQ(m_journal.calls, c.calls);
        EXPECT_TRUE(m_assets.isRegistered(AssetType::Font, name)); // kept even when it failed
        // The last case is still loading here. Left without a value, its promise would block the
        // fixture's teardown for good, as the registry's destructor waits for the result.
        if (raw->state() == IAsset::State::AsyncLoading) raw->m_promise->set_value(true);
    }
}

TEST_F(CAssetTest, GetAssetLoadsOnDemandAndReturnsFinishedAssetsAsTheyAre) {
    FakeAsset* good = add(AssetType::Audio, U"good");
    FakeAsset* bad = add(AssetType::Audio, U"bad", {}, false);
    EXPECT_EQ(m_assets.getAsset(AssetType::Audio, U"good"), good);
    EXPECT_EQ(m_assets.getAsset(AssetType::Audio, U"bad"), nullptr); // its load failed now
    m_journal.calls.clear();
    // Finished (loaded or failed): returned without loading again.
    EXPECT_EQ(m_assets.getAsset(AssetType::Audio, U"good"), good);
    // The same asset gave null one lookup earlier. Only the lookup that runs the failing load
    // returns null; later ones return the asset in its Failed state, so a pointer that is not null
    // does not prove a successful load.
    EXPECT_EQ(m_assets.getAsset(AssetType::Audio, U"bad"), bad);
    EXPECT_TRUE(m_journal.calls.empty());
}

// The limit counts operations, not names or types: three failing getAsset calls with two names and
// two types leave one line, for the first of them, and the two preload calls leave one for "y".
// isRegistered logs nothing.
TEST_F(CAssetTest, UnregisteredNamesAreLoggedOncePerOperation) {
    EXPECT_EQ(m_assets.getAsset(AssetType::Texture, U"x"), nullptr);
    EXPECT_EQ(m_assets.getAsset(AssetType::Texture, U"y"), nullptr);
    EXPECT_EQ(m_assets.getAsset(AssetType::Font, U"x"), nullptr);
    EXPECT_FALSE(m_assets.preload(AssetType::Texture, U"y"));
    EXPECT_FALSE(m_assets.preload(AssetType::Texture, U"x"));
    m_assets.release(AssetType::Audio, U"z");
    m_assets.unregister(AssetType::Audio, U"z");
    EXPECT_FALSE(m_assets.isReady(AssetType::Font, U"w"));
    EXPECT_FALSE(m_assets.isRegistered(AssetType::Font, U"w"));
    EXPECT_EQ(m_log.take(), (Lines{
                                "[fail] ❌ CAsset::getAsset(): Unregistered TextureAsset \"x\"",
                                "[fail] ❌ CAsset::preload(): Unregistered TextureAsset: \"y\"",
                                "[fail] ❌ CAsset::release(): Unregistered AudioAsset: \"z\"",
                                "[fail] ❌ CAsset::unregister(): Unregistered AudioAsset: \"z\"",
                                "[fail] ❌ CAsset::isReady(): Unregistered FontAsset: \"w\"",
                            }));
}

TEST_F(CAssetTest, PreloadWaitsForABackgroundLoadAndLoadsOnlyUnfinishedAssets) {
    FakeAsset* async = add(AssetType::Texture, U"bg", {true, false});
    // The result has to be there before preload, which waits for it on this same thread and would
    // otherwise never return. It is false, so the true that preload gives comes from the load()
    // made afterwards.
    async->m_promise->set_value(false);
    m_journal.calls.clear();
    m_log.take();
    // Unfinished: the pending result is taken, then the asset is loaded now all the same.
    EXPECT_TRUE(m_assets.preload(AssetType::Texture, U"bg"));
    EXPECT_EQ(m_journal.calls, (std::vector<std::string>{"load"}));
    m_journal.calls.clear();

    add(AssetType::Texture, U"lazy");
    // Drops the lines logged so far, including the registration of "lazy", so that the last
    // comparison sees only what the two preload calls write.
    m_log.take();
    EXPECT_TRUE(m_assets.preload(AssetType::Texture, U"lazy"));
    EXPECT_TRUE(m_assets.preload(AssetType::Texture, U"lazy")); // finished: no second load
    EXPECT_EQ(m_journal.calls, (std::vector<std::string>{"load"}));
    EXPECT_EQ(m_log.take(), (Lines{"[debug] ℹ️ TextureAsset: \"lazy\" preloaded"}));
}

TEST_F(CAssetTest, BackgroundLoadStatesMoveOnlyThroughUpdateAndWait) {
    FakeAsset* asset = add(AssetType::Audio, U"bgm", {true, false});
    EXPECT_EQ(asset->state(), IAsset::State::AsyncLoading);
    EXPECT_FALSE(asset->update()); // not ready yet
    EXPECT_EQ(asset->state(), IAsset::State::AsyncLoading);
    asset->m_promise->set_value(true);
    EXPECT_FALSE(asset->update()); // false in every case
    EXPECT_EQ(asset->state(), IAsset::State::Loaded);
    EXPECT_TRUE(asset->isFinished());

    // A background load that throws counts as failed.
    FakeAsset* broken = add(AssetType::Audio, U"broken", {true, false});
    broken->m_promise->set_exception(std::make_exception_ptr(std::runtime_error("decoder")));
    // wait() has to absorb the stored exception and turn it into a state; if it escaped, the test
    // would fail here.
    broken->wait();
    EXPECT_EQ(broken->state(), IAsset::State::Failed);
}

TEST_F(CAssetTest, ReleaseKeepsTheEntryUnregisterRemovesIt) {
    add(AssetType::Font, U"f1");
    add(AssetType::Font, U"f2");
    m_log.take();
    m_assets.release(AssetType::Font, U"f1");
    EXPECT_TRUE(m_assets.isRegistered(AssetType::Font, U"f1"));
    m_assets.unregister(AssetType::Font, U"f1");
    EXPECT_FALSE(m_assets.isRegistered(AssetType::Font, U"f1"));
    // One call comes from release() and one from unregister(), which releases an asset even if
    // that was done before. An asset's release() must therefore bear being called twice.
    EXPECT_EQ(m_journal.calls, (std::vector<std::string>{"release", "release"}));
    EXPECT_EQ(m_log.take(), (Lines{"[debug] ℹ️ FontAsset: \"f1\" released", "[debug] ℹ️ FontAsset: \"f1\" unregistered"}));

    add(AssetType::Font, U"f3");
    m_log.take();
    m_journal.calls.clear();
    m_assets.releaseAll(AssetType::Font);
    // Two calls, for f2 and f3, as f1 is already gone. unregisterAll below makes two more on the
    // same assets, although they have just been released.
    EXPECT_EQ(m_journal.calls.size(), 2u);
    EXPECT_TRUE(m_assets.isRegistered(AssetType::Font, U"f3"));
    m_journal.calls.clear();
    m_assets.unregisterAll(AssetType::Font);
    EXPECT_EQ(m_journal.calls.size(), 2u);
    EXPECT_FALSE(m_assets.isRegistered(AssetType::Font, U"f2"));
    EXPECT_FALSE(m_assets.isRegistered(AssetType::Font, U"f3"));
    EXPECT_EQ(m_log.take(), Lines{}); // the "All" operations are silent
}

TEST_F(CAssetTest, TypesOutsideTheThreeAreRefused) {
    const auto bogus = static_cast<AssetType>(7);
    std::unique_ptr<IAsset> asset = std::make_unique<FakeAsset>(m_journal, AssetParameter{});
    EXPECT_FALSE(m_assets.registerAsset(bogus, U"n", std::move(asset)));
    EXPECT_EQ(m_assets.getAsset(bogus, U"n"), nullptr);
    EXPECT_FALSE(m_assets.isRegistered(bogus, U"n"));
    const Lines lines = m_log.take();
    // Three calls were refused but two lines are expected, so one of them is silent. ASSERT stops
    // the test here if the count is wrong, before lines[0] is read.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[fail] ❌ CAsset::registerAsset(): Unknown asset type (7)");
}

TEST(CAssetLifeTest, DestructionWaitsForBackgroundLoadsWithoutReleasing) {
    test::LogCapture log;
    FakeAsset::Journal journal;
    // Declared outside the block because it is joined after the registry is gone; a std::thread
    // destroyed while still joinable would end the program.
    std::thread loader;
    {
        CAsset assets;
        auto asset = std::make_unique<FakeAsset>(journal, AssetParameter{true, false});
        FakeAsset* raw = asset.get();
        assets.registerAsset(AssetType::Texture, U"t", std::move(asset));
        loader = std::thread([promise = raw->m_promise] { promise->set_value(true); });
    }
    loader.join();
    // No "release" appears: unlike unregister(), the destructor does not call it, so cleanup at
    // shutdown cannot depend on release().
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"loadAsync"}));
    EXPECT_TRUE(test::ContainsInOrder(log.take(), {"[trace] CAsset::~CAsset()"}));
}

} // namespace engine_asset_test
} // namespace hvn
