/*
 * Builds the tables of pad control and key names on first use and hands out read-only views of
 * them. The vectors are function-local statics that nothing changes afterwards, so a span stays
 * valid until static objects are destroyed at exit.
 */
#include "shell/zt_key_names.hpp"

#include <vector>

namespace {

// Only the names of codes 1 to 4 depend on letters. Entries stand in code order, so here an
// entry's index equals its code.
std::vector<ZT_KEY_NAME> PadTable(bool letters) {
    std::vector<ZT_KEY_NAME> table = {
        {0, U"None"}, {1, letters ? U"A" : U"\u00D7"}, {2, letters ? U"B" : U"\u25CB"},
        {3, letters ? U"X" : U"\u25A1"}, {4, letters ? U"Y" : U"\u25B3"}, {5, U"L"}, {6, U"R"},
        {7, U"SELECT"}, {8, U"START"}, {9, U"L-stick"}, {10, U"R-stick"}, {11, U"Up"}, {12, U"Down"},
        {13, U"Left"}, {14, U"Right"}, {15, U"Up2"}, {16, U"Down2"}, {17, U"Left2"}, {18, U"Right2"},
    };
    return table;
}

// Entries stand in display order, not code order: a code has to be searched for, not used as an
// index.
std::vector<ZT_KEY_NAME> KeyTable() {
    std::vector<ZT_KEY_NAME> table = {
        {0, U"None"}, {27, U"ESCAPE"}, {13, U"ENTER"}, {16, U"SHIFT"}, {17, U"CTRL"}, {32, U"SPACE"},
        {33, U"PAGE UP"}, {34, U"PAGE DOWN"}, {35, U"END"}, {36, U"HOME"}, {19, U"PAUSE"}, {45, U"INSERT"},
        {46, U"DELETE"}, {8, U"BACK SPACE"}, {9, U"TAB"}, {106, U"*"}, {107, U"+"}, {109, U"-"}, {110, U"."},
        {111, U"/"}, {108, U"NUMPAD ENTER"},
    };
    const auto digit = [](std::int32_t i) { return hvn::String(1, static_cast<char32_t>(U'0' + i)); };
    for (std::int32_t i = 0; i <= 9; ++i) {
        table.push_back({96 + i, hvn::String(U"NUMPAD ") + digit(i)});
    }
    table.insert(table.end(), {{37, U"LEFT"}, {39, U"RIGHT"}, {38, U"UP"}, {40, U"DOWN"}});
    // digit makes one character from 0 to 9, so from F10 on the leading 1 is added first: i = 12
    // gives code 123 and "F1" + "2".
    for (std::int32_t i = 1; i <= 12; ++i) {
        hvn::String name = U"F";
        if (i >= 10) {
            name += U'1';
        }
        table.push_back({111 + i, name + digit(i % 10)});
    }
    for (std::int32_t i = 0; i <= 9; ++i) {
        table.push_back({48 + i, digit(i)});
    }
    for (std::int32_t i = 0; i < 26; ++i) {
        table.push_back({65 + i, hvn::String(1, static_cast<char32_t>(U'A' + i))});
    }
    return table;
}

} // namespace

std::span<const ZT_KEY_NAME> ZT_PadNames(std::int32_t typePad) {
    static const std::vector<ZT_KEY_NAME> letters = PadTable(true);
    static const std::vector<ZT_KEY_NAME> symbols = PadTable(false);
    return typePad == 0 ? letters : symbols;
}

std::span<const ZT_KEY_NAME> ZT_KeyNames() {
    static const std::vector<ZT_KEY_NAME> keys = KeyTable();
    return keys;
}
