/*
 * Checks that errors keep their message when copied, which exceptions a handler for hvn::Error
 * catches, and that removing from an array past its end throws without touching the elements'
 * bounds.
 */
#include "framework/core/base/error.hpp"
#include "framework/core/base/optional.hpp"

#include <gtest/gtest.h>

TEST(Error, HandlersAndMessages) {
    const hvn::Error empty(U"");
    EXPECT_TRUE(empty.message().empty());
    const hvn::Error original(U"a\u00e9\U0001F600");
    const hvn::Error copy = original;
    EXPECT_EQ(copy.message(), original.message());

    auto caughtAsError = [](auto thrower) {
        try {
            thrower();
        } catch (const hvn::Error&) {
            return true;
        } catch (...) {
            return false;
        }
        return false;
    };
    EXPECT_TRUE(caughtAsError([] { throw hvn::EngineError(U"x"); }));
    EXPECT_TRUE(caughtAsError([] { throw hvn::ParseError(U"x"); }));
    // BadOptionalAccess is not an hvn::Error, so it lands in the catch-all handler; code catching
    // only Error lets it through.
    EXPECT_FALSE(caughtAsError([] { throw hvn::BadOptionalAccess(); }));
    EXPECT_STREQ(hvn::BadOptionalAccess().what(), "Bad optional access");

    hvn::Optional<int> nothing = hvn::none;
    EXPECT_THROW((void)nothing.value(), hvn::BadOptionalAccess);
}

TEST(Array, RemoveAtOutOfRange) {
    hvn::Array<int> a{1, 2, 3};
    a.remove_at(1);
    EXPECT_EQ(a, (hvn::Array<int>{1, 3}));
    try {
        // Index 2 was valid before the first removal; with two elements left it equals the size
        // and must throw.
        a.remove_at(2);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Array::remove_at() index out of range");
    }
}
