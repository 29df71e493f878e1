#include "ui/intraday/EQimZstView.h"

#include <gtest/gtest.h>

#include "tests/ui/intraday/ZstViewFixture.h"

namespace {

using ZstViewState = ZstViewTest;

TEST_F(ZstViewState, ReleaseCancelsBothTimers) {
    {
        tk::TRef<EQimZstView> pView = MakeView();
        pView->BeginUpdate();
        ASSERT_TRUE(pView->m_pretimer && pView->m_pretimer->IsValid());
        ASSERT_TRUE(pView->m_crosstimer && pView->m_crosstimer->IsValid());
    }
    Advance(1.0);
}

}  // namespace
