// One logged-in trading account: its look-ups of fund and holder accounts.
#include "trade/core/QimTC50ClientInfo.h"

QimTC50ClientInfo::QimTC50ClientInfo()
    : subzjzh(std::make_shared<std::vector<ZHInfoPtr>>()),
      gdinfo(std::make_shared<std::vector<GDInfoPtr>>()),
      xygdinfo(std::make_shared<std::vector<GDInfoPtr>>()),
      othergdinfo(std::make_shared<std::vector<GDInfoPtr>>()),
      m_khh(std::make_shared<ZHInfo>()),
      m_mainzjzh(std::make_shared<ZHInfo>()) {}

std::string QimTC50ClientInfo::GetCurZjzh(int32_t nKind) const {
    if (nKind == 0) return curptzjzh;
    if (nKind == 1) return curxyzjzh;
    return "";
}

bool QimTC50ClientInfo::ChangeMainZJZH(uint64_t nIndex) {
    if (nIndex >= subzjzh->size()) return false;
    ZHInfoPtr pOldMain = m_mainzjzh;
    setMainzjzh(*(*subzjzh)[nIndex]);
    subzjzh->erase(subzjzh->begin() + static_cast<std::ptrdiff_t>(nIndex));
    subzjzh->push_back(pOldMain);
    return true;
}

GDInfoPtr QimTC50ClientInfo::GetGddm(const std::string& gddm, bool bCredit) const {
    for (const GDInfoPtr& p : bCredit ? *xygdinfo : *gdinfo)
        if (p->gddm && *p->gddm == gddm) return p;
    return nullptr;
}

GDInfoPtr QimTC50ClientInfo::GetGddm2(int32_t nZhlb, bool bCredit) const {
    for (const GDInfoPtr& p : bCredit ? *xygdinfo : *gdinfo)
        if (p->zhlb == nZhlb) return p;
    return nullptr;
}

GDInfoList QimTC50ClientInfo::FilterGdInfos(int32_t nCredit,
                                            const std::function<bool(const GDInfo&)>& fn) const {
    if (nCredit != 0 && nCredit != 1) return nullptr;
    const GDInfoList& list = nCredit == 1 ? xygdinfo : gdinfo;
    const std::string& current = nCredit == 1 ? curxyzjzh : curptzjzh;
    const std::string mainAccount = m_mainzjzh->account.value_or("");
    auto belongs = [&](const GDInfo& gd) {
        const std::string zjzh = gd.zjzh.value_or("");
        if (!zjzh.empty()) return zjzh == current;
        return mainAccount == current;
    };
    size_t nPass = 0;
    for (const GDInfoPtr& p : *list)
        nPass += fn(*p) && belongs(*p) ? 1 : 0;
    if (nPass == 0) return nullptr;
    if (nPass == list->size()) return list;
    auto copies = std::make_shared<std::vector<GDInfoPtr>>();
    copies->reserve(10);
    for (const GDInfoPtr& p : *list)
        if (fn(*p) && belongs(*p)) copies->push_back(p->Copy());
    return copies;
}

GDInfoList QimTC50ClientInfo::GetGdInfos(int32_t nCredit) const {
    return FilterGdInfos(nCredit, [](const GDInfo&) { return true; });
}

GDInfoList QimTC50ClientInfo::GetGdInfosZhlb(int32_t nCredit, int32_t nZhlb) const {
    return FilterGdInfos(nCredit, [nZhlb](const GDInfo& gd) { return gd.zhlb == nZhlb; });
}

GDInfoList QimTC50ClientInfo::GetGdInfosGgt(int32_t nCredit, bool bFlag) const {
    return FilterGdInfos(nCredit,
                         [bFlag](const GDInfo& gd) { return IsGgtZhlb(gd.zhlb) == bFlag; });
}

GDInfoList QimTC50ClientInfo::GetGdInfosXsb(int32_t nCredit, bool bFlag) const {
    return FilterGdInfos(nCredit,
                         [bFlag](const GDInfo& gd) { return IsXsbZhlb(gd.zhlb) == bFlag; });
}

GDInfoList QimTC50ClientInfo::GetGdInfosBjs(int32_t nCredit, bool bFlag) const {
    return FilterGdInfos(nCredit,
                         [bFlag](const GDInfo& gd) { return IsbjsZhlb(gd.zhlb) == bFlag; });
}

GDInfoList QimTC50ClientInfo::GetGdInfosSzzq(int32_t nCredit, bool bFlag) const {
    return FilterGdInfos(
        nCredit, [bFlag](const GDInfo& gd) { return !bFlag || gd.zhlb == 0 || gd.zhlb == 2; });
}

std::string QimTC50ClientInfo::GetFormatComboZjzh(const std::string& qsjc,
                                                  const ZHInfo& info) const {
    const std::string account = info.account.value_or("");
    const std::string name = info.accountname.value_or("");
    if (qsjc == "BRKE") {
        const std::string khh = m_khh->account.value_or("");
        const std::string khhName = m_khh->accountname.value_or("");
        if (info.xyjyflag == 0) return khh + " " + khhName + " " + account;
        if (info.xyjyflag == 1) return khh + " 信用 " + khhName + " " + account;
        return "";
    }
    if (info.xyjyflag == 0) return account + "  " + name;
    if (info.xyjyflag == 1) return account + "  " + name + " (信用)";
    return "";
}
