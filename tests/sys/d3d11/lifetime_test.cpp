// GL names of released objects are deleted whichever thread drew last, and mapped writes reach GL
// without the layer copying the whole buffer.
#include <chrono>
#include <future>
#include <thread>

#include "sys/d3d11/gl.hpp"
#include "tests/support/thread_wait.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn::sys::d3d11::test {
namespace lifetime_test {

using Lifetime = D3D11Fixture;

// Sets the promise as it goes, however the scope ends.
struct ReleasedAtEnd {
    std::promise<void>& promise;
    ~ReleasedAtEnd() { promise.set_value(); }
};

// Live GL names of the kinds the layer makes, probed on the calling thread's current context.
int CountNames() {
    int n = 0;
    for (GLuint name = 1; name <= 512; ++name) {
        n += glIsTexture(name) + glIsBuffer(name) + glIsFramebuffer(name) + glIsSampler(name) + glIsShader(name) + glIsProgram(name);
    }
    return n;
}

TEST_F(Lifetime, ReleasedObjectsLeaveNoGLNames) {
    for (const bool drawerReleasesFirst : {true, false}) {
        SCOPED_TRACE(drawerReleasesFirst ? "drawing thread released the context" : "drawing thread still holds it");
        device().ensureCurrent();
        const int before = CountNames();
        auto texture = makeTarget(8, 8);
        auto view = viewOf(texture);
        std::shared_ptr<Buffer> buffer;
        ASSERT_EQ(device().CreateBuffer({256, Usage::Dynamic, BindVertexBuffer, CpuAccessWrite}, nullptr, &buffer), kOk);
        std::shared_ptr<SamplerState> sampler;
        ASSERT_EQ(device().CreateSamplerState({}, &sampler), kOk);
        ASSERT_GT(CountNames(), before);

        // Another thread draws (taking the context), as the application thread does after
        // start-up released it.
        device().ReleaseCurrent();
        std::promise<void> drawn;
        std::promise<void> release;
        hvn::test::TestThread drawer("the drawing thread", [&, released = release.get_future()] {
            const float color[4] = {1, 0, 0, 1};
            context().ClearRenderTargetView(view, color);
            if (drawerReleasesFirst) device().ReleaseCurrent();
            drawn.set_value();
            released.wait(); // set below, however the case ends
            device().ReleaseCurrent();
        });
        {
            const ReleasedAtEnd letGo{release};
            ASSERT_EQ(drawn.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready)
                << "the drawing thread did not draw within 30 s";
            view.reset();
            texture.reset();
            buffer.reset();
            sampler.reset();
        }
        drawer.join();

        device().ensureCurrent();
        EXPECT_EQ(CountNames(), before);
    }
}

TEST_F(Lifetime, MappedWritesAreNotCopiedWhole) {
    // A batch's buffers: 2 MB of vertices and 0.5 MB of indices, a little written per map.
    for (const auto& [bind, size] : {std::pair{BindVertexBuffer, 2u << 20}, {BindIndexBuffer, 512u << 10}}) {
        std::shared_ptr<Buffer> buffer;
        ASSERT_EQ(device().CreateBuffer({size, Usage::Dynamic, uint32_t(bind), CpuAccessWrite}, nullptr, &buffer), kOk);
        const uint64_t before = context().GetCopiedBufferBytes();
        for (const MapType type : {MapType::WriteDiscard, MapType::WriteNoOverwrite}) {
            MappedSubresource mapped;
            ASSERT_EQ(context().Map(buffer, type, &mapped), kOk);
            ASSERT_NE(mapped.data, nullptr);
            std::memset(mapped.data, 1, 64);
            context().Unmap(buffer);
        }
        EXPECT_LE(context().GetCopiedBufferBytes() - before, 128u);
    }
}

} // namespace lifetime_test
} // namespace hvn::sys::d3d11::test
