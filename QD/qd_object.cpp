/*
 * Moves an object's settings between its fields and a data-tree node, then ties the object to the
 * other managed entries it names by GUID. Load fills the fields and lists but leaves the pointers
 * null; Link resolves the GUIDs through the owner, so it has to run after Load and once the owner
 * holds the entries referred to. Acquire, Release, IsReady, CollectPictures and Finish keep no
 * state of their own here: they forward to whatever entries Media gathers from the linked pointers
 * at that moment. Counts read from the data are bounded and charged before a list grows to them.
 */
#include "QD/qd_object.hpp"

#include <algorithm>

#include "QD/qd_file_name.hpp"
#include "QD/qd_font.hpp"
#include "QD/qd_layout.hpp"
#include "QD/qd_model.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_read_bounded.hpp"
#include "QD/qd_record_count.hpp"
#include "QD/qd_sprite.hpp"

namespace {

// Fallback for an absent B2_SHAPE key, so that a stored 0 or -1 still counts as a shape type. A
// stored -2 cannot be told apart from an absent key.
constexpr std::int32_t kNoLegacyShape = -2;

// Appends to refs rather than replacing its content, so the caller empties the list first. Without
// the count key the list stays as it is, even if numbered items exist. Each entry gets its GUID
// and a null pointer, which Link fills later.
void ReadRefs(const QD_MNG& mng, const QD_NODE& node, const char* countKey, const char* itemFormat,
              QD_ARRAY<QD_GUIDREF>& refs) {
    if (node.Find(countKey) == nullptr) {
        return;
    }
    // The bound and the charge come before Reserve, so a damaged count is dealt with before it can
    // size an allocation.
    const std::int32_t count =
        mng.ChargedRecords(QD_ReadRecordCount(node, countKey, QD_OBJECT::kMaxRecords), sizeof(QD_GUIDREF), countKey);
    // Absent entries are GUID 0: the count, charged above, is what the list holds.
    refs.Reserve(refs.Count() + count);
    for (std::int32_t i = 0; i < count; ++i) {
        refs.Add({QD_ReadInt(node, QD_KeyName(itemFormat, i), 0), nullptr});
    }
}

// Stores only the GUIDs, since the pointers mean nothing outside this run. The count is written
// even when it is 0, and the items are numbered from 0 in list order, which is the order ReadRefs
// restores.
void WriteRefs(QD_NODE& node, const char* countKey, const char* itemFormat, const QD_ARRAY<QD_GUIDREF>& refs) {
    node.WriteInt(countKey, refs.Count());
    for (std::int32_t i = 0; i < refs.Count(); ++i) {
        node.WriteInt(QD_KeyName(itemFormat, i), refs[i].GUID);
    }
}

} // namespace

// Empties what Load appends to and drops the links along with their GUIDs. The plain settings,
// such as STRING, PARAM and the B2_ values, keep their old content; Load assigns each of them
// anyway. The font, layout and model pointers are only forgotten, not deleted.
void QD_OBJECT::Clear() {
    sprites.Clear();
    scripts.Clear();
    BORN.Clear();
    effects.clear();
    shapes.Clear();
    ATTRIB = 0;
    FONTGUID = SHOPLAYOUT = MODEL3D = 0;
    font = nullptr;
    shopLayout = nullptr;
    model = nullptr;
    visitMark = 0;
    effectVertices = -1;
}

