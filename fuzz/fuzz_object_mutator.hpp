#pragma once
// A mutator for whole projects that changes what a step's cost is a product of: the counts and
// sizes in character definitions (joints and their control, effect settings and grid divisions,
// physics shapes and their sizes), the hit boxes of sprite patterns, background tip sizes, the
// pools' limits and the screen size, the loop counts and the started tasks of task scripts, the
// lifetimes of barrages and the sizes that image banks declare. A count is raised together with the children or records
// that make it real (enabled effects, shapes with an area, boxes with a size), so the game builds
// what the count asks for instead of skipping empty entries. The tree is parsed, changed and
// written back; 0 when the input is no tree or the result does not fit maxSize.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <random>
#include <string_view>
#include <vector>

#include "QD/qd_hash.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_mng.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_object_eff.hpp"
#include "QD/qd_object_shape.hpp"

namespace fuzz_objects {

// Counts around the editor's ranges, the loaders' bounds and the sizes where products overflow.
inline constexpr std::int32_t kCounts[] = {0, 1, 2, 8, 60, 64, 65, 256, 500, 1024, 2048, 4096, 65536, -1};
inline constexpr std::int32_t kSizes[] = {0, 1, 2, 16, 64, 640, 4096, 8192, 16384, 46341, 1 << 20, 0x7FFFFFFF, -1};
inline constexpr std::int32_t kDivisions[] = {0, 1, 2, 16, 64, 65, 4000, 46340, 65536};
inline constexpr std::int32_t kPools[] = {0, 10, 11, 1000, 5000, 9999, 10000, 10001, 1 << 20};
// Children written for one count; a count above it names only absent entries.
inline constexpr std::int32_t kMostChildren = 2048;

using Random = std::minstd_rand;

template <class T, std::size_t N>
T Pick(Random& random, const T (&values)[N]) {
    return values[random() % N];
}

// The child whose name is `name` (its full hash), or null.
inline QD_NODE* Child(QD_NODE& node, std::string_view name) {
    const std::uint32_t id = QD_NameHash(name);
    for (QD_NODE* child : node.Children()) {
        if (child->Id() == id) {
            return child;
        }
    }
    return nullptr;
}

inline QD_NODE& ChildOrNew(QD_NODE& node, std::string_view name) {
    QD_NODE* child = Child(node, name);
    return child != nullptr ? *child : *node.CreateChild(name);
}

inline QD_NODE& IndexedChildOrNew(QD_NODE& node, std::string_view name, std::int32_t index) {
    return ChildOrNew(node, QD_KeyName("%.*s:%08d", static_cast<int>(name.size()), name.data(), index));
}

// How many children a count asks to be written: the count within [0, kMostChildren].
inline std::int32_t ChildrenFor(std::int32_t count) noexcept {
    return count < 0 ? 0 : count > kMostChildren ? kMostChildren : count;
}

inline void Joints(QD_NODE& object, Random& random) {
    QD_NODE& born = ChildOrNew(object, "BORN");
    // Half of them inverse (0), whose solve is a pass over the chain for each joint; else any of
    // 0 to 4 or none.
    born.WriteInt("CONTROL", random() % 2 == 0 ? 0 : static_cast<std::int32_t>(random() % 6));
    // Joint children absent from the data still make joints: the count alone is the cost.
    born.WriteInt("JOINTNUM", Pick(random, kCounts));
    if (random() % 2 == 0) {
        IndexedChildOrNew(born, "JOINT", 0).WriteInt("MAXDIS", Pick(random, kSizes));
    }
}

inline void Effects(QD_NODE& object, Random& random) {
    const std::int32_t count = Pick(random, kCounts);
    object.WriteInt("EFFECTNUM", count);
    object.WriteInt("EFFDIVX", Pick(random, kDivisions));
    object.WriteInt("EFFDIVY", Pick(random, kDivisions));
    // One kind for all, or the kinds in turn.
    constexpr std::int32_t kKinds = QD_OBJECT_EFF::kAspect + 1;
    const auto kind = static_cast<std::int32_t>(random() % (kKinds + 1));
    for (std::int32_t i = 0; i < ChildrenFor(count); ++i) {
        QD_NODE& effect = IndexedChildOrNew(object, "EFFECT", i);
        effect.WriteInt("INDEX", kind == kKinds ? i % kKinds : kind);
        effect.WriteBool("ENABLED", true);
    }
}

inline void Shapes(QD_NODE& object, Random& random) {
    const std::int32_t count = Pick(random, kCounts);
    object.WriteBool("B2_ENABLE", true);
    object.WriteInt("B2_RIGID", static_cast<std::int32_t>(random() % 3));
    object.WriteInt("B2_SHAPENUM", count);
    const std::int32_t type = random() % 2 == 0 ? QD_OBJECT_SHAPE::kCircle : QD_OBJECT_SHAPE::kRectangle;
    const std::int32_t size = Pick(random, kSizes);
    for (std::int32_t i = 0; i < ChildrenFor(count); ++i) {
        QD_NODE& shape = IndexedChildOrNew(object, "B2_SHAPE", i);
        shape.WriteInt("TYPE", type);
        shape.WriteInt("X", static_cast<std::int32_t>(i % 7) - 3);
        shape.WriteInt("SX0", size);
        shape.WriteInt("SY0", size);
    }
}

// A sprite pattern's attack or defence boxes, all of one size, from the pattern's corner.
inline void Boxes(QD_NODE& pattern, Random& random) {
    const char* prefix = random() % 2 == 0 ? "ATT" : "DEF";
    const std::int32_t count = Pick(random, kCounts);
    pattern.WriteInt(QD_KeyName("%sNUM", prefix), count);
    const auto side = static_cast<float>(Pick(random, kSizes));
    for (std::int32_t i = 0; i < ChildrenFor(count); ++i) {
        pattern.WriteFloat(QD_KeyName("%sX%03d", prefix, i), -side / 2.0f);
        pattern.WriteFloat(QD_KeyName("%sY%03d", prefix, i), -side / 2.0f);
        pattern.WriteFloat(QD_KeyName("%sW%03d", prefix, i), side);
        pattern.WriteFloat(QD_KeyName("%sH%03d", prefix, i), side);
    }
}

inline void Tips(QD_NODE& scroll, Random& random) {
    static constexpr std::int32_t kTips[] = {0, 1, 2, 3, 8, 32, 4096, -1};
    const std::int32_t side = Pick(random, kTips);
    scroll.WriteInt("TIPSIZEX", side);
    scroll.WriteInt("TIPSIZEY", random() % 2 == 0 ? side : Pick(random, kTips));
}

// The cells a script sheet keeps in its packed array; none when it has no array.
inline std::vector<QD_LOGIC> SheetCells(const QD_NODE& sheet) {
    std::vector<QD_LOGIC> cells;
    if (const QD_NODE_RECORD* array = sheet.Find("LOGICARRAY")) {
        for (std::uint32_t at = 0; at + QD_LOGIC::kRecordSize <= array->Size(); at += QD_LOGIC::kRecordSize) {
            cells.push_back(QD_LOGIC::Decode(array->Payload() + at));
        }
    }
    return cells;
}

inline void WriteSheetCells(QD_NODE& sheet, const std::vector<QD_LOGIC>& cells) {
    std::vector<std::uint8_t> bytes(cells.size() * QD_LOGIC::kRecordSize);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].Encode(bytes.data() + i * QD_LOGIC::kRecordSize);
    }
    sheet.WriteInt("LOGICNUM", static_cast<std::int32_t>(cells.size()));
    sheet.WriteInt("NOTHING", 0);
    sheet.WriteArray("LOGICARRAY", bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

inline QD_LOGIC Command(std::int8_t group, std::int8_t index) {
    QD_LOGIC cell{};
    cell.GROUP = group;
    cell.INDEX = index;
    cell.OUTDIR = QD_LOGIC_OUT_DOWN;
    return cell;
}

// A sheet's loop counts: its CTRL "Loop in" cells count a constant; a sheet without one (and
// half the others) becomes a loop over no-wait cells, "Loop in", "Nop", "Loop out", then a
// frame's wait or none, started with the script: the most cells a task may visit a frame.
inline void Loops(QD_NODE& script, Random& random) {
    constexpr std::int8_t kLoopIn = 2, kNop = 0, kLoopOut = 3;
    QD_NODE& sheet = IndexedChildOrNew(script, "SHEET", static_cast<std::int32_t>(random() % 16));
    std::vector<QD_LOGIC> cells = SheetCells(sheet);
    const std::int32_t count = Pick(random, kCounts);
    bool found = false;
    for (QD_LOGIC& cell : cells) {
        if (cell.GROUP == QD_LOGIC_CTRL && cell.INDEX == kLoopIn) {
            cell.PARAM[1] = count;
            cell.PARAM[2] = 0; // the constant, not a variable
            found = true;
        }
    }
    if (!found || random() % 2 == 0) {
        cells = {Command(QD_LOGIC_CTRL, kLoopIn), Command(QD_LOGIC_CTRL, kNop), Command(QD_LOGIC_CTRL, kLoopOut),
                 Command(QD_LOGIC_CTRL, kNop)};
        cells[0].PARAM[1] = count;
        cells[3].WAIT = random() % 2 == 0 ? 2 : 0; // a frame's wait, or straight back to the gate
        cells[3].FRAME = 1;
        sheet.WriteInt("SIZEX", 1);
        sheet.WriteInt("SIZEY", static_cast<std::int32_t>(cells.size()));
        sheet.WriteInt("GATEX", 0);
        sheet.WriteInt("GATEY", 0);
        sheet.WriteBool("AUTOSTART", true);
    }
    WriteSheetCells(sheet, cells);
}

// How many tasks a script starts: sheet 0's program copied to the first `count` sheets, each
// started with the script, or the sheets' start flags set at random.
inline void Tasks(QD_NODE& script, Random& random) {
    static constexpr std::int32_t kTasks[] = {1, 2, 8, 15, 16};
    QD_NODE* source = Child(script, QD_KeyName("SHEET:%08d", 0));
    if (source == nullptr || random() % 4 == 0) {
        for (std::int32_t n = 0; n < 16; ++n) {
            IndexedChildOrNew(script, "SHEET", n).WriteBool("AUTOSTART", random() % 2 == 0);
        }
        return;
    }
    const std::vector<QD_LOGIC> cells = SheetCells(*source);
    const std::int32_t values[] = {QD_ReadInt(*source, "SIZEX", 4), QD_ReadInt(*source, "SIZEY", 4),
                                   QD_ReadInt(*source, "GATEX", -1), QD_ReadInt(*source, "GATEY", 0)};
    const std::int32_t count = Pick(random, kTasks);
    for (std::int32_t n = 1; n < count; ++n) {
        QD_NODE& sheet = IndexedChildOrNew(script, "SHEET", n);
        sheet.WriteInt("SIZEX", values[0]);
        sheet.WriteInt("SIZEY", values[1]);
        sheet.WriteInt("GATEX", values[2]);
        sheet.WriteInt("GATEY", values[3]);
        sheet.WriteBool("AUTOSTART", true);
        WriteSheetCells(sheet, cells);
    }
}

// A barrage's emitter lives LIFEFRAME steps (any int); each entry of its cell adds one.
inline void Lifetime(QD_NODE& barrage, Random& random) {
    static constexpr std::int32_t kFrames[] = {0, 1, 60, 600, 65536, 0x7FFFFFFF, -1};
    barrage.WriteInt("LIFEFRAME", Pick(random, kFrames));
}

// The size an image bank declares before its image is decoded.
inline void ImageSize(QD_NODE& bank, Random& random) {
    const auto side = static_cast<float>(Pick(random, kSizes));
    bank.WriteFloat("SIZEX", side);
    bank.WriteFloat("SIZEY", random() % 2 == 0 ? side : static_cast<float>(Pick(random, kSizes)));
}

inline void Root(QD_NODE& root, Random& random) {
    if (random() % 2 == 0) {
        root.WriteInt(random() % 2 == 0 ? "MAXNORMAL" : "MAXCRITICAL", Pick(random, kPools));
    } else {
        root.WriteInt("SCREENW", Pick(random, kSizes));
        root.WriteInt("SCREENH", random() % 2 == 0 ? Pick(random, kSizes) : Pick(random, kSizes) / 2);
    }
}

// One change to the tree: a character's joints, effects or shapes, a pattern's boxes, a
// background's tips, a script's loops or tasks, a barrage's lifetime, an image bank's size, or
// the project's pools or screen.
inline void ChangeTree(QD_NODE& root, Random& random) {
    std::vector<QD_NODE*> objects, patterns, scrolls, scripts, barrages, banks;
    for (QD_NODE* mng : root.Children()) {
        const QD_NODE_RECORD* kind = mng->Find("MNGID");
        if (kind == nullptr) {
            continue;
        }
        if (kind->Int() == QD_KIND_OBJECT) {
            objects.push_back(mng);
        } else if (kind->Int() == QD_KIND_SCROLL) {
            scrolls.push_back(mng);
        } else if (kind->Int() == QD_KIND_SPRITE) {
            for (std::int32_t i = 0; QD_NODE* pattern = Child(*mng, QD_KeyName("PTN:%08d", i)); ++i) {
                patterns.push_back(pattern);
            }
        } else if (kind->Int() == QD_KIND_SCRIPT) {
            scripts.push_back(mng);
        } else if (kind->Int() == QD_KIND_DANMAK) {
            barrages.push_back(mng);
        }
        if (kind->Int() == QD_KIND_SPRITE || kind->Int() == QD_KIND_SCROLL) {
            for (std::int32_t i = 0; QD_NODE* bank = Child(*mng, QD_KeyName("BANK:%08d", i)); ++i) {
                banks.push_back(bank);
            }
        }
    }
    auto any = [&random](const std::vector<QD_NODE*>& nodes) { return nodes[random() % nodes.size()]; };
    switch (random() % 10) {
    case 0: if (!objects.empty()) Joints(*any(objects), random); return;
    case 1: if (!objects.empty()) Effects(*any(objects), random); return;
    case 2: if (!objects.empty()) Shapes(*any(objects), random); return;
    case 3: if (!patterns.empty()) Boxes(*any(patterns), random); return;
    case 4: if (!scrolls.empty()) Tips(*any(scrolls), random); return;
    case 5: if (!scripts.empty()) Loops(*any(scripts), random); return;
    case 6: if (!scripts.empty()) Tasks(*any(scripts), random); return;
    case 7: if (!barrages.empty()) Lifetime(*any(barrages), random); return;
    case 8: if (!banks.empty()) ImageSize(*any(banks), random); return;
    default: Root(root, random); return;
    }
}

} // namespace fuzz_objects

