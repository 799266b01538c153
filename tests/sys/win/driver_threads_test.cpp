// The software rasteriser's thread count within the room for tasks: its own choice where the room
// holds a thread a processor beside what the player keeps, what the room leaves where not.
#include <gtest/gtest.h>

#include "sys/win/driver_threads.hpp"

namespace hvn::sys::win {
namespace {

TEST(DriverThreads, TheRasteriserTakesWhatTheRoomLeaves) {
    constexpr std::int64_t kept = TasksKeptBesideTheDriver;
    EXPECT_EQ(RasteriserThreads(std::nullopt, 8), std::nullopt);
    EXPECT_EQ(RasteriserThreads(kept + 8, 8), std::nullopt);
    EXPECT_EQ(RasteriserThreads(kept + 7, 8), 7);
    EXPECT_EQ(RasteriserThreads(kept + 1, 8), 1);
    EXPECT_EQ(RasteriserThreads(kept, 8), 0);
    EXPECT_EQ(RasteriserThreads(2, 8), 0);
    EXPECT_EQ(RasteriserThreads(0, 0), 0);
}

} // namespace
} // namespace hvn::sys::win
