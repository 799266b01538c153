// The assertion report: its exact line, the cut of long messages, and that execution goes on.
#include "QD/qd_assert.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/captured_stderr.hpp"
TEST(QD_ASSERT, ReportLineAndLongMessages) {
    testing::internal::CaptureStderr();
    // The arguments are given by hand, so the whole line can be compared exactly, with no
    // dependence on a build path.
    DebugPrintf("\n%s(%d): ASSERT( %s )\n", "QD/qd_model", 44, "pQdmaHandle==NULL");
    EXPECT_EQ(hvn::test::CapturedStderr(), "\nQD/qd_model(44): ASSERT( pQdmaHandle==NULL )\n");

    testing::internal::CaptureStderr();
    DebugPrintf("%s", std::string(5000, 'x').c_str());
    EXPECT_EQ(hvn::test::CapturedStderr(), std::string(1023, 'x')) << "cut to the buffer";
}

TEST(QD_ASSERT, FailedCheckReportsAndGoesOn) {
    // Holding its own address makes the pointer non-null, so the check below must fail.
    const void* pHandle = &pHandle;
    bool reached = false;
    testing::internal::CaptureStderr();
    QD_ASSERT(pHandle == nullptr);
    reached = true;
    // Runs before the capture ends, so the last expectation can prove its silence.
    QD_ASSERT(reached);
    const std::string report = hvn::test::CapturedStderr();
    EXPECT_TRUE(reached);
    // The 5 counts back to the failing QD_ASSERT; adding or removing a line between them breaks
    // the match.
    const std::string expected = "(" + std::to_string(__LINE__ - 5) + "): ASSERT( pHandle == nullptr )\n";
    // A shorter report would make the unsigned subtraction below wrap and substr throw.
    ASSERT_GE(report.size(), expected.size());
    // Only the tail is compared, because the path in front depends on how the build names the
    // file.
    EXPECT_EQ(report.substr(report.size() - expected.size()), expected) << report;
    EXPECT_EQ(report.rfind("\n", 0), 0u) << "opens with a line feed";
    EXPECT_NE(report.find("qd_assert_test.cpp("), std::string::npos);
    EXPECT_EQ(report.find("ASSERT( reached )"), std::string::npos) << "a check that holds says nothing";
}
