/*
 * Both functions show the same audio file filter and build the result from the chosen path;
 * without a path they return a default-constructed object.
 */
#include "framework/audio/audio_dialog.hpp"

namespace hvn::Dialog {

Wave OpenWave(const String& defaultPath, const String& title) {
    const Optional<FilePath> path = OpenFile(detail::AudioOpenFilters(), defaultPath, title);
    return path ? Wave(*path) : Wave();
}

Audio OpenAudio(const String& defaultPath, const String& title) {
    const Optional<FilePath> path = OpenFile(detail::AudioOpenFilters(), defaultPath, title);
    return path ? Audio(*path) : Audio();
}

} // namespace hvn::Dialog
