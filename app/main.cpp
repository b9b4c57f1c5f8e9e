#include "app/Cli.h"
#include "app/Runner.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // The heap grows 128 KB at a time by default, some 30 system calls for a start and a race.
    // Growing it 4 MB at a time takes only address space: pages are still touched as they are used.
    mallopt(M_TOP_PAD, 4 << 20);
#endif
    LaunchOptions options;
    int code = ParseCommandLine(argc, argv, options);
    if (code >= 0) return code;
    return RunGame(options, /*exitWhenDone=*/true);
}
