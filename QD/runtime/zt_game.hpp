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
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "QD/qd_array.hpp"
#include "QD/runtime/zt_capture_images.hpp"
#include "QD/runtime/zt_collide_grid.hpp"
#include "QD/runtime/zt_formation_records.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_object_list.hpp"
#include "QD/runtime/zt_pool_slots.hpp"
#include "QD/runtime/zt_release_batch.hpp"
#include "QD/runtime/zt_run_budget.hpp"
#include "QD/runtime/zt_scene.hpp"
#include "QD/runtime/zt_search_work.hpp"
#include "QD/runtime/zt_script_work.hpp"
#include "QD/runtime/zt_sound.hpp"
#include "QD/runtime/zt_step_requests.hpp"
#include "QD/runtime/zt_warning_tally.hpp"
#include "framework/core/base/memory_ledger.hpp"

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

// An entry of the play area's draw list: a background layer or an object, by draw key.
struct ZT_DRAW_ENTRY {
    float key = 0.0f;
    QD_STAGE_PRIO* layer = nullptr; // null for an object
    ZT_OBJECT* object = nullptr;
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

// ---- the game's state, by concern (members of ZT_GAME below)

// The scripts' variable blocks: System data (zeroed by the title and ranking scenes) and the
// reserved block that lives from game to game. Scripts write both; replays and demos swap the
// reserved block out to the backup and back.
struct ZT_GAME_VARS {
    std::array<std::int32_t, 256> systemData{};
    std::array<std::int32_t, 256> reservedData{};
    std::array<std::int32_t, 256> reservedBackup{};
    bool reservedBackedUp = false; // the reserved block waits in the backup
};

// The scene state machine: the scene, its sub-state and a pending request. The scene handlers
// write it; scripts and the shell's options post requests.
struct ZT_GAME_SCENE {
    ZT_SCENE current = ZT_SCENE::Boot;
    ZT_SCENE_SUB sub = ZT_SCENE_SUB::Start;
    ZT_SCENE_REQUEST request = ZT_SCENE_REQUEST::None;
    const void* requestTarget = nullptr; // what the request will show; non-null: pending
    // A replay file the options chose while a recorded game was finishing: its target, held
    // here (a stage start drops a pending request) until the game is back at the title, or let
    // go at once when the player continues. A newer request replaces it.
    const void* heldReplayTarget = nullptr;
};

// The running stage and the game's way through the stage sequence, with the timeline's queue
// and the stage's world. Written by stage start and end, the timeline, the stage scene and
// scripts (next stage, player change).
struct ZT_GAME_STAGE {
    QD_STAGE* current = nullptr;
    QD_STAGE_PRIO* mainLayer = nullptr;
    std::int32_t frame = 0;        // steps of this stage, time-stop steps not counted
    std::int32_t index = 0;        // into the stage sequence; + 10000 ends the game early
    std::int32_t played = 0;       // stages started in this game
    std::int32_t nextOverride = 0; // -1 the next in sequence, else the index to jump to
    bool firstTimelinePass = false;
    std::int32_t selectedPlayer = 0; // the project player chosen for the game
    bool playerChangeRequest = false; // player 0 becomes the selected player at the next stage
    // Declared first: the records forget their members in it when deleted.
    ZT_FORMATION_MEMBERS formationMembers;
    std::vector<ZT_PENDING*> spentFormations; // finished with every member dead, to be dropped
    std::vector<std::unique_ptr<ZT_PENDING>> pendingSingles;
    std::list<std::unique_ptr<ZT_PENDING>> pendingFormations;
    std::vector<std::unique_ptr<ZT_BG>> backgrounds; // one per scrolling layer of the stage
    std::vector<ZT_BG*> collisionLayers;
    std::unique_ptr<ZT_PHYSICS> physics; // the stage's world, while a stage runs
    // Stages ended in this step, one entry an end: their media are let go at the next stage start,
    // once it holds its own, or when the step ends, so that a start later in the same step takes
    // the pictures they share as they are instead of decoding them again.
    std::vector<QD_STAGE*> endedThisStep;
};

// The step state each stage starts with afresh. Written by the step (load and quick counts, the
// halt of the continue screen), the hits (a halt at the player's last death), the driver and the
// script speed command (rate, repeat); stage start clears it.
struct ZT_GAME_STEP_STAGE {
    bool halted = false; // the step stops after the continue screen
    std::int32_t loadSum = 0;
    std::int32_t quickCount = 0;
    std::int32_t repeat = 1;
    double rate = 1.0;
};

// How the game steps: the speed and batch the driver and scripts set, and what a step counts
// (time stop, load, quick objects). Written by the driver, the step and script speed commands.
struct ZT_GAME_STEP : ZT_GAME_STEP_STAGE {
    bool timeStop = false;
    bool timeStopThisStep = false;
    std::int32_t loadSumThisStep = 0;
    std::int32_t quickCountThisStep = 0;
    std::int32_t gameSpeed = 1;
    std::int32_t index = 0; // the step's index within the frame's batch
    std::int64_t childListVisits = 0; // what the step's children-list inserts looked at