// Clear has to come first because the lists below are appended to; without it a second Load would
// double the sprites, scripts, effects and shapes. The version upgrades at the end work on fields
// already read, so they must stay behind those reads.
void QD_OBJECT::Load(const QD_NODE& node) {
    Clear();
    QD_MNG::Load(node);
    // Data without a VER key counts as version 1 and so passes through both upgrades at the end.
    const std::int32_t version = QD_ReadInt(node, "VER", 1);

    ATTRIB = static_cast<std::uint32_t>(QD_ReadInt(node, "ATTRIB", 0));
    role = QD_ReadInt(node, "KIND", 0);
    EFFGAUGE = QD_ReadInt(node, "EFFGAUGE", 0);
    WALLHIT = QD_ReadInt(node, "WALLHIT", 0);
    // The cast keeps the low 16 bits and does not clamp: a stored 65537 becomes 1, and -1 becomes
    // 65535.
    KINDATK = static_cast<std::uint16_t>(QD_ReadInt(node, "KINDATK", 0));
    KINDDEF = static_cast<std::uint16_t>(QD_ReadInt(node, "KINDDEF", 0));
    KINDPRIO = static_cast<std::uint16_t>(QD_ReadInt(node, "KINDPRIO", 0));
    ATKDEFEX = QD_ReadInt(node, "ATKDEFEX", 0);
    STRENABLED = QD_ReadBool(node, "STRENABLED", false);
    STRCENTER = QD_ReadBool(node, "STRCENTER", false);
    FONTGUID = QD_ReadInt(node, "FONTGUID", 0);
    STRING = QD_ReadString(node, "STRING", "");
    for (std::int32_t i = 0; i < kCaptionArgs; ++i) {
        STRWORK[i] = QD_ReadInt(node, QD_KeyName("STRWORK%d", i), 0);
    }
    for (std::int32_t i = 0; i < kCaptionArgs; ++i) {
        STROPT[i] = QD_ReadInt(node, QD_KeyName("STROPT%d", i), 0);
    }
    ASPILSPAN = QD_ReadInt(node, "ASPILSPAN", 0);
    ASPILRANGE0 = QD_ReadInt(node, "ASPILRANGE0", 0);
    ASPILRANGE1 = QD_ReadInt(node, "ASPILRANGE1", 0);
    // An absent key gives 6, while a stored value is forced into 1 to 20: 0 becomes 1 and 50
    // becomes 20.
    ASPILSPEED = std::clamp(QD_ReadInt(node, "ASPILSPEED", 6), 1, 20);
    ASPILIGNORE = QD_ReadBool(node, "ASPILIGNORE", false);
    ITEMGAUGE = QD_ReadInt(node, "ITEMGAUGE", 0);

    SHOPEXEC = QD_ReadBool(node, "SHOPEXEC", false);
    SHOPLAYOUT = QD_ReadInt(node, "SHOPLAYOUT", 0);
    // The player has no model or video drawing: those settings are never taken from the data.
    ENABLE3D = false;
    // Link looks up this field, and Save writes it back, so a loaded object is saved with 0 here
    // whatever its data held.
    MODEL3D = 0;
    ENABLEBLUR = QD_ReadBool(node, "ENABLEBLUR", false);
    IGNOREFREE = QD_ReadBool(node, "IGNOREFREE", false);
    ENABLEMOV = false;
    MOVPAUSE = QD_ReadBool(node, "MOVPAUSE", false);
    MOVLOOP = QD_ReadBool(node, "MOVLOOP", false);
    MOVFILE = QD_ReadString(node, "MOVFILE", "");
    ENABLECAPTURE = QD_ReadBool(node, "ENABLECAPTURE", false);
    CAPTUREID = QD_ReadInt(node, "CAPTUREID", 0);
    B2_ENABLE = QD_ReadBool(node, "B2_ENABLE", false);
    B2_PHYSICS = QD_ReadBool(node, "B2_PHYSICS", false);
    B2_BULLET = QD_ReadBool(node, "B2_BULLET", false);
    B2_FIXEDROT = QD_ReadBool(node, "B2_FIXEDROT", false);
    B2_GROUP = QD_ReadInt(node, "B2_GROUP", 0);
    B2_MASK = QD_ReadInt(node, "B2_MASK", 0xFFFF);
    B2_CATE = QD_ReadInt(node, "B2_CATE", 1);
    B2_RIGID = QD_ReadInt(node, "B2_RIGID", 2);
    B2_PREVIEW = QD_ReadInt(node, "B2_PREVIEW", 0);
    B2_DENSITY = QD_ReadFloat(node, "B2_DENSITY", 1.0f);
    B2_FRICTION = QD_ReadFloat(node, "B2_FRICTION", 0.5f);
    B2_RESTITUTION = QD_ReadFloat(node, "B2_RESTITUTION", 0.5f);
    B2_GRAVITY = QD_ReadFloat(node, "B2_GRAVITY", 1.0f);

    // Older data held one shape in three keys.
    const std::int32_t legacyShape = QD_ReadInt(node, "B2_SHAPE", kNoLegacyShape);
    // A missing side falls back to 32, so a lone B2_SHAPE key gives a shape with 32 in both first
    // size slots.
    const std::int32_t legacyX = QD_ReadInt(node, "B2_SIZE_X", 32);
    const std::int32_t legacyY = QD_ReadInt(node, "B2_SIZE_Y", 32);
    // The old shape is taken only when B2_ENABLE is set. It goes in ahead of the numbered shapes,
    // which is why those are placed from firstShape further down.
    if (B2_ENABLE && legacyShape != kNoLegacyShape) {
        QD_OBJECT_SHAPE shape;
        shape.TYPE = legacyShape;
        shape.SX[0] = legacyX;
        shape.SY[0] = legacyY;
        shapes.Add(shape);
    }

    for (std::int32_t i = 0; i < kParams; ++i) {
        PARAM[static_cast<std::size_t>(i)] = QD_ReadInt(node, QD_KeyName("PARAM%02d", i), 0);
    }
    for (std::int32_t i = 0; i < kItems; ++i) {
        ITEM& item = items[static_cast<std::size_t>(i)];
        item.enabled = QD_ReadBool(node, QD_KeyName("ITEM_ENABLED%02d", i), false);
        item.value = QD_ReadInt(node, QD_KeyName("ITEM_PARAM%02d", i), 0);
    }

    ReadRefs(*this, node, "SPRGUIDNUM", "SPRGUID%04d", sprites);
    ReadRefs(*this, node, "SCTGUIDNUM", "SCTGUID%04d", scripts);

    // FindChild returns the shared empty node when there is no BORN child, so the dereference is
    // valid and every lookup in that node finds nothing.
    BORN.Load(*node.FindChild("BORN"), LoadBudget());

    // Anything below 1 draws as 1 division; above the bound is cut here, each side on its own.
    EFFDIVX = QD_ClampLoaded(QD_ReadInt(node, "EFFDIVX", 0), 0, QD_OBJECT_EFF::kMaxDivisions, "EFFDIVX");
    EFFDIVY = QD_ClampLoaded(QD_ReadInt(node, "EFFDIVY", 0), 0, QD_OBJECT_EFF::kMaxDivisions, "EFFDIVY");
    // Each effect is charged as the object itself plus its pointer slot in the vector.
    const std::int32_t effectCount = ChargedRecords(QD_ReadRecordCount(node, "EFFECTNUM", QD_OBJECT::kMaxRecords),
                                                    sizeof(QD_OBJECT_EFF) + sizeof(void*), "object effects");
    // Absent children are effects too: the count, charged above, is about what the list holds.
    effects.reserve(effects.size() + static_cast<std::size_t>(effectCount));
    for (std::int32_t i = 0; i < effectCount; ++i) {
        const QD_NODE& child = *node.FindIndexedChild("EFFECT", i);
        std::unique_ptr<QD_OBJECT_EFF> effect = QD_OBJECT_EFF::Create(QD_ReadInt(child, "INDEX", 0));
        // An INDEX for which Create gives nothing is skipped, so the list can be shorter than
        // EFFECTNUM. If the second of three effects is skipped, the third moves to position 1 and
        // Save numbers it 1.
        if (effect == nullptr) {
            continue;
        }
        effect->Load(child);
        // Set after the effect's own Load, so that the object's divisions replace anything that
        // Load put there.
        effect->divX = EFFDIVX;
        effect->divY = EFFDIVY;
        effects.push_back(std::move(effect));
    }

    const std::int32_t shapeCount = ChargedRecords(QD_ReadRecordCount(node, "B2_SHAPENUM", QD_OBJECT::kMaxRecords),
                                                   sizeof(QD_OBJECT_SHAPE), "object shapes");
    // The count is charged to the load budget above. The shapes start as defaults on zeroed pages
    // and only those the data holds are written: a count past the data's children costs its pages
    // when a body first reads them, not at the load.
    const std::int32_t firstShape = shapes.Count();
    shapes.AddDefaults(shapeCount);
    for (std::int32_t i = 0; i < shapeCount; ++i) {
        const QD_NODE& child = *node.FindIndexedChild("B2_SHAPE", i);
        // Both an absent child and one without records have Used() equal to 0. Skipping them keeps
        // the defaults and avoids writing to their pages.
        if (child.Used() != 0) {
            // With an old-style shape already at position 0, firstShape is 1 and child 0 lands at
            // position 1.
            shapes[firstShape + i].Load(child);
        }
    }

    if (version < 2) {
        // Caption arguments 16 and 17 named the global tables before they moved.
        for (std::int32_t& work : STRWORK) {
            // Both tests look at the value as it was read, so a number just mapped from 16 is not
            // mapped again by the test for 17. Other values pass unchanged.
            work = work == 16 ? kStrWorkGlobal0 : work == 17 ? kStrWorkGlobal1 : work;
        }
    }
    // Version 2 data gets only this step, version 1 data gets both.
    if (version < 3 && (ATTRIB & QD_ATTRIB_NOSYNC_POS) != 0) {
        // Bit 17 once also meant that the scale does not follow the parent.
        ATTRIB |= QD_ATTRIB_NOSYNC_SCALE;
    }
}

