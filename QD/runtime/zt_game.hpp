#pragma once
// ZT_GAME: the runtime manager of a running game, one instance from game start to game end. It
// owns the two object pools (normal and "important", sized by the project's MAXNORMAL and
// MAXCRITICAL), the lists each game step rebuilds, the runtime players and the barrage emitters.
//
// Objects are never allocated from the heap during play: each pool is one array of slots made at
// construction; a slot is taken round-robin from just after the slot taken last.
// Application thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "QD/qd_array.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_sound.hpp"

class QD_DANMAK;
class QD_FONT;
class QD_GROUP;
class QD_LAYOUT;
class QD_MUSIC;
class QD_PROJECT;
class QD_SOUND;
class QD_STAGE;
struct QD_STAGE_PLACE;
struct QD_STAGE_PRIO;
class ZT_BG;
class ZT_DEVICE;
class ZT_HOST;
class ZT_LAYOUT;
class ZT_PHYSICS;
struct ZT_DANMAK;
class ZT_SCRIPT_SERVICES;
struct ZT_FORMATION;

// A screen fade: the alpha runs from start to end over length steps.
struct ZT_FADE {
    std::array<std::int32_t, 4> rect{}; // x, y, width, height
    std::int32_t step = 0;
    std::int32_t length = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t value = 0;   // current alpha, 0-255
    std::uint32_t colour = 0; // ARGB, alpha byte unused
};

// A placement queued by the timeline (or a formation a script started), waiting to spawn.
struct ZT_PENDING {
    ZT_PENDING() = default;
    ~ZT_PENDING();
    ZT_PENDING(const ZT_PENDING&) = delete;
    ZT_PENDING& operator=(const ZT_PENDING&) = delete;

    const QD_STAGE_PLACE* place = nullptr;
    // A script formation: its group, its owner and its own offset and parameters.
    const QD_GROUP* scriptGroup = nullptr;
    ZT_OBJECT* owner = nullptr;
    std::uint32_t ownerSerial = 0; // 0: the owner is not checked for life
    ZT_FLOAT2 ownerPos;            // where the owner was last seen alive
    ZT_FLOAT2 ownOffset;
    std::int32_t paramA = 0, paramB = 0;
    bool ownerParams = false;

    std::int32_t next = 0;  // the next member index
    std::int32_t delay = 0; // steps left before the next member, decremented before the test
    float offsetX = 0.0f, offsetY = 0.0f;
    bool finished = false;
    bool lost = false; // a member left the play area
    std::int32_t score = 0;
    const QD_OBJECT* bonus = nullptr;
    QD_ARRAY<std::int32_t> members; // serials; 0 once gone
    std::unique_ptr<ZT_FORMATION> script; // the starting task's view of a script formation
};

// An entry of the play area's draw list: a background layer or an object, by draw key.
struct ZT_DRAW_ENTRY {
    float key = 0.0f;
    QD_STAGE_PRIO* layer = nullptr; // null for an object
    ZT_OBJECT* object = nullptr;
};

// A pool slot: the in-use word, then the record.
struct ZT_POOL_SLOT {
    std::uint32_t InUse = 0;
    ZT_OBJECT Object;
};

// The collision bits and draw layer a character's KIND gives its objects.
struct ZT_KIND_BITS {
    std::uint32_t attackMask = 0;
    std::uint32_t defenceGroup = 0;
    std::int32_t priority = -1; // -1 leaves the object's priority as it is
};
// KIND 0 to 11 from the fixed table; 12 from KINDATK, KINDDEF, KINDPRIO; any other 0, 0, -1.
ZT_KIND_BITS ZT_KindBits(const QD_OBJECT& def) noexcept;
// Whether a background tile word is solid at a column and row (eighths, 0-7) inside the tile:
// the word collides and its shape's mask has that bit.
bool ZT_TileSolid(std::uint32_t word, std::int32_t column, std::int32_t row) noexcept;

// One pad vibration envelope (A drives the left motor, B the right).
struct ZT_VIBRATION {
    std::int32_t target = 0;  // 0-100
    std::int32_t length = 0;  // fade steps
    std::int32_t end = 0;     // steps until it stops
    std::int32_t count = 0;
    std::int32_t current = 0; // 0-100
    std::int32_t start = 0;
};