    void StartStage() { static_cast<ZT_GAME_STEP_STAGE&>(*this) = {}; }
};

// The pause menu. Written by the step (pause and unpause presses).
struct ZT_GAME_PAUSE {
    bool paused = false;
    std::int32_t subStep = 0; // 1 for the one step between the unpause press and the unpause
};

// Requests a step acts on: shop (a collected SHOPEXEC item), flash (scripts). Written by
// collisions and scripts, cleared by the step.
struct ZT_GAME_REQUESTS {
    bool shop = false;
    std::uint32_t shopState = 0;
    bool flash = false;
    const QD_OBJECT* flashObject = nullptr; // what replaces every object that reacts to flashes
};

// The play area: its rectangle, the camera's follow offset, the screen shake and the main
// region's moves. Written by stage start, the step and scripts (display and shake commands).
struct ZT_GAME_AREA {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    float followX = 0.0f, followY = 0.0f;
    std::int32_t shakeX = 0, shakeY = 0; // hundredths of a pixel
    bool movedRegion = false;
    bool objectsFollow = false;
    std::int32_t regionMoveX = 0, regionMoveY = 0;
    bool offsetFlag = false;
    std::int32_t regionOffsetX = 0, regionOffsetY = 0;
};

// The game's input masks and the shared repeat counter. Written by UpdateInput.
struct ZT_GAME_INPUT {
    std::uint32_t held = 0, pressed = 0, released = 0, previousHeld = 0;
    std::int32_t repeatCounter = 0;
    std::uint32_t repeatMask = 0;
};

// How the last game ended and where it ranked; the ranking screen's command and the name entry.
// Written by the scenes and scripts (ranking commands).
struct ZT_GAME_RANKING {
    bool endedEarly = false;
    bool entryRanked = false;
    bool nameEntry = false; // the name-entry stage is running
    std::int32_t position = 0;
    std::int32_t command = 0; // the last ranking command of a script, 0 none
};

// The continue and game-over screen. Written by the player's death and UpdateContinue.
struct ZT_GAME_CONTINUE {
    bool showing = false;
    std::int32_t phase = 0;   // 0 waiting, 1 counting down, 2 game over
    std::int32_t counter = 0; // steps left in the phase
};

// Recording, replay and demo: the mode flags, the header values a recording carries, the demo
// timing and the playback speed. Written by the scenes, the shell's options and scripts.
struct ZT_GAME_REPLAY {
    bool replaying = false, recording = false, demo = false;
    std::array<std::int32_t, 4> header{0, 0, 0, -1}; // REPLAYA, REPLAYB, REPLAYC, number
    std::int32_t lastNumber = 0;
    std::int32_t demoCountdown = 0;
    std::int32_t demoCounter = 0;
    std::int32_t speed = 1; // 1 to 16
};

// Sound effects and music. Written by the sound calls (zt_game_sound.cpp).
struct ZT_GAME_SOUND {
    const QD_MUSIC* currentMusic = nullptr;
    std::unique_ptr<ZT_MUSIC_STREAM> musicStream; // of the current music, null none
    QD_ARRAY<QD_SOUND*> sounds;
    std::vector<std::unique_ptr<ZT_SE_PLAYER>> sePlayers; // the sounds' players
};

// The live objects, players and emitters and the lists each step rebuilds from them; the pools'
// counters. Written by the pools, the step and object updates.
struct ZT_GAME_LISTS {
    ZT_OBJECT_LIST objects; // live, in allocation order
    QD_ARRAY<ZT_PLAYER*> players; // owned
    QD_ARRAY<ZT_DANMAK*> emitters; // owned; the removed ones among them until the next sweep
    std::int32_t removedEmitters = 0; // removed, still in the list
    bool emitterPass = false;         // the step is updating the emitters: the list keeps its places
    std::int64_t emitterRemovalVisits = 0; // emitters RemoveDanmaks looked at, for tests
    std::int64_t formationStopVisits = 0;  // formations a stop looked at, for tests
    QD_ARRAY<ZT_OBJECT*> killList;
    QD_ARRAY<ZT_OBJECT*> attackers;
    QD_ARRAY<ZT_OBJECT*> defenders;
    QD_ARRAY<ZT_OBJECT*> spare;
    QD_ARRAY<ZT_OBJECT*> wallObjects;
    std::uint32_t nextSerial = 0;
    std::array<std::int32_t, 2> lastIndex{}; // per pool, the slot taken last
    std::array<std::int32_t, 2> liveCount{}; // per pool
    ZT_OBJECTS_MADE made; // over the game: the scripts are charged what theirs took
    ZT_OBJECT* lifeGaugeObject = nullptr;
};

// What the collision pass of the last step did, and what bounds it. Written by the collision pass
// alone (zt_game_collide.cpp), which clears the counts as it starts; a test or a fuzz target reads
// the counts and may set onHit to watch each attacker-defender hit just before it is resolved.
struct ZT_COLLIDE_WORK {
    // Attacker-defender pairs the broad phase may hand out a step, exactly: the attacker whose
    // look would pass it and the step's remaining attackers are not tested. Only a crowd of
    // thousands of boxes that all overlap reaches it.
    static constexpr std::int64_t kMaxPairTests = 1'000'000;
    // Box-against-box tests a step (hits and grazes); past it no more boxes overlap that step.
    static constexpr std::int64_t kMaxBoxTests = 4'000'000;

