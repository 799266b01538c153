/*
 * Stores and restores a music asset's volume and file name after the base keys; Load also clears
 * the fade flag, so no fade outlives a reload.
 */
#include "QD/qd_music.hpp"

#include "QD/qd_file_name.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

void QD_MUSIC::Load(const QD_NODE& node) {
    fading = 0;
    QD_MNG::Load(node);
    VOLUME = QD_ReadInt(node, "VOLUME", 0);
    MUSICNAME = QD_ReadString(node, "MUSICNAME", "");
}

void QD_MUSIC::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    node.WriteInt("VOLUME", VOLUME);
    node.WriteString("MUSICNAME", MUSICNAME);
}

void QD_MUSIC::CollectFiles(QD_FILE_LIST& files) const { QD_AddFileName(files, MUSICNAME); }
