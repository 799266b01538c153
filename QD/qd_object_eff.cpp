/*
 * Creates, copies and stores effect settings. Each kind supplies only a field count and, per
 * index, a key and a reference; Load, Save and CopyFrom walk these in one generic loop. Key and
 * Field must therefore agree on every index, or values land under the wrong key.
 */
#include "QD/qd_object_eff.hpp"

#include <typeinfo>

#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

namespace {

constexpr const char* kParamKeys[] = {"PARAM00", "PARAM01", "PARAM02", "PARAM03"};

} // namespace

std::unique_ptr<QD_OBJECT_EFF> QD_OBJECT_EFF::Create(std::int32_t index) {
    switch (index) {
    case kRasX:
        return std::make_unique<QD_OBJECT_RASX>();
    case kRasY:
        return std::make_unique<QD_OBJECT_RASY>();
    case kUvScroll:
        return std::make_unique<QD_OBJECT_UVSCR>();
    case kAspect:
        return std::make_unique<QD_OBJECT_ASPECT>();
    default:
        return nullptr;
    }
}

bool QD_OBJECT_EFF::CopyFrom(const QD_OBJECT_EFF& source) {
    // The exact dynamic type is compared, so an X raster refuses a Y raster although their fields
    // are alike. Past this test both sides have the same field count and order.
    if (typeid(source) != typeid(*this)) {
        return false;
    }
    INDEX = source.INDEX;
    enabled = source.enabled;
    for (std::int32_t i = 0; i < FieldCount(); ++i) {
        Field(i) = source.FieldValue(i);
    }
    return true;
}

void QD_OBJECT_EFF::Load(const QD_NODE& node) {
    INDEX = QD_ReadInt(node, "INDEX", 0);
    enabled = QD_ReadBool(node, "ENABLED", false);
    for (std::int32_t i = 0; i < FieldCount(); ++i) {
        Field(i) = QD_ReadInt(node, Key(i), 0);
    }
}

void QD_OBJECT_EFF::Save(QD_NODE& node) const {
    node.WriteInt("INDEX", INDEX);
    node.WriteBool("ENABLED", enabled);
    for (std::int32_t i = 0; i < FieldCount(); ++i) {
        node.WriteInt(Key(i), FieldValue(i));
    }
}

const char* QD_OBJECT_RAS::Key(std::int32_t i) const noexcept {
    // Indices 2 to 4 are the parameters: i = 3 gives PARAM01 here and PARAM[1] in Field.
    return i == 0 ? "DIR" : i == 1 ? "MODE" : kParamKeys[i - 2];
}

std::int32_t& QD_OBJECT_RAS::Field(std::int32_t i) noexcept { return i == 0 ? DIR : i == 1 ? MODE : PARAM[i - 2]; }

const char* QD_OBJECT_UVSCR::Key(std::int32_t i) const noexcept { return kParamKeys[i]; }

const char* QD_OBJECT_ASPECT::Key(std::int32_t i) const noexcept { return kParamKeys[i]; }
