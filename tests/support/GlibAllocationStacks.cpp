// For the test programs that run GStreamer. GLib is built without frame pointers: with the fast unwinder
// every stack LeakSanitizer keeps of a GLib allocation ends in g_malloc, and GLib's own allocations that live
// for the process (tests/lsan.supp) could not be told from one of ours. The slow unwinder sees their callers.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
