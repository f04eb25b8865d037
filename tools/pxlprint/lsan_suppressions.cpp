// Font configuration keeps caches for the life of the process that only its
// own finalisation would free; the leak checker of sanitizer builds would
// report them at exit. Those allocations are the library's, not ours:
// everything pxlprint and the platform allocate is still checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
