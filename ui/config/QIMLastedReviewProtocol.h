// The recently viewed securities as pages use them. Main thread only.
// clang-format off
// Selectors and methods: Review: Review; GetReviews keeps its name.
// clang-format on
#pragma once

#include "platform/Value.h"

class QIMLastedReviewProtocol {
public:
    virtual ~QIMLastedReviewProtocol() = default;
    // A new array holding the entries, newest first.
    virtual platform::CValue GetReviews() = 0;
    // Puts the security at the front and stores the list.
    virtual void Review(const platform::CValue& entry) = 0;
};
