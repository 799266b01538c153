// The large game's assets and files.
#include "tools/demogame/demo_large.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/qd_stage.hpp"
#include "sys/machine/address_space.hpp"
#include "tools/demogame/demo_assets.hpp"
#include "tools/demogame/demo_audio.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/demogame/demo_sheet_png.hpp"

namespace demogame {

namespace {

// A sheet is bands of this many rows: its first band its own, the others from a pool of distinct
// bands of its width. Joining them costs next to nothing, so the sheets are made in a moment while
// each still compresses as real art does.
constexpr std::int32_t kBandRows = 32;
// Bands in the pool of each side length, so the two sides together need 32. MakeLargeFiles also
// takes its band picks modulo this number.
constexpr std::int32_t kPoolBands = 16;
// The order matters: MakeLargeFiles keeps the pool of side kSides[0] at indices 0 to 15 and that
// of kSides[1] from 16 on, and it picks offset 0 for small sheets.
constexpr std::array<std::int32_t, 2> kSides{kLargeSmallSide, kLargeBigSide};

// Every sheet is shown from the stage's first frames on.
constexpr std::int32_t kSheetTime = 1;
// A timed placement puts an object this far above the play area (the runtime's ZT_GAME::kEdge),
// at the placement's x; the object's own spawn offset takes it down to its place.
constexpr std::int32_t kPlacementAbove = 32;
// Frames between two of the sounds the stage plays.
constexpr std::int32_t kSoundInterval = 8;

// `format` must hold exactly one int conversion. The buffer takes 63 characters and a terminator;
// snprintf cuts a longer name short instead of overrunning it.
std::string Numbered(const char* format, std::int32_t n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// 0.5 to 1.9 s, every length of the range once in each 150 sounds (61 is prime to 150): three
// minutes each 150.
double SoundSeconds(std::int32_t index) {
    // Multiplying by 61 modulo 150 visits each remainder once, so lengths jump about instead of
    // rising with the index. Sound 0 gives 0.5 s, sound 1 gives 0.5 + 1.4 * 61 / 149, about 1.07
    // s, and sound 150 is as long as sound 0. Dividing by 149 makes the largest remainder land on
    // 1.9 s.
    return 0.5 + 1.4 * static_cast<double>(index * 61 % kLargeSounds) / (kLargeSounds - 1);
}

// Runs work(0) to work(count - 1) on one thread a hardware thread; the first failure is thrown.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& work) {
    // Hands out the indices: a thread takes the next one when it finishes a job, so long and short
    // jobs balance out and no index runs twice.
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex lock;
    const auto run = [&] {
        // The try stands inside the loop, so after a failure the remaining jobs still run before
        // the caller sees the exception.
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                // Two workers may fail at once; under the lock the first stores its exception and
                // later ones are dropped.
                const std::lock_guard hold(lock);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    };
    {
        // The jthreads join when this block closes. That lets `failure` be read below without the
        // lock, and it keeps the locals that `run` captures by reference alive while a thread uses
        // them.
        std::vector<std::jthread> threads;
        // No more threads than jobs; a count of 0 starts none and returns at once.
        const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(hvn::sys::machine::UsableProcessors()));
        for (std::size_t t = 0; t < n; ++t) {
            threads.emplace_back(run);
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Called at the start of LargeSheets and LargeSoundNames, so the functions built on them reject a
// bad factor before they make anything.
void CheckFactor(std::int32_t factor) {
    if (!IsLargeFactor(factor)) {
        throw hvn::Error(U"demogame: the large game's size factor is 1, 2 or 4");
    }
}

} // namespace

bool IsLargeFactor(std::int32_t factor) { return factor == 1 || factor == 2 || factor == 4; }

// Small sheets come first, then the big ones: at factor 1, sheets 0 to 19 are 1024 wide and 20 to
// 25 are 2048. Grid places run row by row, so sheet 13 is in column 1, row 1, at (32, 32). At
// factor 4 the 104 sheets take 9 rows of 12, which is 384 x 288 pixels.
std::vector<LargeSheet> LargeSheets(std::int32_t factor) {
    CheckFactor(factor);
    std::vector<LargeSheet> sheets;
    const std::int32_t small = kLargeSmallSheets * factor;
    const std::int32_t count = small + kLargeBigSheets * factor;
    for (std::int32_t i = 0; i < count; ++i) {
        sheets.push_back({Numbered("img/large/sheet%03d.png", i), i < small ? kLargeSmallSide : kLargeBigSide,
                          i % kLargeGridColumns * kLargeShownSide, i / kLargeGridColumns * kLargeShownSide});
    }
    return sheets;
}

// Index i here is the same sound as index i in AddLargeArt and MakeLargeFiles, which is how the
// project's names and the archive's files match.
std::vector<std::string> LargeSoundNames(std::int32_t factor) {
    CheckFactor(factor);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < kLargeSounds * factor; ++i) {
        names.push_back(Numbered("se/large/se%03d.ogg", i));
    }
    return names;
}

// The stage lookup and the factor check both come before the first Make, so a throw from either
// leaves the project as it was. Asset ids are a fixed base plus the index, so an asset keeps its
// id whatever the factor.
void AddLargeArt(QD_PROJECT& project, std::int32_t factor) {
    auto* stage = project.FindMngAs<QD_STAGE>(guid::ST_STAGE1);
    if (stage == nullptr) {
        throw hvn::Error(U"demogame: the large game's art goes on the demo's stage 1");
    }
    // Appends to the stage's placement list; the object is referred to by GUID.
    const auto place = [stage](std::int32_t object, std::int32_t time, std::int32_t x) {
        auto p = std::make_unique<QD_STAGE_PLACE>();
        p->TYPE = 0;
        p->TIME = time;
        p->MODE = 0;
        p->OBJECTGUID = {object, nullptr};
        p->POSX = x;
        stage->places.push_back(std::move(p));
    };
    const std::vector<LargeSheet> sheets = LargeSheets(factor);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const LargeSheet& sheet = sheets[i];
        const auto n = static_cast<std::int32_t>(i);
        const std::string title = Numbered("LARGE%03d", n);
        QD_SPRITE& sprite = Make<QD_SPRITE>(project, guid::SPR_LARGE + n, ("SPR_" + title).c_str());
        for (std::int32_t b = 0; b < QD_SPRITE::kBankCount; ++b) {
            sprite.Bank(b).COLORKEY = 0; // opaque art, no keying
        }
        QD_TEXTURE& bank = sprite.Bank(0);
        bank.IMAGENAME = sheet.name;
        bank.SIZEX = bank.SIZEY = static_cast<float>(sheet.side);
        // The sheet's single pattern, 32 x 32 with its centre at 16. Because of that centre, the
        // placement below adds half a shown side to both coordinates.
        QD_SPRITE_PATTERN shown;
        shown.RW = shown.RH = static_cast<float>(kLargeShownSide);
        shown.CX = shown.CY = static_cast<float>(kLargeShownSide) / 2.0f;
        sprite.patterns.push_back(std::move(shown));

        QD_OBJECT& object = Make<QD_OBJECT>(project, guid::CH_LARGE + n, ("CH_" + title).c_str());
        object.role = QD_OBJKIND_USER; // no hits
        object.ATTRIB = 1u << 7;       // never vanishes by itself
        // Patterns are numbered from 1, so this is the one pattern pushed above.
        object.PARAM[QD_OBJPARAM_PATTERN] = 1;
        object.PARAM[QD_OBJPARAM_LIFE] = 1;
        // Cancels the height the placement starts at, then goes down to the centre of the grid
        // cell. For sheet 13, playY is 32 and the offset 32 + 32 + 16 = 80; from -32 that ends at
        // 48, the middle of the row from 32 to 64.
        object.PARAM[QD_OBJPARAM_SPAWNY] = kPlacementAbove + sheet.playY + kLargeShownSide / 2;
        object.sprites.Add({sprite.GUID, nullptr});
        object.STRENABLED = false;
        object.FONTGUID = 0;
        place(object.GUID, kSheetTime, sheet.playX + kLargeShownSide / 2);
    }
    const std::vector<std::string> sounds = LargeSoundNames(factor);
    std::vector<std::int32_t> played;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const auto n = static_cast<std::int32_t>(i);
        QD_SOUND& sound = Make<QD_SOUND>(project, guid::SE_LARGE + n, Numbered("SE_LARGE%03d", n).c_str());
        sound.VOLUME = 100;
        sound.SOUNDNAME = sounds[i];
        // The first 12 sounds are played whatever the factor; the others are just part of the
        // project.
        if (n < kLargePlayedSounds) {
            played.push_back(sound.GUID);
        }
    }
    // The script is added under its own GUID, and the player object below refers to it by that
    // GUID.
    AddSoundPlayerScript(project, guid::SC_LARGE_SOUNDS, played, kSoundInterval);
    QD_OBJECT& player = Make<QD_OBJECT>(project, guid::CH_LARGE_SOUNDS, "CH_LARGE_SOUNDS");
    player.role = 13;
    player.ATTRIB = 1u << 5 | 1u << 8; // outside the game, not drawn
    player.scripts.Add({guid::SC_LARGE_SOUNDS, nullptr});
    player.STRENABLED = false;
    player.FONTGUID = 0;
    place(player.GUID, 0, 0);
    // A constant, not a count of what was added, so it is the same for each factor.
    project.GUIDCOUNTER = kLargeGuidCounter;
}

