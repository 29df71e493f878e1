// The broker list's records: one broker (JYQSInfo) with its login modes,
// branches, account rule with branch ranges, security modes and login
// agreements. The list is read from the broker file by QimJyCoreV2. This is
// a richer model than the broker-file reader of ui/util/BrokerFile.h, which
// reads fixed records of the same file for the core's own needs.
//
// Copies: Copy duplicates scalars and texts; lists are copied one level deep
// (new lists of the same element records), and a broker's account rule is
// copied with a new list of the same range records.
//
// clang-format off
// Selector                        Method
// GetFirstBranchID:               GetFirstBranchID
// GetBranchNum:                   GetBranchNum
// SetStartRange:withvalue:        SetStartRange
// SetEndRange:withvalue:          SetEndRange
// GetStartRange:, GetEndRange:    GetStartRange, GetEndRange
// clang-format on
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct JYQSLoginMode {
    uint64_t accounttype = 0;
    std::string prompt;
    std::vector<std::string> hosttypes;
};

struct JYQSBranch {
    std::string branchid;
    std::string name;
    uint64_t hosttype = 0;
};

struct YybRange {
    static constexpr int kMaxRanges = 10;
    std::array<int32_t, kMaxRanges> nstart{};
    std::array<int32_t, kMaxRanges> nend{};
    int32_t nRealNum = 0;
    int32_t ids = 0;

    void SetStartRange(int32_t nIndex, int32_t nValue) {
        if (nIndex >= 0 && nIndex < kMaxRanges) nstart[static_cast<size_t>(nIndex)] = nValue;
    }
    void SetEndRange(int32_t nIndex, int32_t nValue) {
        if (nIndex >= 0 && nIndex < kMaxRanges) nend[static_cast<size_t>(nIndex)] = nValue;
    }
    int32_t GetStartRange(int32_t nIndex) const {
        return nIndex >= 0 && nIndex < kMaxRanges ? nstart[static_cast<size_t>(nIndex)] : 0;
    }
    int32_t GetEndRange(int32_t nIndex) const {
        return nIndex >= 0 && nIndex < kMaxRanges ? nend[static_cast<size_t>(nIndex)] : 0;
    }
    // Reads the ranges of a Prefix text: closed pieces "start-end;", at most
    // ten; text after the last ";" and a piece without "-" are skipped.
    void ReadPrefix(const std::string& prefix);
};

struct Vyyb {
    int32_t maxaccountlen = 0;
    int32_t mustaccountlen = 0;
    int32_t headlen = 0;
    // None when the BranchMap has no yybs/ITEM children.
    std::optional<std::vector<std::shared_ptr<YybRange>>> yybrange;
};

struct NewSecureMode {
    uint64_t securetype = 0;
    std::string prompt;
};

struct JYQSDlxy {
    std::string xyurl;
    std::string name;
    uint64_t updateDate = 0;
    std::string strid;
};

struct JYQSInfo {
    std::string classificationname;
    std::string qstag;
    uint64_t qsid = 0;
    std::string qsjc;
    std::string qsbs;
    std::string ptjysite;
    std::string xyjysite;
    std::string ggjysite;
    std::string qhjysite;
    std::string qqjysite;
    std::string mnjysite;
    std::vector<std::shared_ptr<JYQSLoginMode>> jsqsloginmodes;
    std::vector<std::shared_ptr<JYQSBranch>> jsqsbranchs;
    std::shared_ptr<Vyyb> vyybs;  // null: no BranchMap
    std::vector<std::shared_ptr<NewSecureMode>> jsqssecuremodes;
    uint64_t njyflag = 0;
    std::vector<std::shared_ptr<JYQSDlxy>> jsqsdlxys;

    std::shared_ptr<JYQSInfo> Copy() const;
    std::optional<std::string> GetFirstBranchID(uint64_t nHostType) const;
    uint64_t GetBranchNum(uint64_t nHostType) const;
};

using JYQSInfoPtr = std::shared_ptr<JYQSInfo>;
