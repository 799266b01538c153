// Corrections of stored values said to a running game's sink: the first of a value is said with
// its text, every later one only counted, and its text is never made (a script may correct one
// value thousands of times a step).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "QD/qd_read_bounded.hpp"
#include "QD/qd_screen_size.hpp"

namespace qd_read_bounded_test {

class Tally final : public QD_CORRECTION_SINK {
public:
    bool Counted(std::string_view what) override {
        ++asked;
        const auto it = counts.find(what);
        if (it == counts.end()) {
            return false;
        }
        ++it->second;
        return true;
    }
    void Say(std::string_view what, const std::string& text) override {
        said.push_back(text);
        counts.emplace(std::string(what), 0);
    }

    std::int32_t asked = 0;
    std::map<std::string, std::int32_t, std::less<>> counts;
    std::vector<std::string> said;
};

TEST(QdReadBounded, ACorrectionTheSinkCountsMakesNoText) {
    Tally tally;
    for (std::int32_t i = 0; i < 3; ++i) {
        std::int32_t width = -1 - i;
        std::int32_t height = 480;
        QD_BoundScreenSize(width, height, &tally);
        EXPECT_EQ(width, 1);
        EXPECT_EQ(height, 480);
    }
    EXPECT_EQ(tally.said, std::vector<std::string>{"SCREENW -1 is outside 1 to 4096; read as 1"});
    EXPECT_EQ(tally.counts["SCREENW"], 2);
    EXPECT_EQ(tally.asked, 3) << "a value in range asks nothing";
    EXPECT_EQ(QD_ReplaceLoaded(7, 0, 9, 0, "COUNT", &tally), 7);
    EXPECT_EQ(QD_ReplaceLoaded(70, 0, 9, 3, "COUNT", &tally), 3);
    EXPECT_EQ(tally.said.back(), "COUNT 70 is outside 0 to 9; read as 3");
}

} // namespace qd_read_bounded_test
