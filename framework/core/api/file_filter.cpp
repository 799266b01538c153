/*
 * Builds the ready-made file filters, the lists that audio and image dialogs offer, and the
 * pattern text a dialog is given for a filter. The lists are put together from the single filters,
 * so a change to an extension there reaches them too.
 */
#include "framework/core/api/file_filter.hpp"

namespace hvn {

FileFilter FileFilter::AllAudioFiles() { return {U"All Audio Files", {U"wav", U"mp3", U"m4a", U"ogg"}}; }
FileFilter FileFilter::AllPictureFiles() {
    return {U"All Picture Files", {U"png", U"jpg", U"jpeg", U"bmp", U"gif", U"tga", U"webp", U"ppm"}};
}
FileFilter FileFilter::AAC() { return {U"AAC", {U"m4a"}}; }
FileFilter FileFilter::BMP() { return {U"BMP", {U"bmp"}}; }
FileFilter FileFilter::GIF() { return {U"GIF", {U"gif"}}; }
FileFilter FileFilter::JPEG() { return {U"JPEG", {U"jpg", U"jpeg"}}; }
FileFilter FileFilter::MP3() { return {U"MP3", {U"mp3"}}; }
FileFilter FileFilter::PNG() { return {U"PNG", {U"png"}}; }
FileFilter FileFilter::PPM() { return {U"PPM", {U"ppm"}}; }
FileFilter FileFilter::TGA() { return {U"TGA", {U"tga"}}; }
FileFilter FileFilter::WAVE() { return {U"WAVE", {U"wav"}}; }
FileFilter FileFilter::WebP() { return {U"WebP", {U"webp"}}; }

// The extensions jpg and jpeg give "*.jpg;*.jpeg". The separator depends on the position alone, so
// png followed by an empty extension gives "*.png;".
String detail::FilterPatternText(const FileFilter& filter) {
    if (filter.patterns.empty()) return U"*.*";
    String text;
    for (size_t i = 0; i < filter.patterns.size(); ++i) {
        if (i > 0) text += U';';
        if (!filter.patterns[i].empty()) text += U"*." + filter.patterns[i];
    }
    return text;
}

// Built on the first call and kept, so the returned reference stays valid for later calls. Files
// ending in ogg are covered only by the first entry.
const Array<FileFilter>& detail::AudioOpenFilters() {
    static const Array<FileFilter> filters{FileFilter::AllAudioFiles(), FileFilter::WAVE(), FileFilter::MP3(), FileFilter::AAC()};
    return filters;
}

// WebP has no entry of its own here; the all-pictures filter covers it.
const Array<FileFilter>& detail::ImageOpenFilters() {
    static const Array<FileFilter> filters{FileFilter::AllPictureFiles(), FileFilter::PNG(), FileFilter::JPEG(), FileFilter::BMP(),
                                           FileFilter::GIF(),             FileFilter::TGA(), FileFilter::PPM()};
    return filters;
}

// Each entry stands for one image format; the all-pictures filter is left out and WebP has its own
// entry.
const Array<FileFilter>& detail::ImageSaveFilters() {
    static const Array<FileFilter> filters{FileFilter::PNG(), FileFilter::JPEG(), FileFilter::BMP(), FileFilter::GIF(),
                                           FileFilter::TGA(), FileFilter::WebP(), FileFilter::PPM()};
    return filters;
}

} // namespace hvn