namespace fuzz_objects {

// The input parsed as a tree, changed by change(root, random) and written back in place; its new
// size, or 0 when the bytes are no tree or the changed tree does not fit.
template <class Change>
std::size_t ChangeInPlace(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed, Change change) {
    if (size < sizeof(QD_NODE_HEADER)) {
        return 0;
    }
    Random random(seed);
    std::vector<std::uint32_t> image((size + 3) / 4);
    std::memcpy(image.data(), data, size);
    try {
        QD_NODE root(QD_NODE::NoBuffer{});
        if (static_cast<std::size_t>(root.Parse(image.data(), size)) != size) {
            return 0;
        }
        change(root, random);
        const std::int32_t written = root.GetSize();
        if (written <= 0 || static_cast<std::size_t>(written) > maxSize) {
            return 0;
        }
        root.Serialize(data);
        return static_cast<std::size_t>(written);
    } catch (const std::exception&) {
        // QD_NODE_ERROR for bytes that are no tree, std::length_error for a tree past its size word.
        return 0;
    }
}

} // namespace fuzz_objects

// The input changed in place by one or two of ChangeTree's changes; its new size, or 0.
inline std::size_t MutateObjectCounts(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned seed) {
    return fuzz_objects::ChangeInPlace(data, size, maxSize, seed, [](QD_NODE& root, fuzz_objects::Random& random) {
        for (std::uint32_t changes = 1 + random() % 2; changes > 0; --changes) {
            fuzz_objects::ChangeTree(root, random);
        }
    });
}
