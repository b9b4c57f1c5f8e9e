#include "app/Cli.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    LaunchOptions options;
    int code = ParseCommandLine(argc, argv, options);
    if (code >= 0) return code;
    return RunGame(options, /*exitWhenDone=*/true);
}