    std::int64_t pairTests = 0;
    std::int64_t boxTests = 0;
    std::int64_t hits = 0;
    bool warned = false; // a cap was reached in this game and said so
    std::function<void(const ZT_OBJECT& attacker, const ZT_OBJECT& defender)> onHit;
    ZT_COLLIDE_GRID grid;
    std::vector<std::int32_t> candidates;
};

// What the draw passes draw: the lists the step fills, the two fades and the drawing switch.
// Written by the step, the draw passes and scripts (fades).
struct ZT_GAME_DRAW {
    bool drawingEnabled = true;
    std::vector<ZT_OBJECT*> layerDrawList, optimisedDrawList, screenList1, screenList2;
    std::vector<QD_STAGE_PRIO*> layerDraws; // the stage's layers, last first, drawn with the layer list
    std::vector<ZT_DRAW_ENTRY> drawEntries; // the play area's draw list, kept between frames
    std::vector<ZT_OBJECT*> captureDraws;   // capture objects met by a pass
    std::array<ZT_FADE, 2> fades{};
    bool tileLimitWarned = false; // a layer went undrawn past the frame's tiles (warned once)
    std::int64_t tilesDrawn = 0;  // tiles the last frame's layers visited
};

// The state the HUD's parts share with the scenes, which each stage starts with afresh.
struct ZT_GAME_HUD_STAGE {
    std::int32_t highlight = -1; // the ranking cursor of the layout
    bool nameEntry = false;      // the layout runs the name entry; it clears this when done
    std::int32_t countdown = 0;  // steps before the name entry closes, 0 none
};

// The stage's HUD layout and the state its parts share with the scenes. Written by stage start,
// the layout's update and the name-entry scene.
struct ZT_GAME_HUD : ZT_GAME_HUD_STAGE {
    QD_FONT* systemFont = nullptr;
    const QD_LAYOUT* layout = nullptr;   // the stage's HUD layout definition, null none
    std::unique_ptr<ZT_LAYOUT> instance; // its runtime instance
    std::array<std::int32_t, 4> rect{};  // x, y, width, height

