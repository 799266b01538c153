// ASan's settings for every fuzz target, however it is started (scripts/fuzz, a hunt, one input
// played by hand); ASAN_OPTIONS adds to them and wins. What ASan keeps for itself grew with a run's
// length until the RSS limit stopped the run rather than an input: the quarantine of freed memory
// (256 MB by default, never purged while libFuzzer replays a corpus) and the allocation and
// release stacks it stores once each and never frees (30 frames by default: fuzz_polygon's stored
// 648 MB in 15 minutes). For a finding's whole allocation stacks, play its input again with
// ASAN_OPTIONS=malloc_context_size=30. Measurements in fuzz/README.md.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=64:malloc_context_size=10";
}
