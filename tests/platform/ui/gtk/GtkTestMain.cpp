// The GTK tests' main: the backend opens once, before the first test.
#include <gtest/gtest.h>

#include "tests/platform/ui/gtk/GtkTestSupport.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GtkEnvironment());
    return RUN_ALL_TESTS();
}
