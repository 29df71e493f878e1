// The account records of a logged-in trading account: ZHInfo, one account
// line of the login answer (the customer number, the main or a further fund
// account), and GDInfo, one holder account with the fund account it belongs
// to, with the market texts the trading pages show for it. Plain values:
// copying a record copies every field (the records are shared by
// std::shared_ptr where the account's lists share them).
//
// clang-format off
// Selector                 Method
// copyWithZone:, copy      copy constructor, Copy
// GetWtTypeStr             GetWtTypeStr
// GetWtTypeStr3:           GetWtTypeStr3
// GetWtTypeStr4:           GetWtTypeStr4
// GetWtTypeStrGDLB         GetWtTypeStrGDLB
// GetWtTypeStr2:           GetWtTypeStr2 (class)
// GetGdDescribe            GetGdDescribe
// GetGdDescribe2:          GetGdDescribe2
// GetGdDescribe3:          GetGdDescribe3
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using JyText = std::optional<std::string>;

// The holder-account kinds (zhlb) the trading pages name.
enum class JyZhlb : int32_t {
    kSzA = 0,
    kShA = 1,
    kSzB = 2,
    kShB = 3,
    kGzRmb = 12,
    kGzUsd = 13,
    kGzHkd = 14,
    kOpenFund = 15,
    kSzRepo = 16,
    kShRepo = 17,
    kZce = 21,
    kShfe = 22,
    kDce = 23,
    kCffex = 26,
    kGzA = 38,
    kGzB = 39,
    kShHk = 40,
    kSzHk = 41,
    kBjA = 60,
};

struct ZHInfo {
    JyText account;
    JyText accountname;
    JyText branchId;
    int32_t wtfs = 0;
    int32_t bjwtfs = 0;
    int32_t zhlb = 0;
    int32_t kfsjjflag = 0;
    int32_t kfsjjgtgsflag = 0;
    int32_t xyjyflag = 0;
    JyText retinfo;
    JyText khqx;
    JyText khqxcode;
    JyText xyjytipinfo;
    JyText dffzcode;
    JyText dfkhcode;
    JyText param;
    JyText khtype;
    int32_t jcfxflag = 0;
    int32_t nojyflag = 0;
    JyText fxparam;
    int32_t getmaxflag = 0;
    int32_t vipflag = 0;
    JyText loginretparam;
    int32_t qqflag = 0;
    JyText funcver;
    JyText otcflag;
    JyText limitmode;
    JyText reserved;

    std::shared_ptr<ZHInfo> Copy() const { return std::make_shared<ZHInfo>(*this); }
};

struct GDInfo {
    JyText gddm;
    JyText gdmc;
    int32_t zhlb = 0;
    JyText zjzh;
    JyText xwdm;
    int32_t xyjyflag = 0;
    JyText reserved;
    int32_t yxgflag = 0;

    std::shared_ptr<GDInfo> Copy() const { return std::make_shared<GDInfo>(*this); }

    std::string GetWtTypeStr() const;
    std::string GetWtTypeStr3(bool bFlag) const;
    std::string GetWtTypeStr4(bool bFlag) const;
    std::string GetWtTypeStrGDLB() const;
    static std::string GetWtTypeStr2(int32_t nZhlb);
    std::string GetGdDescribe() const;
    std::string GetGdDescribe2(bool bFlag) const;
    std::string GetGdDescribe3(bool bFlag) const;
};

using ZHInfoPtr = std::shared_ptr<ZHInfo>;
using GDInfoPtr = std::shared_ptr<GDInfo>;
// A list the account shares with its callers (the live list).
using GDInfoList = std::shared_ptr<std::vector<GDInfoPtr>>;
using ZHInfoList = std::shared_ptr<std::vector<ZHInfoPtr>>;

// The entry of a renewed list naming the same holder account as pHolder
// (code, kind and credit flag), else the list's first; null for no entries.
GDInfoPtr SameHolderOrFirst(const GDInfoList& list, const GDInfoPtr& pHolder);