// Works in two parallel passes: the first makes the sounds and compresses the bands, the second
// joins bands into sheets. The result lists the sheets, then the sounds, each in index order
// however the threads ran. Without `audio` there are no sound jobs and the band jobs start at 0.
std::vector<std::pair<std::string, Bytes>> MakeLargeFiles(std::int32_t factor, bool audio) {
    const std::vector<LargeSheet> sheets = LargeSheets(factor);
    const std::vector<std::string> soundNames = audio ? LargeSoundNames(factor) : std::vector<std::string>{};
    std::vector<Bytes> sounds(soundNames.size());
    std::vector<PngBand> pool(kSides.size() * kPoolBands);
    std::vector<PngBand> own(sheets.size());
    // The sounds first: they take longest.
    const std::size_t poolStart = sounds.size(), ownStart = poolStart + pool.size();
    // One job range covers three kinds of work. At factor 1 with audio, jobs 0 to 149 are sounds,
    // 150 to 181 pool bands and 182 to 207 the sheets' own bands. The vectors have their full size
    // beforehand and each job writes just its own element, so no lock is needed.
    ParallelFor(ownStart + own.size(), [&](std::size_t job) {
        if (job < poolStart) {
            const auto n = static_cast<std::int32_t>(job);
            sounds[job] = MakeLargeSound(n, SoundSeconds(n));
        } else if (job < ownStart) {
            const std::size_t k = job - poolStart;
            const std::int32_t side = kSides[k / kPoolBands];
            pool[k] = DeflateBand(DrawArtBand(side, kBandRows, static_cast<std::uint32_t>(side * 64) + static_cast<std::uint32_t>(k)));
        } else {
            const std::size_t s = job - ownStart;
            own[s] = DeflateBand(DrawArtBand(sheets[s].side, kBandRows, 0x10000u + static_cast<std::uint32_t>(s)));
        }
    });
    std::vector<Bytes> pictures(sheets.size());
    // Must be a separate pass: it reads pool bands of any index, and the first ParallelFor returns
    // only once they are all made. From here on the pool is read-only and shared by pointer.
    ParallelFor(sheets.size(), [&](std::size_t s) {
        const std::size_t poolOfSide = sheets[s].side == kLargeSmallSide ? 0 : kPoolBands;
        std::vector<const PngBand*> bands{&own[s]};
        // Starts at 1 because the sheet's own band is the first. A 1024 sheet takes 31 bands from
        // the pool, a 2048 sheet 63.
        for (std::int32_t b = 1; b < sheets[s].side / kBandRows; ++b) {
            // A step of 3 shares no factor with 16, so a sheet goes through the whole pool before
            // it repeats a band, and s * 5 shifts the start from sheet to sheet. Sheet 2 takes 13,
            // then 0, then 3. Sheets whose numbers differ by 16 use the same order.
            bands.push_back(&pool[poolOfSide + (s * 5 + static_cast<std::size_t>(b) * 3) % kPoolBands]);
        }
        pictures[s] = JoinBands(bands);
    });
    std::vector<std::pair<std::string, Bytes>> files;
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        files.emplace_back(sheets[s].name, std::move(pictures[s]));
    }
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        files.emplace_back(soundNames[i], std::move(sounds[i]));
    }
    return files;
}

} // namespace demogame