    void StartStage() { static_cast<ZT_GAME_HUD_STAGE&>(*this) = {}; }
};

// Pad vibration: the two envelopes and which run. Written by the vibration calls.
struct ZT_GAME_VIBRATION {
    std::uint32_t flags = 0; // bit 0 envelope A runs, bit 1 envelope B
    std::array<ZT_VIBRATION, 2> envelopes{};
};

class ZT_GAME {
public:
    enum Pool : std::int32_t { kNormal = 0, kCritical = 1 };
    static constexpr std::int32_t kSystemWords = std::tuple_size_v<decltype(ZT_GAME_VARS::systemData)>;
    static constexpr std::int32_t kMinPool = 10;
    static constexpr std::int32_t kMaxPool = 10000;

    // Makes both pools (MAXNORMAL and MAXCRITICAL slots, kept within 10 to 10000) and zeroes
    // the rest. The project must outlive the manager. `reserved`: the fixed holdings charged
    // before the game's pictures and sounds were loaded, which the game takes over.
    explicit ZT_GAME(QD_PROJECT& project, hvn::LedgerCharge reserved = {});
    // The game's fixed holdings for a project (see m_fixedHoldings), known before it is made.
    static std::int64_t FixedHoldingBytes(const QD_PROJECT& project) noexcept;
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
    // Starts an emitter for the owner; null when the owner is null or the run-time budget refuses it.
    ZT_DANMAK* AddDanmak(const QD_DANMAK* barrage, const QD_OBJECT* bullet, ZT_OBJECT* owner);
    // Removes the owner's emitters: they stop at once, give their charge back and leave the list
    // at the next sweep; the others keep their order. Costs what the owner holds.
    void RemoveDanmaks(ZT_OBJECT* owner);
    // Deletes the removed emitters and, with `finished`, the finished ones their task let go.
    void SweepEmitters(bool finished);
    // Releases everything a stage or game left behind.
    void Cleanup();

