// Arbitrary bytes as a task script: sheets of random sizes, gates and cells (96-byte records) are
// saved, loaded back in runtime mode and linked against a project holding one asset of each kind
// the commands name (GUIDs 1-6); objects running the script are then stepped 1,000 times, with
// the runtime's event tasks started along the way. Whatever the cells hold, the interpreter stays
// inside its sheets, records and pools.
#include <cstdint>
#include <cstring>
#include <vector>

#include "QD/qd_danmak.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_path.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/interpreter/zt_script.hpp"

namespace {

// Turns one input into a script, a small project and a running game, then steps the game's
// objects. A single Bytes cursor feeds the choices in sequence: sheets, pool size, path points,
// attributes, objects, and last the event byte. Adding or moving a read therefore changes what
// existing inputs mean, and the sheet part must stay in step with WriteScriptSeeds. Input that
// runs out reads as zeros and the run still goes its full length.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }
    // All or nothing: on a short remainder the cursor stays put, so those bytes still feed later
    // Next() calls.
    bool Take(std::uint8_t* out, std::size_t n) {
        if (m_size - m_at < n) {
            return false;
        }
        std::memcpy(out, m_data + m_at, n);
        m_at += n;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    // Never passes m_size, so the subtraction in Take() cannot wrap.
    std::size_t m_at = 0;
};

template <class T>
T* Add(QD_PROJECT& project, std::int32_t guid) {
    T* mng = new T();
    mng->GUID = guid;
    mng->owner = &project;
    project.managers.Add(mng);
    return mng;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);

    // The editor's view of the script, from the bytes.
    QD_SCRIPT source;
    const std::uint8_t used = in.Next() | 1; // sheet 0 always
    for (std::int32_t n = 0; n < 8; ++n) {
        if ((used & (1u << n)) == 0) {
            continue;
        }
        // Bits 0-5 are sheets 0-5, bit 6 is sheet 11 and bit 7 sheet 14: a first byte of 0x40
        // becomes 0x41 and fills sheets 0 and 11.
        const std::int32_t sheetNo = n < 6 ? n : (n == 6 ? 11 : 14);
        QD_SHEET& sheet = source.sheets[static_cast<std::size_t>(sheetNo)];
        const std::int32_t w = 1 + in.Next() % 8;
        const std::int32_t h = 1 + in.Next() % 8;
        sheet.Reset(w, h);
        // Taken modulo the size just read, so the gate lies inside the sheet.
        sheet.GATEX = in.Next() % w;
        sheet.GATEY = in.Next() % h;
        sheet.AUTOSTART = (in.Next() & 1) != 0;
        for (QD_LOGIC& cell : sheet.cells) {
            std::uint8_t record[QD_LOGIC::kRecordSize];
            if (!in.Take(record, sizeof record)) {
                // The remaining cells stay as Reset() left them.
                break;
            }
            cell = QD_LOGIC::Decode(record);
        }
    }
    QD_NODE node;
    source.Save(node);

    QD_PROJECT project;
    // Set before script->Load() below, which is to read the tree in runtime mode.
    project.runtimeMode = true;
    project.MAXNORMAL = 10 + in.Next() % 40;
    project.MAXCRITICAL = 10;
    auto* def = Add<QD_OBJECT>(project, 1);
    auto* path = Add<QD_PATH>(project, 2);
    Add<QD_DANMAK>(project, 3);
    Add<QD_GROUP>(project, 4);
    Add<QD_SOUND>(project, 5);
    auto* script = Add<QD_SCRIPT>(project, 6);
    for (std::int32_t i = 0; i < 3; ++i) {
        QD_PATH_POINT point;
        // Through int8_t, so that coordinates and frame counts can be negative: 0xFF gives -1.
        point.POSX = static_cast<float>(static_cast<std::int8_t>(in.Next()));
        point.POSY = static_cast<float>(static_cast<std::int8_t>(in.Next()));
        point.NEXTFRAME = static_cast<std::int8_t>(in.Next());
        point.STOPFRAME = static_cast<std::int8_t>(in.Next());
        point.VECUSE = in.Next() % 5;
        point.VECMODE = in.Next() % 4;
        path->points.Add(point);
    }
    path->COMPMODE = in.Next() % 4;
    path->UpdateLengths();
    script->Load(node);
    project.Link();
    def->ATTRIB = in.Next() | (static_cast<std::uint32_t>(in.Next()) << 8);
    // Added after Link(), so the reference is given its pointer here.
    def->scripts.Add(QD_GUIDREF{6, script}); // children and bullets run it too

    ZT_GAME game(project);
    game.lists.nextSerial = 1;
    auto* player = new ZT_PLAYER(&game, nullptr);
    game.lists.players.Add(player);
    player->ship = game.CreateObject(def, nullptr);
    const std::int32_t first = in.Next() % 3 + 1;
    for (std::int32_t i = 0; i < first; ++i) {
        if (ZT_OBJECT* o = game.CreateObject(def, script); o != nullptr) {
            o->Pos = {static_cast<float>(in.Next()), static_cast<float>(in.Next())};
            o->World.Pos = o->Pos;
        }
    }
    const std::uint8_t event = in.Next();
    std::vector<ZT_OBJECT*> live;
    for (std::int32_t step = 0; step < 1000; ++step) {
        // A copy, since updates may add objects to the list while it is walked; new ones get their
        // first update in the next step.
        live.assign(game.lists.objects.begin(), game.lists.objects.end());
        for (ZT_OBJECT* o : live) {
            if (o->Dying == 0) {
                o->Update();
            }
        }
        // Ten times a run, at steps 96, 193 and so on to 969. With an event byte of 0x82 the first
        // starts kEvents[2], task 11, the next 14, then 9, each with the flag from bit 7 set.
        if (step % 97 == 96 && !live.empty()) {
            static constexpr std::int32_t kEvents[] = {9, 10, 11, 14};
            ZT_OBJECT* target = live[static_cast<std::size_t>(step / 97) % live.size()];
            if (target->Dying == 0) {
                target->ScriptContext.StartTask(kEvents[(event + step / 97) % 4], (event & 0x80) != 0);
            }
        }
        // After the loops, so that the pointers in live are not used past this point.
        game.FreeKilled();
        if (player->ship == nullptr) {
            player->ship = game.CreateObject(def, nullptr);
        }
    }
    return 0;
}