class ZT_GAME {
public:
    enum Pool : std::int32_t { kNormal = 0, kCritical = 1 };
    static constexpr std::int32_t kSystemWords = 256;
    static constexpr std::int32_t kMinPool = 10;
    static constexpr std::int32_t kMaxPool = 10000;

    // Makes both pools (MAXNORMAL and MAXCRITICAL slots, kept within 10 to 10000) and zeroes
    // the rest. The project must outlive the manager.
    explicit ZT_GAME(QD_PROJECT& project);
    ~ZT_GAME();
    ZT_GAME(const ZT_GAME&) = delete;
    ZT_GAME& operator=(const ZT_GAME&) = delete;

    // Takes a free slot of the pool (0 normal, 1 critical), resets its object and appends it to
    // the live list; null when the pool is full (nothing else changes).
    ZT_OBJECT* AllocObject(std::int32_t pool);
    // A new object from a character definition; null for a null definition or a full pool. A
    // script override replaces the character's first script.
    ZT_OBJECT* CreateObject(const QD_OBJECT* def, const QD_SCRIPT* scriptOverride = nullptr);
    // Queues the object for release at the next step; once only.
    void KillObject(ZT_OBJECT* object);
    // Releases the object at once and returns its slot. The caller takes it out of the live list.
    void FreeObject(ZT_OBJECT* object);
    // The step's kill pass: takes every queued object out of the live list and frees it.
    void FreeKilled();
    // The runtime player for project player `index`; the existing one when there is one; null
    // when the index names no player.
    ZT_PLAYER* CreatePlayer(std::int32_t index);
    // Starts an emitter for the owner; null when the owner is null.
    ZT_DANMAK* AddDanmak(const QD_DANMAK* barrage, const QD_OBJECT* bullet, ZT_OBJECT* owner);
    // Deletes the owner's emitters; the others keep their order.
    void RemoveDanmaks(ZT_OBJECT* owner);
    // Releases everything a stage or game left behind.
    void Cleanup();

    // ---- the game step
    // One fixed step of 1/FPS second; needs the host.
    void Step();
    // The game's input masks from the device's held word (through the replay recorder).
    void UpdateInput();
    // The continue and game-over screen: 1 continued, -1 the game over ended, else 0.
    std::int32_t UpdateContinue();
    // The two fade controllers advance one step each.
    void UpdateFades();
    // Whether a system button (BUTTON00 to BUTTON07 index) is valid and set in the mask.
    bool SystemButton(std::int32_t index, std::uint32_t mask) const noexcept;
    // The bit of a system button, 0 when it names no button.
    std::uint32_t SystemBit(std::int32_t index) const noexcept;

    // ---- sound (game steps and scripts only; never from another thread)
    // Mode 0 plays the effect from its beginning (fading in over `frames` when not 0, looping
    // when loop is 1); mode 1 fades it out over `frames`. Nothing for a null sound, nor in a demo
    // when the project has NODEMOSOUND.
    void PlaySe(const QD_SOUND* sound, std::int32_t mode, std::int32_t frames, std::int32_t loop);
    // Mode 0 opens and plays the music, silent at first and at full volume after `frames` steps
    // (a null music closes the current one; with keep, the current music plays on); mode 1 fades
    // the current music out. One music plays at a time.
    void PlayBgm(const QD_MUSIC* music, std::int32_t mode, std::int32_t frames, std::int32_t loop, std::int32_t keep);
    // The step's fades of the current music and of every sound effect.
    void UpdateSound();
    // Stops every effect that has a voice.
    void StopAllSe();
    void PauseBgm();
    void ResumeBgm();
    // Whether the current music played to its end (never for a looping one).
    bool BgmFinished() const;
    // Gives every loaded sound of the sounds list its player, through the host.
    void MakeSePlayers();

    // ---- drawing (zt_game_draw.cpp), once per display frame
    // The play field into the current target: layers with their objects by draw key (larger
    // first, equal keys in step order), the capture objects, the first fade.
    void DrawPlayArea(ZT_DEVICE& device);
    // The full-screen layer: objects outside the game (keys above 100, the HUD, keys of 100 or
    // less), the capture objects, the second fade and the continue, game-over and pause texts.
    void DrawScreenLayer(ZT_DEVICE& device);
    // A play-area-sized quad of the previous play target, placed and tinted by the object.
    void DrawCaptureObject(ZT_DEVICE& device, const ZT_OBJECT& object);

