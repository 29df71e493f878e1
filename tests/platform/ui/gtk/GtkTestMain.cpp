// The GTK tests' main: the backend opens once, before the first test, with
// GSettings kept in memory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/platform/ui/gtk/GtkTestSupport.h"

int main(int argc, char** argv) {
    // The desktop's settings that tests change stay in this process.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment());
    return RUN_ALL_TESTS();
}
