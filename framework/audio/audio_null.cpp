/*
 * Gives the silent back-end its few out-of-line members: nothing is stored, so id 0 answers every
 * creation.
 */
#include "framework/audio/audio_null.hpp"

#include "framework/audio/wave.hpp"
#include "framework/core/api/logger.hpp"

namespace hvn {

bool CAudio_Null::init() {
    Logger.write(LogKind::Trace, U"CAudio_Null::init()");
    return true;
}

AudioID CAudio_Null::create(Wave&&) { return 0; }

const Wave& CAudio_Null::getWave(AudioID) {
    static const Wave wave;
    return wave;
}

} // namespace hvn
