#include "trade/core/ZHInfo.h"

namespace {

// The five market-text columns of a kind; column 3 of kinds 12 and 38
// depends on the flag (its YES text is kBjA).
struct KindTexts {
    int32_t nKind;
    const char* pszWt;
    const char* pszWt3;
    const char* pszWt4;
    const char* pszGdlb;
    const char* pszWt2;
};

constexpr const char* kBjA = "京A";

constexpr KindTexts kKindTexts[] = {
    {0, "深A", "深A", "深A", "深Ａ股东", "深A"},
    {1, "沪A", "沪A", "沪A", "沪A股东", "沪A"},
    {2, "深B", "深B", "深B", "深B股东", "深B"},
    {3, "沪B", "沪B", "沪B", "沪B股东", "沪B"},
    {12, "股转A", "股转A", "股转A", "股转人民币", "股转人民币"},
    {13, "股转B", "股转B", "股转B", "股转美元", "股转港币"},
    {14, "股转港", "股转港", "股转港", "股转港币", "股转美元"},
    {15, "", "", "", "开放式基金", ""},
    {16, "", "", "", "深圳回购账号", ""},
    {17, "", "", "", "上海回购账号", ""},
    {21, "郑交所", "郑交所", "郑交所", "", "郑交所"},
    {22, "上交所", "上交所", "上交所", "", "上交所"},
    {23, "大交所", "大交所", "大交所", "", "大交所"},
    {26, "中金所", "中金所", "中金所", "", "中金所"},
    {38, "股转A", "股转A股", "股转A", "", "股转A"},
    {39, "股转B", "股转B股", "股转B股", "", "股转B"},
    {40, "沪HK", "沪HK", "沪HK", "沪HK", "沪HK"},
    {41, "深HK", "深HK", "深HK", "深HK", "深HK"},
    {60, "京A", "京A", "京A", "京A", "京A"},
};

const KindTexts* Find(int32_t nKind) {
    for (const KindTexts& k : kKindTexts)
        if (k.nKind == nKind) return &k;
    return nullptr;
}

std::string Describe(const std::string& market, const JyText& code) {
    return market + " " + code.value_or("");
}

}  // namespace

std::string GDInfo::GetWtTypeStr() const {
    const KindTexts* p = Find(zhlb);
    return p != nullptr ? p->pszWt : "";
}

std::string GDInfo::GetWtTypeStr3(bool /*bFlag*/) const {
    const KindTexts* p = Find(zhlb);
    return p != nullptr ? p->pszWt3 : "";
}

std::string GDInfo::GetWtTypeStr4(bool bFlag) const {
    const KindTexts* p = Find(zhlb);
    if (p == nullptr) return "";
    if (bFlag && (zhlb == 12 || zhlb == 38)) return kBjA;
    return p->pszWt4;
}

std::string GDInfo::GetWtTypeStrGDLB() const {
    const KindTexts* p = Find(zhlb);
    return p != nullptr ? p->pszGdlb : "";
}

std::string GDInfo::GetWtTypeStr2(int32_t nZhlb) {
    const KindTexts* p = Find(nZhlb);
    return p != nullptr ? p->pszWt2 : "";
}

std::string GDInfo::GetGdDescribe() const {
    return Describe(GetWtTypeStr(), gddm);
}

std::string GDInfo::GetGdDescribe2(bool bFlag) const {
    return Describe(bFlag ? GetWtTypeStr3(bFlag) : GetWtTypeStr(), gddm);
}

std::string GDInfo::GetGdDescribe3(bool bFlag) const {
    return Describe(bFlag ? GetWtTypeStr4(bFlag) : GetWtTypeStr(), gddm);
}

GDInfoPtr SameHolderOrFirst(const GDInfoList& list, const GDInfoPtr& pHolder) {
    if (!list || list->empty()) return nullptr;
    if (pHolder) {
        for (const GDInfoPtr& p : *list) {
            if (p && p->gddm == pHolder->gddm && p->zhlb == pHolder->zhlb &&
                p->xyjyflag == pHolder->xyjyflag)
                return p;
        }
    }
    return list->front();
}
