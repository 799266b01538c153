#pragma once
// The sound library's own error lines (ALSA's, under SDL's audio output) go to the log instead of
// stderr: a machine without a sound device would otherwise print them to the player at every open.
namespace hvn::detail {

// From now on, for the rest of the process: each distinct line is logged once, at debug level, and
// at most AudioLibraryMessageLines of them; lines while no engine runs are dropped, as the log
// drops them. Any thread; calls after the first do nothing.
void RouteAudioLibraryMessages();

inline constexpr int AudioLibraryMessageLines = 64;

} // namespace hvn::detail
