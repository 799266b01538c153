#pragma once
// QD_PLAYER: a player ship definition (asset kind 4): the ship's character, speeds by level and
// direction, button functions, weapons and shots, power-up panel, three gauges and eight options.
//
// Before play the runtime calls CollectObjects, then Acquire, IsReady until true and Finish; it
// then builds its run-time player from the definition. Application thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QD/qd_collect.hpp"
#include "QD/qd_mng.hpp"
#include "QD/qd_player_records.hpp"

class QD_PLAYER : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_PLAYER;
    static constexpr std::int32_t kVersion = 2;
    static constexpr std::int32_t kSpeedLevels = 8;
    static constexpr std::int32_t kDirections = 9; // standing, left, right, up, down, four diagonals
    static constexpr std::int32_t kButtons = 15;   // button functions

    // One speed level, in hundredths of a pixel per frame.
    struct Speed {
        std::int32_t slow = 0, normal = 0, fast = 0;
    };

    QD_PLAYER();
    ~QD_PLAYER() override { Clear(); }

    // Sets the character, dead-item and panel-sprite GUIDs to 0, deletes the weapons and panel
    // entries, sets the gauges' and options' character GUIDs to 0 and empties the object list.
    // Other fields keep their values.
    void Clear();

    // Reads the ship. Button numbers of ships older than version 2 are renumbered. MAXSPEED is
    // clamped to 0 to 7, MAXOPTION and INITOPTION to 0 to 8, and a weapon of a KIND outside 0 to 4
    // (no weapon row of the runtime) is left out; each correction is logged.
    void Load(const QD_NODE& node) override;
    void Save(QD_NODE& node) const override;
    // Resolves the character, dead item, panel sprite, every shot's character and sound, the
    // gauges' characters, the options' characters and the panel entries' sounds.
    void Link() override;
    // The media protocol over the object list's assets.
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Finish() override;

    // Rebuilds the object list, every asset the ship can bring into play, and the assets.
    void CollectObjects();

    std::vector<std::unique_ptr<QD_PLAYER_WEAPON>> weapons; // every kind, stored order
    QD_MNG_REF OBJGUID;      // the ship's character
    QD_MNG_REF DEADITEMGUID; // item character whose effects the ship gets when destroyed
    std::int32_t POWERUPTYPE = 0; // 0 all weapons together, 1 each on its own
    std::array<Speed, kSpeedLevels> speeds{};          // SPDMIN, SPDNOR, SPDMAX
    std::array<std::int32_t, kButtons> BUTTON{};       // button numbers, 0 none, 1 to 24
    std::array<std::int32_t, kDirections> PATTERN{};   // sprite pattern by direction
    std::array<std::int32_t, kDirections> SPDRATIO{};  // percent by direction
    std::int32_t MAXSPEED = 0;  // highest speed level, 0 to 7
    std::int32_t MAXPOWER = 0;
    std::int32_t SUPMAIN = 0;   // frames
    std::int32_t SUPALL = 0;    // frames
    std::int32_t BOMBMUTEK = 120;
    std::int32_t DEADMUTEK = 120;
    std::int32_t MAXOPTION = 0;  // 0 to 8
    std::int32_t INITOPTION = 0; // 0 to 8
    std::int32_t BTNPRESS = 0, BTNSLOW = 0, BTNBURST = 0; // hold frames
    bool SPEEDLOOP = false;
    bool POWDIS = false;
    bool DISABLE90 = true;
    std::array<QD_PLAYER_GAUGE, QD_kPlayerGauges> gauges;
    std::array<QD_PLAYER_OPTION, QD_kPlayerOptions> options;
    std::uint32_t COLOR0 = 0xFFFFFFFFu; // ARGB of the panel entries not selected
    std::uint32_t COLOR1 = 0xFFFFFFFFu; // ARGB of the selected entry
    std::int32_t BASEPTNNO = 0;          // icon of an entry without effect, from 1
    QD_MNG_REF POWSPRITE;                // sprite sheet of the panel icons
    std::vector<std::unique_ptr<QD_PLAYER_POW>> pows; // stored order
    QD_REF_LIST objects;  // built by CollectObjects, not stored
    QD_ASSET_LIST assets; // objects' assets, each once: what the media protocol takes
};

