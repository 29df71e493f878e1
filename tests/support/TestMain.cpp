// The main of the test binaries: GoogleTest's, with the run inside one owner
// of the process-wide shared objects (platform/SharedObjects.h). What a
// test makes through an accessor and leaves is released when the run ends,
// so the leak check at exit sees none of it; a test that must see the
// objects go opens an owner of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/SharedObjects.h"
#include "tests/support/RunFolders.h"
#include "tests/support/ScratchDir.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int nStatus = 0;
    RunFolders folders;
    {
        platform::CSharedObjects owner;
        nStatus = RUN_ALL_TESTS();
    }
    // The folders the death tests' children could not remove.
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir::DeathChildRoot(getpid()), ec);
    return nStatus;
}
