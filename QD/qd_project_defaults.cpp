/*
 * Builds the fallback tables of button assignments and category names, each one once, on the first
 * call of its getter; later calls return a reference to the same constant table. The project's
 * constructor copies both, and the reader falls back on the buttons key by key. The Japanese texts
 * are spelled as escaped bytes, so they do not depend on the encoding of the source file.
 */
#include "QD/qd_project_defaults.hpp"

#include <cstdio>

namespace {

// Code page 932 bytes of the default Japanese texts.
constexpr std::string_view kButtonJa = "\x83\x7B\x83\x5E\x83\x93";                             // ボタン
constexpr std::string_view kAll = "\x91\x53\x82\xC4";                                           // 全て
constexpr std::string_view kSystem = "\x83\x56\x83\x58\x83\x65\x83\x80";                         // システム
constexpr std::string_view kReserved = "\x97\x5C\x96\xF1";                                       // 予約
constexpr std::string_view kUser = "\x83\x86\x81\x5B\x83\x55\x81\x5B\x90\xDD\x92\xE8";           // ユーザー設定

// Pad button and virtual-key code of buttons 0 to 9; the others have none.
constexpr std::int32_t kPads[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Runs in step with kPads by index: button 0 pairs pad button 1 with the Z key.
constexpr std::int32_t kKeys[10] = {'Z', 'X', 'C', 'V', 'A', 'S', 32 /*space*/, 27 /*escape*/, 16 /*shift*/, 17 /*control*/};

std::array<QD_BUTTON, QD_BUTTON_COUNT> MakeButtons() {
    std::array<QD_BUTTON, QD_BUTTON_COUNT> buttons;
    for (int i = 0; i < QD_BUTTON_COUNT; ++i) {
        // Room for a space, two digits and the terminator: button 7 gives " 07", so its English
        // name is "Button 07".
        char number[8];
        std::snprintf(number, sizeof number, " %02d", i);
        QD_BUTTON& button = buttons[static_cast<std::size_t>(i)];
        button.nameEnglish = std::string("Button") + number;
        button.nameJapanese = std::string(kButtonJa) + number;
        button.pad = i < 10 ? kPads[i] : 0;
        button.key = i < 10 ? kKeys[i] : 0;
        button.enabled = true;
    }
    return buttons;
}

} // namespace

const std::array<QD_BUTTON, QD_BUTTON_COUNT>& QD_DefaultButtons() {
    static const std::array<QD_BUTTON, QD_BUTTON_COUNT> buttons = MakeButtons();
    return buttons;
}

const std::array<std::string_view, QD_CATEGORY_NAME_COUNT>& QD_DefaultCategoryNames() {
    static const std::array<std::string_view, QD_CATEGORY_NAME_COUNT> names = [] {
        std::array<std::string_view, QD_CATEGORY_NAME_COUNT> all;
        // The fill comes first, so the four assignments below replace its text and entries 4 to 31
        // keep it.
        all.fill(kUser);
        all[0] = kAll;
        all[1] = kSystem;
        all[2] = kReserved;
        all[3] = kReserved;
        return all;
    }();
    return names;
}
