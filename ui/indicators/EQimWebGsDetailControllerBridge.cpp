// The script bridge of the formula editor: the pages' "qim-frame:" calls.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "formula/FormulaFile.h"
#include "formula/MainCalcInterface.h"
#include "ui/indicators/EQimWebGsDetailController.h"
#include "ui/indicators/QimGsEditText.h"
#include "ui/quote/hub/QimPageScript.h"

namespace {

constexpr const char* kScheme = "qim-frame";
constexpr size_t kCheckMessageBytes = 200;
constexpr size_t kCompileErrorBytes = 1024;
constexpr const char* kCompiled = "编译成功";

// Null unless h is a JSON object, so a lookup can be nested without testing each level: TextOf and
// IntegerOf turn the null into "" or 0.
CJsonRef Child(JsonNode* h, const char* pszKey) {
    return CJsonRef(h && JsonGetType(h) == JT_OBJECT ? JsonGetChild(h, pszKey, FALSE) : nullptr);
}

// Text for a JSON string and "" for any other type, so a number sent where text is expected reads
// as empty.
std::string TextOf(JsonNode* h) {
    if (h == nullptr || JsonGetType(h) != JT_STRING) return {};
    const char* psz = JsonGetText(h, TRUE);
    return psz ? psz : "";
}

// A number cut toward zero; 0 for anything that is not a finite number.
int64_t IntegerOf(JsonNode* h) {
    if (h == nullptr || JsonGetType(h) != JT_NUMBER) return 0;
    const double d = JsonAsDouble(h);
    if (!std::isfinite(d)) return 0;
    // The limit lies just under 2^63 (about 9.223e18); a double outside the int64_t range must not
    // reach the cast below, whose result would be undefined.
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Returns a separate copy that the record owns and releases with std::free. The byte limit applies
// to the converted GB text, not to the UTF-8 input.
char* DupGb(const std::string& utf8) {
    const std::string gb = qimgs::ToGb(utf8);
    bool bFailed = false;
    return FmlDupText(gb.c_str(), kFmlMaxTextBytes, &bFailed);
}

}  // namespace

// Returns true only for a URL that does not start with the scheme, leaving it to the caller; a URL
// with the scheme gives false, whether it was carried out or refused. The pieces split at ";;"
// are: 0 "qim-frame:WebCall", 1 not looked at, 2 "qimBjzb", 3 the JSON arguments, 4 the page
// function that gets the answer. Arguments of {"zbFunc":"getZbInfo"} thus select the first branch
// below.
bool EQimWebGsDetailController::urlCall(const std::string& strUrl) {
    if (strUrl.compare(0, std::strlen(kScheme), kScheme) != 0) return true;
    // Only our own editor pages may drive the engine and its file.
    if (!ShowsEditorPage()) return false;
    const std::vector<std::string> parts = qimpage::SplitText(strUrl, ";;");
    if (parts.size() < 5) return false;
    const std::string strHead = std::string(kScheme) + ":";
    const size_t nHead = parts[0].find(strHead);
    if (nHead == std::string::npos || parts[0].substr(nHead + strHead.size()) != "WebCall")
        return false;
    if (qimgs::PercentDecode(parts[2]) != "qimBjzb") return false;
    const std::string strArgs = qimgs::PercentDecode(parts[3]);
    // The parser takes the length as an int, so a longer text has to be refused before the cast.
    if (strArgs.size() > INT32_MAX) return false;
    CJsonRef args(
        JsonParseBuffer(strArgs.data(), static_cast<int>(strArgs.size()), CP_UTF8, CP_UTF8));
    if (args.Get() == nullptr || JsonGetType(args.Get()) != JT_OBJECT ||
        JsonGetCount(args.Get()) < 1)
        return false;
    const std::string strFunction = qimgs::GbText(qimgs::PercentDecode(parts[4]));
    const std::string strCall = TextOf(Child(args.Get(), "zbFunc"));
    if (strCall == "getZbInfo") {
        Answer(strFunction, GetZbInfoJson());
    } else if (strCall == "checkAcCode") {
        const std::string gb = qimgs::ToGb(TextOf(Child(args.Get(), "acCode")));
        // The buffer starts zeroed and the engine is given a limit two bytes short of its size, so
        // a message kept within that limit still ends in a zero.
        char szMessage[kCheckMessageBytes] = {};
        int nResult =
            m_tcalc ? m_tcalc->CheckUserFormulaName(gb.c_str(), szMessage, kCheckMessageBytes - 2)
                    : 0;
        std::string msg = qimgs::FieldText(szMessage, sizeof szMessage);
        // While m_bgseditflag is set, the code in m_straccode is accepted even if the engine
        // rejects it, so a formula can keep its own code. The test for an empty m_straccode stops
        // an empty entry from matching it.
        if (m_bgseditflag && !nResult && TextOf(Child(args.Get(), "acCode")) == m_straccode &&
            !m_straccode.empty()) {
            nResult = 1;
            msg.clear();
        }
        Answer(strFunction, qimgs::ResultText(nResult ? 1 : 0, msg));
    } else if (strCall == "resetAcCode") {
        const std::string strNew = TextOf(Child(args.Get(), "newAcCode"));
        const std::string gb = qimgs::ToGb(strNew);
        char szMessage[kCheckMessageBytes] = {};
        if (m_tcalc &&
            m_tcalc->CheckUserFormulaName(gb.c_str(), szMessage, kCheckMessageBytes - 2)) {
            // The order matters: UpdateGsInfo first puts the page's zbInfo code into the record,
            // m_straccode takes that one, and only then does the new code overwrite it. Swapping
            // the last two steps would make m_straccode the new code. The page gets no answer to
            // this call.
            UpdateGsInfo(args.Get());
            m_straccode = qimgs::FieldText(m_gsinfo.acCode, sizeof m_gsinfo.acCode);
            qimgs::StoreField(m_gsinfo.acCode, sizeof m_gsinfo.acCode, strNew);
        }
    } else if (strCall == "setParam") {
        // IntegerOf gives 0 for a missing value, a string such as "1" and a fraction below one, so
        // each of these leaves the record and the page as they are.
        if (IntegerOf(Child(args.Get(), "result")) != 0) {
            UpdateGsInfo(args.Get());
            GotoGsbj2();
        }
    } else if (strCall == "explainZb") {
        UpdateGsInfo(args.Get());
        std::string strExplain;
        if (m_gsinfo.lpszDefTxt && m_gsinfo.lpszDefTxt[0] && m_tcalc) {
            const char* psz = m_tcalc->ExplainFormula(m_gsinfo.lpszDefTxt);
            if (psz) strExplain = qimgs::FieldText(psz, std::strlen(psz));
        }
        // The result is 1 even without a definition or an engine; the page then gets an empty
        // explanation.
        Answer(strFunction, qimgs::ResultText(1, strExplain));
    } else if (strCall == "compileZb") {
        UpdateGsInfo(args.Get());
        const int nResult = m_tcalc ? m_tcalc->CompileFormula(&m_gsinfo) : 0;
        if (nResult) {
            // The engine's own nonzero value goes out as the result, unlike the other answers,
            // which are reduced to 1 or 0.
            Answer(strFunction,
                   "{\"result\":" + std::to_string(nResult) + ", \"msg\":\"" + kCompiled + "\"}");
        } else {
            char szError[kCompileErrorBytes] = {};
            // GetCompileError fills in a position as well, but the answer carries only the
            // message.
            int16_t nStart = 0, nLength = 0;
            if (m_tcalc)
                m_tcalc->GetCompileError(&nStart, &nLength, szError, kCompileErrorBytes - 2);
            Answer(strFunction, qimgs::ResultText(0, qimgs::FieldText(szError, sizeof szError)));
        }
    } else if (strCall == "saveZb" || strCall == "changeZb") {
        UpdateGsInfo(args.Get());
        // Neither saveZb nor changeZb sends the page an answer, whatever the outcome; success
        // shows only through ProcessAfterSave.
        if (m_tcalc == nullptr) return false;
        tag_INDEXINFO* pFound = nullptr;
        // Only changeZb looks for a formula with the same code. If it finds none it goes on to
        // AddUserFormula, just as saveZb does.
        if (strCall == "changeZb") {
            for (int i = 0, n = m_tcalc->GetFormulaCount(0); i < n && !pFound; ++i) {
                tag_INDEXINFO* p = m_tcalc->GetFormulaAt(0, i);
                // The comparison is limited to the field size, so a code that fills its field
                // without a closing zero is not read past its end.
                if (p && std::strncmp(p->acCode, m_gsinfo.acCode, sizeof p->acCode) == 0)
                    pFound = p;
            }
        }
        if (pFound) {
            // Only a user formula is replaced, and it keeps its number and mark.
            if ((pFound->nDelStatus & kFmlFlagUserMade) == 0) return false;
            const int16_t nIndexNo = pFound->nIndexNo;
            const uint32_t nStatus = pFound->nDelStatus;
            // Holds the engine's formula while the edited one is tried in its place. Its three
            // texts belong to this function and are freed below on success and failure alike, so
            // no return may come between the copy and those calls.
            tag_INDEXINFO kept{};
            UpdateGsInfo2(pFound, &kept);
            UpdateGsInfo2(&m_gsinfo, pFound);
            pFound->nIndexNo = nIndexNo;
            // The user-made bit comes from the old formula and the other bits from the edited
            // record. As the check above requires that bit, the replaced formula still has it, and
            // a later changeZb can find it replaceable.
            pFound->nDelStatus =
                (m_gsinfo.nDelStatus & ~uint32_t{kFmlFlagUserMade}) | (nStatus & kFmlFlagUserMade);
            const bool bCompiled = m_tcalc->CompileFormula(pFound) != 0;
            if (!bCompiled) {
                // The engine's formula stays as it was.
                UpdateGsInfo2(&kept, pFound);
                // Putting the fields back is not enough: the failed attempt ran on this same
                // record, so the old text is compiled again to match it.
                m_tcalc->CompileFormula(pFound);
            }
            std::free(kept.lpszDefTxt);
            std::free(kept.lpszParaTxt);
            std::free(kept.lpszHelp);
            if (!bCompiled) return false;
            m_tcalc->SaveFormulaFile();
            ProcessAfterSave();
        } else if (m_tcalc->AddUserFormula(&m_gsinfo)) {
            m_tcalc->SaveFormulaFile();
            ProcessAfterSave();
        }
    }
    return false;
}

// Fills m_gsinfo from the arguments' "zbInfo". Without such an object nothing changes; with one, a
// field missing from it is not kept but becomes empty or 0, so the page has to send the whole
// record. nLineNum and lpszParaTxt are not touched.
void EQimWebGsDetailController::UpdateGsInfo(JsonNode* hArgs) {
    CJsonRef h = Child(hArgs, "zbInfo");
    if (h == nullptr || JsonGetType(h) != JT_OBJECT) return;
    qimgs::StoreField(m_gsinfo.acCode, sizeof m_gsinfo.acCode, TextOf(Child(h, "acCode")));
    qimgs::StoreField(m_gsinfo.acName, sizeof m_gsinfo.acName, TextOf(Child(h, "acName")));
    // The record owns this text, so the old one is released before the pointer is replaced. The
    // new text is read from the JSON and does not depend on the freed memory.
    std::free(m_gsinfo.lpszDefTxt);
    m_gsinfo.lpszDefTxt = DupGb(qimgs::FromPageText(TextOf(Child(h, "lpszDefTxt"))));
    std::free(m_gsinfo.lpszHelp);
    m_gsinfo.lpszHelp = DupGb(TextOf(Child(h, "lpszHelp")));
    m_gsinfo.nDelStatus = static_cast<uint32_t>(IntegerOf(Child(h, "nDelStatus")));
    // Going through uint32_t keeps the low 32 bits, so 4294967295 and -1 both arrive as -1.
    // nIndexNo below does the same with 16 bits, where 65535 becomes -1.
    m_gsinfo.nDrawMode =
        static_cast<int32_t>(static_cast<uint32_t>(IntegerOf(Child(h, "nDrawMode"))));
    // The record holds 16 parameters.
    m_gsinfo.nParaNum =
        std::min<uint8_t>(static_cast<uint8_t>(IntegerOf(Child(h, "nParaNum"))), kFmlMaxParams);
    m_gsinfo.nSet = static_cast<uint8_t>(IntegerOf(Child(h, "nSet")));
    m_gsinfo.nType = static_cast<uint8_t>(IntegerOf(Child(h, "nType")));
    m_gsinfo.nIndexNo =
        static_cast<int16_t>(static_cast<uint16_t>(IntegerOf(Child(h, "nIndexNo"))));
    CJsonRef hPara = Child(h, "aPara");
    if (hPara == nullptr || JsonGetType(hPara) != JT_ARRAY || m_gsinfo.nParaNum == 0) return;
    // Bounded by both the declared number and the array: nParaNum 3 with two items writes slots 0
    // and 1, and slot 2 keeps what it held.
    const int n = std::min<int>(m_gsinfo.nParaNum, JsonGetCount(hPara));
    for (int i = 0; i < n; ++i) {
        CJsonRef hItem(JsonGetChildAt(hPara, i, FALSE));
        tag_ParaInfo& a = m_gsinfo.aPara[i];
        qimgs::StoreField(a.acParaName, sizeof a.acParaName, TextOf(Child(hItem, "acParaName")));
        // IntegerOf drops the fraction, so 2.7 is stored as 2. A float holds whole numbers exactly
        // only up to 16777216; larger ones may be rounded.
        a.nDefault = static_cast<float>(IntegerOf(Child(hItem, "nDefault")));
        a.nMax = static_cast<float>(IntegerOf(Child(hItem, "nMax")));
        a.nMin = static_cast<float>(IntegerOf(Child(hItem, "nMin")));
        a.nStep = static_cast<float>(IntegerOf(Child(hItem, "nStep")));
    }
}

namespace {

// "%.0f" of a parameter value: whole values (nearly all) straight from the
// integer, the rest by printf's own rounding.
void AppendWhole(std::string& s, float f) {
    const double d = f;
    // The size limit keeps the cast within int64_t and sends infinity to printf; a NaN fails the
    // equality and goes there too. A value of 2.7 also takes that way and gives "3".
    if (d == std::trunc(d) && std::fabs(d) < 1e15) {
        char sz[24];
        const auto r = std::to_chars(sz, sz + sizeof sz, static_cast<int64_t>(d));
        // printf writes minus zero as "-0".
        if (d == 0 && std::signbit(d)) s += '-';
        s.append(sz, r.ptr);
        return;
    }
    // The largest float has 39 digits before the point, so 64 bytes hold any finite value with its
    // sign.
    char sz[64];
    const int n = std::snprintf(sz, sizeof sz, "%.0f", d);
    if (n > 0) s.append(sz, std::min<size_t>(static_cast<size_t>(n), sizeof sz - 1));
}

void AppendInt(std::string& s, int n) {
    char sz[16];
    s.append(sz, std::to_chars(sz, sz + sizeof sz, n).ptr);
}

}  // namespace

// Writes the record as JSON by hand, escaping the text fields through AppendFieldJson. nSet, nType
// and nDelStatus are fixed numbers here, not the record's values, so a page that sends them back
// unchanged makes UpdateGsInfo store 0, 15 and 2.
std::string EQimWebGsDetailController::GetZbInfoJson() const {
    const tag_INDEXINFO& r = m_gsinfo;
    const size_t nText = r.lpszDefTxt ? std::strlen(r.lpszDefTxt) : 0;
    const size_t nHelp = r.lpszHelp ? std::strlen(r.lpszHelp) : 0;
    std::string s;
    s.reserve(400 + (nText + nHelp) * 5 / 4);
    s += "{\"nIndexNo\": ";
    AppendInt(s, r.nIndexNo);
    s += ",\"acCode\": \"";
    qimgs::AppendFieldJson(s, r.acCode, sizeof r.acCode, false);
    s += "\",\"acName\": \"";
    qimgs::AppendFieldJson(s, r.acName, sizeof r.acName, false);
    s += "\",\"lpszDefTxt\": \"";
    qimgs::AppendFieldJson(s, r.lpszDefTxt, nText, true);
    s += "\",";
    // Blanks between two members are plain JSON white space and do not alter the data.
    s.append(41, ' ');
    s += "\"lpszHelp\": \"";
    qimgs::AppendFieldJson(s, r.lpszHelp, nHelp, true);
    // The limit keeps the loop below inside aPara and makes the written count agree with the
    // array's length.
    const int nPara = std::min<int>(r.nParaNum, kFmlMaxParams);
    s += "\",\"nSet\": 0,\"nType\": 15,\"nParaNum\": ";
    AppendInt(s, nPara);
    s += ",\"nLineNum\": ";
    AppendInt(s, std::min<int>(r.nLineNum, kFmlMaxLines));
    s += ",\"nDrawMode\": ";
    AppendInt(s, static_cast<int>(r.nDrawMode));
    s += ",\"nDelStatus\": 2,\"aPara\": [";
    for (int i = 0; i < nPara; ++i) {
        const tag_ParaInfo& a = r.aPara[i];
        s += i ? ",{\"acParaName\":\"" : "{\"acParaName\":\"";
        qimgs::AppendFieldJson(s, a.acParaName, sizeof a.acParaName, false);
        s += "\",\"nMin\":";
        AppendWhole(s, a.nMin);
        s += ",\"nMax\":";
        AppendWhole(s, a.nMax);
        s += ",\"nStep\":";
        AppendWhole(s, a.nStep);
        s += ",\"nDefault\":";
        AppendWhole(s, a.nDefault);
        s += '}';
    }
    s += "]}";
    return s;
}