// Expects a fresh node. Writing a record twice replaces it, but CreateChild appends each time, so
// a second Save into the same node would add a second BORN child while FindChild still returned
// the first, older one.
void QD_OBJECT::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    // Stamps the current version, not the one loaded, because Load has already upgraded the fields
    // being written.
    node.WriteInt("VER", kVersion);
    node.WriteInt("ATTRIB", static_cast<std::int32_t>(ATTRIB));
    node.WriteInt("KIND", role);
    node.WriteInt("EFFGAUGE", EFFGAUGE);
    node.WriteInt("WALLHIT", WALLHIT);
    node.WriteInt("KINDATK", KINDATK);
    node.WriteInt("KINDDEF", KINDDEF);
    node.WriteInt("KINDPRIO", KINDPRIO);
    node.WriteInt("ATKDEFEX", ATKDEFEX);
    node.WriteBool("STRENABLED", STRENABLED);
    node.WriteBool("STRCENTER", STRCENTER);
    node.WriteInt("FONTGUID", FONTGUID);
    node.WriteString("STRING", STRING);
    for (std::int32_t i = 0; i < kCaptionArgs; ++i) {
        node.WriteInt(QD_KeyName("STRWORK%d", i), STRWORK[static_cast<std::size_t>(i)]);
    }
    for (std::int32_t i = 0; i < kCaptionArgs; ++i) {
        node.WriteInt(QD_KeyName("STROPT%d", i), STROPT[static_cast<std::size_t>(i)]);
    }
    node.WriteInt("ASPILSPAN", ASPILSPAN);
    node.WriteInt("ASPILRANGE0", ASPILRANGE0);
    node.WriteInt("ASPILRANGE1", ASPILRANGE1);
    node.WriteInt("ASPILSPEED", ASPILSPEED);
    node.WriteBool("ASPILIGNORE", ASPILIGNORE);
    node.WriteInt("ITEMGAUGE", ITEMGAUGE);
    node.WriteBool("SHOPEXEC", SHOPEXEC);
    node.WriteInt("SHOPLAYOUT", SHOPLAYOUT);
    node.WriteBool("ENABLE3D", ENABLE3D);
    node.WriteInt("MODEL3D", MODEL3D);
    node.WriteBool("ENABLEBLUR", ENABLEBLUR);
    node.WriteBool("IGNOREFREE", IGNOREFREE);
    node.WriteBool("ENABLEMOV", ENABLEMOV);
    node.WriteBool("MOVPAUSE", MOVPAUSE);
    node.WriteBool("MOVLOOP", MOVLOOP);
    node.WriteString("MOVFILE", MOVFILE);
    node.WriteBool("ENABLECAPTURE", ENABLECAPTURE);
    node.WriteInt("CAPTUREID", CAPTUREID);
    node.WriteBool("B2_ENABLE", B2_ENABLE);
    node.WriteBool("B2_PHYSICS", B2_PHYSICS);
    node.WriteBool("B2_BULLET", B2_BULLET);
    node.WriteBool("B2_FIXEDROT", B2_FIXEDROT);
    node.WriteInt("B2_GROUP", B2_GROUP);
    node.WriteInt("B2_MASK", B2_MASK);
    node.WriteInt("B2_CATE", B2_CATE);
    node.WriteInt("B2_RIGID", B2_RIGID);
    node.WriteInt("B2_PREVIEW", B2_PREVIEW);
    node.WriteFloat("B2_DENSITY", B2_DENSITY);
    node.WriteFloat("B2_FRICTION", B2_FRICTION);
    node.WriteFloat("B2_RESTITUTION", B2_RESTITUTION);
    node.WriteFloat("B2_GRAVITY", B2_GRAVITY);
    for (std::int32_t i = 0; i < kParams; ++i) {
        node.WriteInt(QD_KeyName("PARAM%02d", i), PARAM[static_cast<std::size_t>(i)]);
    }
    for (std::int32_t i = 0; i < kItems; ++i) {
        const ITEM& item = items[static_cast<std::size_t>(i)];
        node.WriteBool(QD_KeyName("ITEM_ENABLED%02d", i), item.enabled);
        node.WriteInt(QD_KeyName("ITEM_PARAM%02d", i), item.value);
    }
    WriteRefs(node, "SPRGUIDNUM", "SPRGUID%04d", sprites);
    WriteRefs(node, "SCTGUIDNUM", "SCTGUID%04d", scripts);
    BORN.Save(*node.CreateChild("BORN"));
    node.WriteInt("EFFDIVX", EFFDIVX);
    node.WriteInt("EFFDIVY", EFFDIVY);
    // The count comes from the list held now, so it matches the children written below even when
    // Load skipped some effects.
    node.WriteInt("EFFECTNUM", static_cast<std::int32_t>(effects.size()));
    for (std::size_t i = 0; i < effects.size(); ++i) {
        effects[i]->Save(*node.CreateIndexedChild("EFFECT", static_cast<std::int32_t>(i)));
    }
    // A shape taken from the old three keys is counted and written here as an ordinary numbered
    // child; the old keys themselves are not written.
    node.WriteInt("B2_SHAPENUM", shapes.Count());
    for (std::int32_t i = 0; i < shapes.Count(); ++i) {
        shapes[i].Save(*node.CreateIndexedChild("B2_SHAPE", i));
    }
}

