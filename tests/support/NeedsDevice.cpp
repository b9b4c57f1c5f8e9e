#include "support/NeedsDevice.h"

#include <cstdlib>
#include <string_view>

namespace testsupport {

bool RunningInCI() {
    const char* ci = std::getenv("CI");
    if (!ci) return false;
    std::string_view v(ci);
    return v == "true" || v == "TRUE" || v == "True" || v == "1";
}

}  // namespace testsupport

#if defined(__SANITIZE_ADDRESS__)
// Every program whose tests need a GL context or a window links this file (through the macro
// above), and those are the programs that load the software GL driver. Its LLVM library keeps
// its thread-locals in TLS blocks allocated at run time. g++ 12's sanitizer runtime guesses the
// layout of such a block from its address: one that starts 16 bytes into a page is taken for an
// old glibc header, and the two words in front of it (the allocator's own chunk header) are read
// as the block's start and size. At exit the leak checker scans that made-up range and dies
// ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error"). Where the block
// lands depends only on how many allocations came before it (test name, environment, number of
// driver threads, glibc point release), so a given run fails every time or never, loaded machine
// or not. Not intercepting __tls_get_addr removes the guess; leak checking stays on, and those
// blocks are still scanned as heap blocks reachable from each thread's own TLS.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
