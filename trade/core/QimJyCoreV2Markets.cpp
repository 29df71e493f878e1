// The market rules for trading: the market-rule file searched as text, and
// the look-ups by code prefix and by name.
#include <cstdlib>
#include <cstring>

#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "trade/core/JyFiles.h"
#include "trade/core/QimJyCoreV2.h"

namespace {

// The rule file is ours and small; anything larger is not read.
constexpr size_t kMaxRuleFile = 16u << 20;

std::string RecordKey(int nIndex) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "SC_%04i=", nIndex);
    return sz;
}

int32_t LeadingInt(const std::string& text) {
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// Reads the fields of one record's text into the rule, until no further ","
// closes a field, a field holds a line feed, or the last field is stored.
void ReadRecord(const std::string& text, ScStrucInfo* pInfo) {
    size_t nStart = 0;
    for (int nPos = 0; nPos <= 17; ++nPos) {
        const size_t nComma = text.find(',', nStart);
        if (nComma == std::string::npos) return;
        std::string field = text.substr(nStart, nComma - nStart);
        nStart = nComma + 1;
        if (field.find('\n') != std::string::npos) return;
        std::erase(field, ' ');
        const float fReal = std::strtof(field.c_str(), nullptr);
        switch (nPos) {
            case 0:
                pInfo->setcode = LeadingInt(field);
                break;
            case 1:
                pInfo->zqdm = field;
                break;
            case 2:
                pInfo->ntype = LeadingInt(field);
                break;
            case 3:
                pInfo->nzhlb = LeadingInt(field);
                break;
            case 4:
                pInfo->lbname = field;
                break;
            case 5:
                pInfo->nxsflag = LeadingInt(field);
                break;
            case 6:
                pInfo->nbz = LeadingInt(field);
                break;
            case 7:
                pInfo->ngzbz = LeadingInt(field);
                break;
            case 8:
                pInfo->jldw = field;
                break;
            case 9:
                pInfo->nxsdw = LeadingInt(field);
                break;
            case 10:
                pInfo->nzsdw = LeadingInt(field);
                break;
            case 11:
                pInfo->nkcdw = LeadingInt(field);
                break;
            case 12:
                pInfo->nsbdw = LeadingInt(field);
                break;
            case 13:
                pInfo->nsbxx = LeadingInt(field);
                break;
            case 14:
                pInfo->nsbsx = LeadingInt(field);
                break;
            case 15:
                pInfo->fyj = fReal;
                break;
            case 16:
                pInfo->fqbj = fReal;
                break;
            default:
                pInfo->mcgz = field;
                break;
        }
    }
}

bool Matches(const ScStrucInfo& rule, std::string_view code) {
    return rule.zqdm && !rule.zqdm->empty() && code.starts_with(*rule.zqdm);
}

}  // namespace

bool QimJyCoreV2::ParseSCinfo(std::string_view text, std::vector<ScStrucInfoPtr>* pRules) {
    const size_t nNum = text.find("SC_NUM=");
    if (nNum == std::string::npos || text.find(RecordKey(1)) == std::string::npos) return false;
    size_t nDigits = nNum + 7;
    while (nDigits < text.size() && text[nDigits] == ' ')
        ++nDigits;
    const long nCount = std::strtol(std::string(text.substr(nDigits, 20)).c_str(), nullptr, 10);
    if (nCount <= 0) return false;

    std::vector<ScStrucInfoPtr> rules;
    size_t nFrom = 0;
    for (long i = 1; i <= 9999; ++i) {
        const std::string key = RecordKey(static_cast<int>(i));
        const size_t nKey = text.find(key, nFrom);
        if (nKey == std::string::npos) break;
        const size_t nBody = nKey + key.size();
        std::string record;
        if (i == nCount) {
            record = text.substr(nBody);
        } else {
            const size_t nNext = text.find(RecordKey(static_cast<int>(i + 1)), nBody);
            if (nNext == std::string::npos) break;
            record = text.substr(nBody, nNext - nBody);
            nFrom = nNext;
        }
        auto rule = std::make_shared<ScStrucInfo>();
        ReadRecord(record, rule.get());
        rules.push_back(std::move(rule));
        if (i == nCount) break;
    }
    *pRules = std::move(rules);
    return true;
}

bool QimJyCoreV2::LoadSCinfoFile() {
    TK_CHECK_MAIN_THREAD(false);
    std::string bytes;
    std::string text;
    if (!ReadJyFile(HomePath() + "jycfg/scinfo2.ini", kMaxRuleFile, &bytes) ||
        !platform::DecodeText(bytes, platform::TextEncoding::kGb18030, &text)) {
        return false;
    }
    return ParseSCinfo(text, &m_scinfos);
}

int32_t QimJyCoreV2::FindRule(const std::vector<ScStrucInfoPtr>& rules, std::string_view code,
                              int32_t nSetcode) {
    int32_t nBest = -1;
    size_t nBestLength = 0;
    for (size_t i = 0; i < rules.size(); ++i) {
        const ScStrucInfo& rule = *rules[i];
        if (nSetcode != -1 && rule.setcode != nSetcode) continue;
        if (!Matches(rule, code)) continue;
        if (rule.zqdm->size() > nBestLength) {
            nBest = static_cast<int32_t>(i);
            nBestLength = rule.zqdm->size();
        }
    }
    return nBest;
}

int32_t QimJyCoreV2::GetNowSC(const char* pszCode, int32_t nSetcode) const {
    TK_CHECK_MAIN_THREAD(-1);
    return FindRule(m_scinfos, pszCode != nullptr ? pszCode : "", nSetcode);
}

ScStrucInfoPtr QimJyCoreV2::GetScStructInfo(const char* pszCode, int32_t nSetcode) const {
    const int32_t n = GetNowSC(pszCode, nSetcode);
    return n >= 0 ? m_scinfos[static_cast<size_t>(n)] : nullptr;
}

ScStrucInfoPtr QimJyCoreV2::GetScStructInfoByName(const std::string& code, const std::string& name,
                                                  int32_t nSetcode) const {
    TK_CHECK_MAIN_THREAD(nullptr);
    if (code.empty() || name.empty()) return nullptr;
    ScStrucInfoPtr chosen;
    size_t nBestLength = 0;
    for (const ScStrucInfoPtr& rule : m_scinfos) {
        if (rule->setcode != nSetcode || !Matches(*rule, code)) continue;
        const size_t nLength = rule->zqdm->size();
        if (nLength > nBestLength) {
            chosen = rule;
            nBestLength = nLength;
        } else if (nLength == nBestLength && rule->mcgz && !rule->mcgz->empty() &&
                   name.find(*rule->mcgz) != std::string::npos) {
            chosen = rule;
        }
    }
    return chosen;
}
