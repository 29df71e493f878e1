// A broker file from arbitrary bytes: the branch table of the firms it may
// name, lookups and prefixed accounts on what was read, the login modes and
// the firm list.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ui/util/BrokerFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    char szPath[] = "/tmp/qim-broker-fuzz-XXXXXX";
    int fd = mkstemp(szPath);
    if (fd < 0) return 0;
    bool bWritten = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (bWritten) {
        for (int32_t nQsId : {0, 1, 2, -1}) {
            std::unique_ptr<BrokerBranchTable> table(new BrokerBranchTable());
            if (!LoadBrokerBranchTable(szPath, table.get(), nQsId)) break;
            FindBranchByAccount(table.get(), "12345678901234567890123456789012345");
            FindBranchByAccount(table.get(), "");
            char szOut[80];
            for (int32_t nIndex : {0, 1, table->nBranchCount - 1, table->nBranchCount}) {
                BuildPrefixedAccount(table.get(), nIndex, table->nMustAccountLen, 8, "123", szOut,
                                     sizeof(szOut));
            }
        }
        BrokerLoginModes modes{};
        LoadBrokerLoginModes(szPath, &modes, 1);
        std::unique_ptr<BrokerList> list(new BrokerList());
        LoadBrokerList(szPath, list.get());
    }
    unlink(szPath);
    return 0;
}
