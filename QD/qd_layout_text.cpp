/*
 * Loads, saves, copies and links the layout parts that draw text, and formats the numbers they
 * show. Load stores only a GUID with a null pointer, so Link has to run afterwards to resolve each
 * reference through the layout. Each Save writes the same keys its Load reads, and CopyOwn carries
 * those same fields, so a new field belongs in all three. For a work part, Source picks the
 * variable and Text formats the value the caller read from it.
 */
#include "QD/qd_layout_text.hpp"

#include "QD/qd_layout.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"
#include "QD/qd_safe_format.hpp"

void QD_LAYOUT_TEXT::Link(QD_LAYOUT& layout) { layout.Reference(layout.Resolve(font)); }

void QD_LAYOUT_TEXT::Load(const QD_NODE& node) {
    QD_LAYOUT_PARTS::Load(node);
    STRING = QD_ReadString(node, "STRING", "");
    font = {QD_ReadInt(node, "FONTGUID", 0), nullptr};
}

void QD_LAYOUT_TEXT::Save(QD_NODE& node) const {
    QD_LAYOUT_PARTS::Save(node);
    node.WriteString("STRING", STRING);
    node.WriteInt("FONTGUID", font.GUID);
}

void QD_LAYOUT_TEXT::CopyOwn(const QD_LAYOUT_PARTS& other) {
    // The cast is unchecked, so other must really be a QD_LAYOUT_TEXT; another part type here is
    // undefined behaviour.
    const auto& from = static_cast<const QD_LAYOUT_TEXT&>(other);
    STRING = from.STRING;
    font = from.font;
}

void QD_LAYOUT_COUNTER::Link(QD_LAYOUT& layout) {
    // Load leaves mng null, so each Reference below has to wait for its Resolve.
    layout.Resolve(font);
    layout.Resolve(sprite);
    layout.Reference(font.mng);
    layout.Reference(sprite.mng);
}

void QD_LAYOUT_COUNTER::Load(const QD_NODE& node) {
    QD_LAYOUT_PARTS::Load(node);
    font = {QD_ReadInt(node, "FONTGUID", 0), nullptr};
    sprite = {QD_ReadInt(node, "SPRITEGUID", 0), nullptr};
}

void QD_LAYOUT_COUNTER::Save(QD_NODE& node) const {
    QD_LAYOUT_PARTS::Save(node);
    node.WriteInt("FONTGUID", font.GUID);
    node.WriteInt("SPRITEGUID", sprite.GUID);
}

void QD_LAYOUT_COUNTER::CopyOwn(const QD_LAYOUT_PARTS& other) {
    const auto& from = static_cast<const QD_LAYOUT_COUNTER&>(other);
    font = from.font;
    sprite = from.sprite;
}

void QD_LAYOUT_COMBO::Load(const QD_NODE& node) {
    QD_LAYOUT_COUNTER::Load(node);
    SUPPRESS2 = QD_ReadBool(node, "SUPPRESS2", false);
}

void QD_LAYOUT_COMBO::Save(QD_NODE& node) const {
    QD_LAYOUT_COUNTER::Save(node);
    node.WriteBool("SUPPRESS2", SUPPRESS2);
}

void QD_LAYOUT_COMBO::CopyOwn(const QD_LAYOUT_PARTS& other) {
    // Without the base call a copied combo part would keep its previous font and sprite.
    QD_LAYOUT_COUNTER::CopyOwn(other);
    SUPPRESS2 = static_cast<const QD_LAYOUT_COMBO&>(other).SUPPRESS2;
}

std::string QD_LAYOUT_COMBO::Text(std::int32_t combo) const {
    // With SUPPRESS2 set, a count of 1 gives an empty string and 2 gives "002"; with it clear, 1
    // gives "001".
    if (SUPPRESS2 && combo < 2) {
        return {};
    }
    return QD_FormatInt(FORMAT, combo);
}

void QD_LAYOUT_WORK::Link(QD_LAYOUT& layout) { layout.Reference(layout.Resolve(font)); }

void QD_LAYOUT_WORK::Load(const QD_NODE& node) {
    QD_LAYOUT_PARTS::Load(node);
    font = {QD_ReadInt(node, "FONTGUID", 0), nullptr};
    WORK = QD_ReadInt(node, "WORK", 0);
    OPTION = QD_ReadInt(node, "OPTION", 0);
    STRING = QD_ReadString(node, "STRING", "");
}

void QD_LAYOUT_WORK::Save(QD_NODE& node) const {
    QD_LAYOUT_PARTS::Save(node);
    node.WriteInt("FONTGUID", font.GUID);
    node.WriteInt("WORK", WORK);
    node.WriteInt("OPTION", OPTION);
    node.WriteString("STRING", STRING);
}

void QD_LAYOUT_WORK::CopyOwn(const QD_LAYOUT_PARTS& other) {
    const auto& from = static_cast<const QD_LAYOUT_WORK&>(other);
    font = from.font;
    WORK = from.WORK;
    OPTION = from.OPTION;
    STRING = from.STRING;
}

QD_WORK_SOURCE QD_LAYOUT_WORK::Source(std::int32_t objectWorkCount) const noexcept {
    if (WORK == 16 || WORK == 17) {
        // The tables hold entries 0 to 255, so OPTION 256 gives a default source, whose kind is
        // None.
        if (OPTION < 0 || OPTION >= kGlobalCount) {
            return {};
        }
        return {WORK == 16 ? QD_WORK_SOURCE::GlobalTable0 : QD_WORK_SOURCE::GlobalTable1, OPTION};
    }
    // Closes the gap that 16 and 17 leave in the numbering: WORK 15 gives index 15 and WORK 18
    // gives index 16. A negative WORK passes through unchanged and fails the range check below.
    const std::int32_t index = WORK < 16 ? WORK : WORK - 2;
    if (index < 0 || index >= objectWorkCount) {
        return {};
    }
    return {QD_WORK_SOURCE::ObjectWork, index};
}

std::string QD_LAYOUT_WORK::Text(std::int32_t value) const { return QD_FormatInt(STRING, value); }
