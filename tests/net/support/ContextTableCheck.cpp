// Checks, after every test of the binary, that each socket of the transport
// was closed and every operation handed out: the context table is empty.
#include <gtest/gtest.h>

#include "net/transport/SockApi.h"

namespace {

class ContextTableCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        EXPECT_EQ(SockGetContextCount(), 0) << "a socket or an operation outlived the test";
    }
};

const bool g_bRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ContextTableCheck());
    return true;
}();

}  // namespace
