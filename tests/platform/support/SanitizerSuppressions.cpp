// ThreadSanitizer cannot see how libpulse hands its own objects between its threads (the library
// is not instrumented, and it publishes some of them with atomics of its own): a mutex the loop
// thread made, locked later by the caller, reads as a race on the mutex itself. Only races inside
// libpulse's mutex calls are left out; everything this code touches stays checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:pa_mutex_lock\nrace:pa_mutex_unlock\n";
}

// Xlib keeps the names XKeysymToString makes for keysyms outside its table (Unicode keysyms) for
// the life of the process and never frees them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:XKeysymToString\n";
}