    // ---- the game step
    // One fixed step of 1/FPS second, then EndStep; needs the host.
    void Step();
    // Hands the host the step's last request of each costly kind (ZT_STEP_REQUESTS): the screen
    // mode, the play targets (not when they already have the size asked), the music's close and
    // open, and the language's texts (not when the host already has the index asked); a cell's
    // screen change or language change waits for it. Starts the voices of the sound effects the
    // step asked to play, once each. Then deletes the emitters the step removed and releases the
    // media of the stages the step ended.
    // Step calls it; a caller that runs cells outside Step calls it as the step would.
    void EndStep();
    // The costly requests of a step's cells and the stage's; each acts at EndStep.
    void RequestScreenMode(bool screenSize, bool centre);
    void RequestPlayTargets(std::int32_t width, std::int32_t height, bool force);
    // The texts' language (-1 automatic, 0, 1); LanguageIndex reads it at once.
    void RequestLanguage(std::int32_t index);
    // The language asked in this step, else the host's (-1 when no host).
    std::int32_t LanguageIndex() const;
    // Deletes the play targets at once; a pending remake is dropped.
    void DeletePlayTargets();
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
    // when the project has NODEMOSOUND. The effect's fade and volume word change at once; its
    // voice starts at EndStep, once however often the step asked, with the last request's loop.
    void PlaySe(const QD_SOUND* sound, std::int32_t mode, std::int32_t frames, std::int32_t loop);
    // Mode 0 plays the music, silent at first and at full volume after `frames` steps (a null
    // music closes the current one; with keep, the current music plays on); mode 1 fades the
    // current music out. One music plays at a time. The music is current at once; its stream is
    // opened, and the one before closed, at EndStep (a music that does not open is dropped then).
    void PlayBgm(const QD_MUSIC* music, std::int32_t mode, std::int32_t frames, std::int32_t loop, std::int32_t keep);
    // The step's fades of the current music and of every sound effect.
    void UpdateSound();
    // Stops every effect that has a voice, and drops the starts the step asked for so far.
    void StopAllSe();
    void PauseBgm();
    void ResumeBgm();
    // Whether the current music played to its end (never for a looping one).
    bool BgmFinished() const;
    // Gives every loaded sound of the sounds list its player, through the host: the sounds decode
    // side by side (ZT_SE_DECODES), each charged to the memory ledger before it decodes, and get
    // their voices in the list's order; the sounds of one file's bytes decode once and share its
    // samples; a sound's file bytes are dropped once decoded. What the limit or the
    // per-sound bound refuses is named once and has no player. An exception a decode threw is
    // thrown here, in the sounds' order.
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
    // Ends the current stage; its media are released by the next start or when the step ends.
    void EndStage();
    // Releases the media of the stages ended since the last call.
    void ReleaseEndedStages();
    void UpdateTimeline();
    void SpawnPending();
    void ClearPending();
    // A pending formation of the group (null: none), charged to the run-time budget; null when
    // the budget refuses it.
    std::unique_ptr<ZT_PENDING> NewFormation(const QD_GROUP* group);
    // Appends the record to the pending formations.
    void QueueFormation(std::unique_ptr<ZT_PENDING> record);
    // Marks the record finished (all its members appeared, or its owner stopped it); one whose
    // members all died already is dropped at the next formation member's death.
    void FinishFormation(ZT_PENDING& record);
    // A formation member died (killer null: it left the play area): its record is lost, or on
    // the last member's death by a killer gives its bonus; every finished record whose members
    // all died is dropped. Costs what the dead member's record and the dropped ones hold.
    void OnFormationKill(ZT_OBJECT* killer, ZT_OBJECT* dead);
    std::int64_t formationKillVisits = 0; // records a member's death looked at, for tests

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
    ZT_SCENE_RUN UpdateScene();
    // The options ask for the replay file in the project's user file. While a recorded game is
    // finishing (continue or GAME OVER screen, ending, name entry) the request waits until the
    // game has been ranked, saved and is back at the title, instead of closing it unsaved.
    void RequestReplayFile(const void* target);
    // The held replay becomes the pending request, unless a newer request is pending: at the
    // title, and when the player continues (the game goes on, so it is not finishing after all).
    // True when it let one go.
    bool ReleaseHeldReplay();
    ZT_SCENE_RUN SceneTitle();
    ZT_SCENE_RUN SceneRanking();
    ZT_SCENE_RUN PlayLoadedDemo();
    ZT_SCENE_RUN SceneNameEntry();
    ZT_SCENE_RUN SceneStage();
    ZT_SCENE_RUN SceneReplayFile();
    void SeedRandom();
    bool LoadNextDemo();

    // Takes an object (and what Release frees with it) out of the live, kill and per-step lists.
    void Unlist(ZT_OBJECT* object);
    // The live object with this serial, null for 0 or none.
    ZT_OBJECT* FindSerial(std::int32_t serial) const noexcept;
    // The objects that named this one as their parent when the release batch began, in list
    // order; some may have been freed or unlisted since (IsListed). Only while objects are being
    // freed (a release batch is open).
    const std::vector<ZT_OBJECT*>& ChildrenOf(const ZT_OBJECT& parent);
    // False for an object Unlist took out during the open release batch.
    bool IsListed(const ZT_OBJECT& object) const { return !m_release.IsUnlisted(&object); }
    // Frees in one batch what the calls between open and close free (ZT_RELEASE_BATCH).
    void OpenRelease() noexcept { m_release.Open(); }
    void CloseRelease();

    std::int32_t PoolSize(std::int32_t pool) const noexcept { return m_pools[pool & 1].Size(); }
    // The pool's slots made so far; those past them were never handed out.
    const ZT_POOL_SLOTS& Slots(std::int32_t pool) const noexcept { return m_pools[pool & 1]; }

