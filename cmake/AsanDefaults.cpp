// Options every program of the sanitizer tree starts with; ASAN_OPTIONS adds to them.
//
// The runtime's record of dynamic TLS blocks takes a bogus block from Mesa's thread-local data,
// and the leak scan at exit then faults on it ("Tracer caught signal 11", "LeakSanitizer has
// encountered a fatal error", exit 1, no leak named). Whether it does depends on the memory layout:
// the arguments' lengths, and the number of cores the process may run on, which sets Mesa's thread
// count; so a test passed on one machine and failed on a busier one. The scan goes without that
// record; the leak check itself stays on.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