    // ---- stages
    void StartStage(QD_STAGE* next);
    void EndStage();
    void UpdateTimeline();
    void SpawnPending();
    void ClearPending();
    void OnFormationKill(ZT_OBJECT* killer, ZT_OBJECT* dead);

    // ---- collisions and pad vibration
    // Attackers against defenders, attackers against the first two players' graze boxes, wall
    // objects against the solid tiles of the collision layers.
    void CheckCollisions();
    void OnHit(ZT_OBJECT* attacker, ZT_OBJECT* defender);
    void OnWallHit(ZT_BG* layer, ZT_OBJECT* object);
    // Sends both envelopes to the pads, then advances them.
    void UpdateVibration();
    // Clears both envelopes and stops every pad.
    void StopVibration();
    // Pauses (keeping the speeds) or resumes every connected pad's motors.
    void PauseVibration(bool pause);
    // Starts envelope 0 (left motor) or 1 (right): from its current value to target (0-100)
    // over `length` steps, ending after `total` steps.
    void StartVibration(std::int32_t envelope, std::int32_t target, std::int32_t length, std::int32_t total);

    // ---- scenes
    std::int32_t UpdateScene();
    std::int32_t SceneTitle();
    std::int32_t SceneRanking();
    std::int32_t PlayLoadedDemo();
    std::int32_t SceneNameEntry();
    std::int32_t SceneStage();
    std::int32_t SceneReplayFile();
    void SeedRandom();
    bool LoadNextDemo();

    // Takes an object (and what Release frees with it) out of the live, kill and per-step lists.
    void Unlist(ZT_OBJECT* object);
    // The live object with this serial, null for 0 or none.
    ZT_OBJECT* FindSerial(std::int32_t serial) const noexcept;

    std::int32_t PoolSize(std::int32_t pool) const noexcept { return m_poolSize[pool & 1]; }
    ZT_POOL_SLOT& Slot(std::int32_t pool, std::int32_t index) noexcept { return m_pools[pool & 1][index]; }

    // ---- data ------------------------------------------------------------------------------

    std::array<std::int32_t, kSystemWords> systemData{};
    std::array<std::int32_t, kSystemWords> reservedData{};
    std::array<std::int32_t, kSystemWords> reservedBackup{};
    bool firstTimelinePass = false;
    bool halted = false;
    bool drawingEnabled = true;
    bool timeStop = false;
    bool paused = false;
    bool continueScreen = false;
    bool endedEarly = false;
    bool entryRanked = false;
    bool movedRegion = false;
    bool objectsFollow = false;
    std::int32_t regionMoveX = 0, regionMoveY = 0;
    bool offsetFlag = false;
    std::int32_t regionOffsetX = 0, regionOffsetY = 0;
    std::int32_t rankingPosition = 0;
    std::int32_t continuePhase = 0;
    std::int32_t continueCounter = 0;
    std::int32_t pauseSubStep = 0;
    std::int32_t loadSum = 0;
    bool shopRequest = false;
    std::uint32_t shopState = 0;
    bool flashRequest = false;
    const QD_OBJECT* flashObject = nullptr;
    ZT_OBJECT* lifeGaugeObject = nullptr;
    std::int32_t stageFrame = 0;
    std::int32_t scene = 0;
    std::int32_t sceneSub = 0;
    std::int32_t selectedPlayer = 0;
    bool playerChangeRequest = false;
    std::int32_t stageIndex = 0;
    std::int32_t stagesPlayed = 0;
    std::int32_t nextStageOverride = 0;
    std::uint32_t nextSerial = 0;
    std::int32_t quickCount = 0;
    float followX = 0.0f, followY = 0.0f;
    std::int32_t areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0; // play area
    std::int32_t shakeX = 0, shakeY = 0; // hundredths of a pixel
    std::array<ZT_FADE, 2> fades{};
    QD_PROJECT* project = nullptr;
    ZT_SCRIPT_SERVICES* scriptServices = nullptr; // not owned, never null: ownServices unless a test replaces it
    std::unique_ptr<ZT_SCRIPT_SERVICES> ownServices; // the runtime's own
    QD_STAGE* stage = nullptr;
    QD_STAGE_PRIO* mainLayer = nullptr;
    std::mutex lock; // never taken by the runtime itself
    std::int32_t sceneRequest = -1;
    const void* sceneRequestTarget = nullptr;
    std::int32_t rankingCommand = 0;
    std::uint32_t held = 0, pressed = 0, released = 0, previousHeld = 0;
    std::int32_t repeatCounter = 0;
    std::uint32_t repeatMask = 0;
    QD_FONT* systemFont = nullptr;
    const QD_MUSIC* currentMusic = nullptr;
    std::unique_ptr<ZT_MUSIC_STREAM> musicStream; // of the current music, null none
    QD_ARRAY<QD_SOUND*> sounds;
    std::vector<std::unique_ptr<ZT_SE_PLAYER>> sePlayers; // the sounds' players
    QD_ARRAY<ZT_OBJECT*> objects; // live, in allocation order
    QD_ARRAY<ZT_PLAYER*> players; // owned
    QD_ARRAY<ZT_DANMAK*> emitters; // owned
    QD_ARRAY<ZT_OBJECT*> killList;
    QD_ARRAY<ZT_OBJECT*> attackers;
    QD_ARRAY<ZT_OBJECT*> defenders;
    QD_ARRAY<ZT_OBJECT*> spare;
    QD_ARRAY<ZT_OBJECT*> wallObjects;
    std::vector<ZT_OBJECT*> layerDrawList, optimisedDrawList, screenList1, screenList2;
    std::vector<QD_STAGE_PRIO*> layerDraws; // the stage's layers, last first, drawn with the layer list
    bool replaying = false, recording = false, demo = false, nameEntry = false;
    std::array<std::int32_t, 4> replayHeader{0, 0, 0, -1}; // REPLAYA, REPLAYB, REPLAYC, number
    std::int32_t lastReplayNumber = 0;
    std::int32_t demoCountdown = 0;
    std::int32_t demoCounter = 0;
    std::uint32_t vibrationFlags = 0;
    std::array<ZT_VIBRATION, 2> vibration{};
    std::array<std::int32_t, 2> lastIndex{};
    std::array<std::int32_t, 2> liveCount{};

