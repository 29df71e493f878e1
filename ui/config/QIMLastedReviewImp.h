// QIMLastedReviewImp: the securities the user viewed last, newest first, at
// most 20 as the list grows, kept in "user/zjll.plist" of the home folder
// (read once at creation, written whole and atomically on every Review).
//
// clang-format off
// Selectors and methods: see QIMLastedReviewProtocol.h; init: the
// constructor.
// clang-format on
//
// Threads: main thread only; no locks.
#pragma once

#include <string>

#include "platform/ThreadCheck.h"
#include "ui/config/QIMLastedReviewProtocol.h"

class QIMLastedReviewImp : public QIMLastedReviewProtocol {
public:
    static constexpr size_t kMaxEntries = 20;

    // The home folder of QimUtil.
    QIMLastedReviewImp();
    // The given home folder (ending in "/").
    explicit QIMLastedReviewImp(std::string homePath);

    platform::CValue GetReviews() override;
    // An argument that is not an entry dictionary changes nothing.
    void Review(const platform::CValue& entry) override;

    std::string ListPath() const {
        TK_CHECK_MAIN_THREAD({});
        return m_homePath + "user/zjll.plist";
    }

private:
    std::string m_homePath;
    platform::CValue m_array = platform::CValue::Array();
};
