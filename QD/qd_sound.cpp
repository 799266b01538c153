#include "QD/qd_sound.hpp"

#include "QD/qd_file_name.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_node_read.hpp"

void QD_SOUND::Load(const QD_NODE& node) {
    media.Reset();
    QD_MNG::Load(node);
    VOLUME = QD_ReadInt(node, "VOLUME", 0);
    SOUNDNAME = QD_ReadString(node, "SOUNDNAME", "");
}

void QD_SOUND::Save(QD_NODE& node) const {
    QD_MNG::Save(node);
    node.WriteInt("VOLUME", VOLUME);
    node.WriteString("SOUNDNAME", SOUNDNAME);
}

void QD_SOUND::CollectFiles(QD_FILE_LIST& files) const { QD_AddFileName(files, SOUNDNAME); }

void QD_SOUND::Finish() {
    if (media.Bytes() == nullptr) {
        return;
    }
    // The running game makes the playback object from the bytes through its host, which decodes
    // its own copy (the audio layer lies above the data model).
}
