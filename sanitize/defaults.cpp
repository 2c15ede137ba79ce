// The sanitizers' settings, built into every program of a sanitized build so
// that a test, a benchmark or the program started by hand (or by a test) runs
// with them; ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS add to or override
// them.
// A finding ends the process with status 86, which no program of ours uses,
// so that a test expecting a failure status cannot mistake one for it.
#define TV_SANITIZE_FILE(name) "suppressions=" TV_SANITIZE_DIR "/" name

extern "C" {

const char* __asan_default_options()
{
    // new_delete_type_mismatch: Qt WebEngine's Chromium frees objects with a
    // smaller size than it allocated them with, and ASan can except that
    // check only for the whole process (see asan.supp).
    // intercept_tls_get_addr: GCC 12's runtime takes some blocks of dynamic
    // thread-local storage for those of an old C library and reads a range
    // out of nothing; the leak check at the end then crashes ("Tracer caught
    // signal 11"), as it did after the viewer of an unreachable server.
    return "exitcode=86:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
           ":detect_stack_use_after_return=1:new_delete_type_mismatch=0"
           ":intercept_tls_get_addr=0:" TV_SANITIZE_FILE("asan.supp");
}

const char* __lsan_default_options()
{
    return "exitcode=86:" TV_SANITIZE_FILE("lsan.supp");
}

const char* __ubsan_default_options()
{
    return "exitcode=86:halt_on_error=1:print_stacktrace=1:" TV_SANITIZE_FILE("ubsan.supp");
}

}
