// These tests start programs after Qt has started threads of its own (for scaling pictures, for instance).
// ThreadSanitizer would end such a child before it reaches exec; the child runs nothing but exec.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() {
    return "die_after_fork=0";
}
#endif
