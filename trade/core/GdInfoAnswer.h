// The holder-account answer (function 1122) read into holder records, as the
// login and the holder-account page both take it.
//
// Fields of a row (GB18030, at most 255 bytes each): 123 holder code, 124
// holder name, 125 account kind (rows of kinds 255, 41 and 40 are skipped),
// 121 fund account ("(null)" and "0" read as none), 173 seat ("(null)": none),
// 281 credit flag (0 ordinary list, 1 credit list, others neither), 246 main
// account flag, 1213 reserved ("(null)": none). A row without field 246 is
// the main account of its kind and code unless an earlier row of the same
// kind and code was.
//
// Rows are read while the data set has one, at most the answer's total, so a
// total above the rows present adds nothing; a row without a holder code is
// not taken. Main thread or any thread (no shared state).
#pragma once

#include <vector>

#include "trade/core/ZHInfo.h"
#include "ui/util/IXCommon.h"

struct GdInfoAnswer {
    std::vector<GDInfoPtr> ordinary;
    std::vector<GDInfoPtr> credit;
};

// Reads the rows of an opened answer (its return number already checked).
GdInfoAnswer ReadGdInfoAnswer(IXCommon& ix);
