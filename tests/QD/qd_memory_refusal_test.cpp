// The refused files' figure: each file (and each colour key of a picture) counted once, at the
// most any refusal of it asked, however often it is asked again.
#include <gtest/gtest.h>

#include "QD/qd_memory_refusal.hpp"

namespace {

TEST(MemoryRefusal, EachFileAndKeyCountsOnceAtTheMostItAsked) {
    const std::int64_t before = QD_RefusedFileBytes();
    const std::int64_t mib = std::int64_t{1} << 20;
    QD_NameMemoryRefusal("refusal_test/a.png", 8 * mib, "pixels and texture", 4 * mib, 1);
    QD_NameMemoryRefusal("refusal_test/a.png", 8 * mib, "pixels and texture", 4 * mib, 1); // asked again
    QD_NameMemoryRefusal("refusal_test/a.png", 8 * mib, "pixels and texture", 4 * mib, 2); // another key
    QD_NameMemoryRefusal("refusal_test/b.ogg", 3 * mib, "decoded samples");
    QD_NameMemoryRefusal("refusal_test/b.ogg", 5 * mib, "decoded samples"); // asked for more
    QD_NameMemoryRefusal("refusal_test/b.ogg", 1 * mib, "decoded samples");
    EXPECT_EQ(QD_RefusedFileBytes() - before, 4 * mib + 4 * mib + 5 * mib);
}

} // namespace