// Overwrites every pointer from its GUID, so it can be run again after the owner's entries change.
// Running it between Acquire and Release can change what Media returns, and the two would then
// reach different entries.
void QD_OBJECT::Link() {
    // Without an owner each lookup yields null, which unlinks everything instead of failing.
    const auto find = [this](std::int32_t guid) { return owner != nullptr ? owner->FindMng(guid) : nullptr; };
    for (QD_GUIDREF& ref : sprites) {
        ref.mng = find(ref.GUID);
    }
    for (QD_GUIDREF& ref : scripts) {
        ref.mng = find(ref.GUID);
    }
    for (QD_OBJECT_JOINT& joint : BORN.joints) {
        joint.object = QD_MngCast<QD_OBJECT>(find(joint.OBJECTGUID));
    }
    font = QD_MngCast<QD_FONT>(find(FONTGUID));
    shopLayout = QD_MngCast<QD_LAYOUT>(find(SHOPLAYOUT));
    model = QD_MngCast<QD_MODEL>(find(MODEL3D));
}

// The name is passed on even though Load turns ENABLEMOV off.
void QD_OBJECT::CollectFiles(QD_FILE_LIST& files) const {
    QD_AddFileName(files, MOVFILE);
}

// Builds the list anew on each call, in the order font, sprites, model, leaving out null links.
// Scripts, the shop layout and the joint objects are not part of it. Duplicates stay: a sprite
// referenced twice appears twice, so Acquire and Release each reach it twice and remain balanced.
std::vector<QD_MNG*> QD_OBJECT::Media() const {
    std::vector<QD_MNG*> media;
    if (font != nullptr) {
        media.push_back(font);
    }
    for (const QD_GUIDREF& ref : sprites) {
        if (QD_SPRITE* sprite = ref.Get<QD_SPRITE>()) {
            media.push_back(sprite);
        }
    }
    if (model != nullptr) {
        media.push_back(model);
    }
    return media;
}

// Needs Link to have run, since unlinked entries are missing from Media. Load, Clear and Link
// should wait until the matching Release, which works from the pointers held at that time.
void QD_OBJECT::Acquire() {
    for (QD_MNG* mng : Media()) {
        mng->Acquire();
    }
}

void QD_OBJECT::Release() {
    for (QD_MNG* mng : Media()) {
        mng->Release();
    }
}

// True when there are no media at all, because all_of holds for an empty range. It stops at the
// first entry that is not ready, so later ones may not be asked.
bool QD_OBJECT::IsReady() {
    const std::vector<QD_MNG*> media = Media();
    return std::all_of(media.begin(), media.end(), [](QD_MNG* mng) { return mng->IsReady(); });
}

// An entry listed twice in Media is asked twice, and each call adds to the same vector.
void QD_OBJECT::CollectPictures(std::vector<QD_PICTURE_SOURCE>& pictures) {
    for (QD_MNG* mng : Media()) {
        mng->CollectPictures(pictures);
    }
}

// Forwards without asking IsReady first, so any waiting for readiness is left to the caller.
void QD_OBJECT::Finish() {
    for (QD_MNG* mng : Media()) {
        mng->Finish();
    }
}
