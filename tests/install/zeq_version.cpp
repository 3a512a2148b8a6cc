// Initialises the installed library, prints its version and shuts it down.
#include <cstdio>

#include "zeq/ZeqClientApi.h"

int main()
{
    if (ZeqInit(0) != ZEQ_S_OK) {
        std::fprintf(stderr, "ZeqInit failed\n");
        return 1;
    }
    uint32_t version[4] = {};
    const ZEQRESULT read = ZeqGetVersion(version);
    if (ZeqUninit() != ZEQ_S_OK || read != ZEQ_S_OK) {
        std::fprintf(stderr, "reading the version or ZeqUninit failed\n");
        return 1;
    }
    std::printf("zeqclient version %u.%u.%u.%u\n", version[0], version[1], version[2], version[3]);
    return 0;
}
