// The main of the test binaries: GoogleTest's, with the run inside one owner
// of the process-wide shared objects (platform/SharedObjects.h). What a
// test makes through an accessor and leaves is released when the run ends,
// so the leak check at exit sees none of it; a test that must see the
// objects go opens an owner of its own.
#include <gtest/gtest.h>

#include "platform/SharedObjects.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::CSharedObjects owner;
    return RUN_ALL_TESTS();
}