    ZT_HOST* host = nullptr; // not owned; must outlive the manager's steps
    std::vector<std::unique_ptr<ZT_PENDING>> pendingSingles, pendingFormations;
    std::vector<std::unique_ptr<ZT_BG>> backgrounds; // one per scrolling layer of the stage
    std::vector<ZT_BG*> collisionLayers;
    std::unique_ptr<ZT_PHYSICS> physics; // the stage's world, while a stage runs
    const QD_LAYOUT* layout = nullptr; // the stage's HUD layout definition, null none
    std::unique_ptr<ZT_LAYOUT> hud;    // its runtime instance
    std::vector<ZT_DRAW_ENTRY> drawEntries; // the play area's draw list, kept between frames
    std::vector<ZT_OBJECT*> captureDraws;   // capture objects met by a pass
    std::array<std::int32_t, 4> layoutRect{}; // x, y, width, height
    std::int32_t layoutHighlight = -1;        // the ranking cursor of the layout
    bool layoutNameEntry = false;
    std::int32_t layoutCountdown = 0;
    std::int32_t replaySpeed = 1; // 1 to 16
    std::int32_t stepRepeat = 1;
    double stepRate = 1.0;
    std::int32_t gameSpeed = 1;
    bool timeStopThisStep = false;
    std::int32_t stepQuickCount = 0;
    std::int32_t stepLoadSum = 0;
    std::int32_t stepIndex = 0; // the step's index within the frame's batch
    std::int32_t endedStage = -1;
    bool reservedBackedUp = false;

private:
    // Spawns the next members of a queued formation; false when the record must be deleted.
    bool SpawnFormation(ZT_PENDING& record);
    // Stops a replay: restores the reserved data, switches the recorder off, speed 1.
    void StopReplay();
    // Starts a recorded game in the scene: the player, the seeds, recording on.
    void StartRecordedGame(std::int32_t nextScene);
    // Backs the reserved data up and takes the recording's block.
    void TakeRecordedReserved();
    void DeletePlayers();
    // The selected project player takes player 0's place and counters.
    void ChangePlayer();
    // The game's input masks and the repeat counter, all 0.
    void ClearMasks() noexcept;
    // The ranking type of the selected player: 0 to 9.
    std::int32_t RankingType() const noexcept;

    // The pool an object's slot belongs to: critical for an "important" character.
    static std::int32_t PoolOf(const QD_OBJECT* def) noexcept;

    std::array<std::int32_t, 2> m_poolSize{};
    std::array<std::unique_ptr<ZT_POOL_SLOT[]>, 2> m_pools;
};