    // ---- data ------------------------------------------------------------------------------
    // Links: the project and host outlive the manager; scripts reach the runtime through the
    // services (ownServices unless a test replaces them).
    QD_PROJECT* project = nullptr;
    ZT_SCRIPT_SERVICES* scriptServices = nullptr; // not owned, never null
    std::unique_ptr<ZT_SCRIPT_SERVICES> ownServices; // the runtime's own
    std::mutex lock; // never taken by the runtime itself
    ZT_HOST* host = nullptr; // not owned; must outlive the manager's steps

    ZT_GAME_VARS vars;
    ZT_GAME_SCENE scene;
    ZT_GAME_STAGE stage;
    ZT_GAME_STEP step;
    ZT_GAME_PAUSE pause;
    ZT_GAME_REQUESTS requests;
    ZT_GAME_AREA area;
    ZT_GAME_INPUT input;
    ZT_GAME_RANKING ranking;
    ZT_GAME_CONTINUE continueScreen;
    ZT_GAME_REPLAY replay;
    ZT_GAME_SOUND sound;
    ZT_GAME_LISTS lists;
    ZT_COLLIDE_WORK collide;
    ZT_GAME_DRAW draw;
    ZT_CAPTURE_IMAGES captureImages; // the capture characters' images, shared
    ZT_GAME_HUD hud;
    ZT_GAME_VIBRATION vibration;
    // What the objects' costly parts, the emitters and the pending formations hold of the step's
    // work and of memory. Written by object creation, the object update (patterns, joint steps),
    // the release, and the emitters' and formations' records as they come and go.
    ZT_RUN_BUDGET budget;
    ZT_STEP_REQUESTS deferred;
    // What bounded searches visited (counted only; see ZT_SEARCH_WORK).
    ZT_SEARCH_WORK search;
    // The cells the step's scripts visit, and which objects' scripts wait past the step's limit.
    // Written by the step and the object update.
    ZT_SCRIPT_WORK scriptWork;
    // Warnings the data can raise over and over: said once, then counted (flushed at a stage's end).
    ZT_WARNING_TALLY warnings;

private:
    // The step itself, without EndStep.
    void RunStep();
    // The music part of EndStep: the old stream closed, the new one opened and played.
    void ApplyMusicRequest();
    // The sound-effect part of EndStep: each voice the step played starts once.
    void ApplySePlays();
    // Says once a game that a step's collision tests reached a cap (ZT_COLLIDE_WORK).
    void WarnCollideCap();
    // Deletes every emitter, removed or not.
    void DeleteEmitters();
    static constexpr float kEdge = 32.0f; // placements appear this far outside the play area
    // Spawns the next members of a queued formation; false when the record must be deleted.
    bool SpawnFormation(ZT_PENDING& record);
    // Stops a replay: restores the reserved data, switches the recorder off, speed 1.
    void StopReplay();
    // Starts a recorded game in the scene: the player, the seeds, recording on.
    void StartRecordedGame(ZT_SCENE nextScene);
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

    // CreateObject's two halves around the segments of the object's joints: the object with its
    // script, effects and joints (null for a null definition or a full pool), then its body and
    // kind.
    ZT_OBJECT* BeginObject(const QD_OBJECT* def, const QD_SCRIPT* scriptOverride);
    void EndObject(ZT_OBJECT& o);
    // FreeObject's two halves around an object's children: the first one false (and nothing
    // done) for an object not handed out or already back in its pool.
    bool BeginFree(ZT_OBJECT* object);
    void EndFree(ZT_OBJECT* object);

    ZT_RELEASE_BATCH m_release;
    // The children lists' nodes, kept from step to step; made before the pools, whose objects'
    // lists give them back when they go. A step's lists hold each object at most twice (the entry
    // of the step before stays until its parent's update), so twice the slots are kept.
    QD_LLIST<ZT_OBJECT*>::SPARE m_childNodes;
    std::array<ZT_POOL_SLOTS, 2> m_pools;
    // The pools, the cells their objects copy for free and the run-time budget's bytes, charged
    // whole at the start and never refused: their bounds are the game's own, alike on every
    // machine, so that a replay plays the same. Charged before the assets load (ZT_DRIVER), so the
    // pictures and sounds get what the limit leaves.
    hvn::LedgerCharge m_fixedHoldings;
};
