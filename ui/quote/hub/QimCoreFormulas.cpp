// QimCore's user formulas: the dictionary form of a formula read into the
// engine's record and written back from it, import, deletion with the reset
// of the breeds' default indicators, the lists and the reload. Texts cross
// the engine boundary in GB18030 through the strict converter.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formula/MainCalcInterface.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/quote/hub/QimCore.h"

using platform::CValue;
using platform::ValueKind;

namespace {

constexpr int kPassWordBytes = sizeof(tag_INDEXINFO::lpszPassword);
constexpr int kLongNameBytes = sizeof(tag_INDEXINFO::acName);
constexpr int kUserKind = 15;
constexpr int kParaEntries = 5;  // name, minimum, maximum, step, default
constexpr int kReportBytes = 1024;
constexpr int kReportChars = 1022;
constexpr char kDefaultIndicator[] = "MACD";

// Breeds whose default indicators follow a deleted formula; the label goes
// along unused.
struct BreedLabel {
    const char* pszKey;
    const char* pszLabel;
};
constexpr BreedLabel kResetBreeds[] = {
    {"BREED_QH", "期货"},       {"BREED_QQ", "期权"},          {"BREED_HK", "港股个股"},
    {"BREED_IDX", "指数"},      {"BREED_FE", "外汇"},          {"BREED_ZS", "沪深指数"},
    {"BREED_SZSH", "沪深个股"}, {"BREED_DAYLINE", "净值品种"}, {"BREED_OT", "其它"},
};

// Length of the GB18030 character at p: four bytes for a lead byte followed
// by a digit, two for another lead byte, else one. Reads at most nAvail.
size_t Gb18030CharLen(const char* p, size_t nAvail) {
    const auto c0 = static_cast<unsigned char>(p[0]);
    if (c0 < 0x81 || c0 == 0xFF || nAvail < 2) return 1;
    const auto c1 = static_cast<unsigned char>(p[1]);
    if (c1 >= '0' && c1 <= '9') return nAvail >= 4 ? 4 : 1;
    return 2;
}

// The longest prefix of whole characters of at most nMax bytes.
std::string_view CutAtChar(std::string_view bytes, size_t nMax) {
    size_t n = 0;
    while (n < bytes.size()) {
        const size_t nChar = Gb18030CharLen(bytes.data() + n, bytes.size() - n);
        if (n + nChar > nMax) break;
        n += nChar;
    }
    return bytes.substr(0, n);
}

// The text as the engine reads it: up to its first zero.
std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Copies the text into a field of nField bytes, cut so that a zero always
// follows it (the engine reads its names up to a zero).
void PutField(char* pField, size_t nField, std::string_view gb) {
    std::memset(pField, 0, nField);
    const std::string_view cut = CutAtChar(UpToZero(gb), nField - 1);
    std::memcpy(pField, cut.data(), cut.size());
}

// A text read from the engine: GB18030 decoded; a character cut at the end
// (a report cut to its buffer) is dropped, anything else undecodable gives
// the empty text.
std::string Decode(std::string_view gb) {
    std::string out;
    for (size_t nDrop = 0; nDrop < 4 && nDrop <= gb.size(); ++nDrop) {
        if (platform::DecodeText(gb.substr(0, gb.size() - nDrop), platform::TextEncoding::kGb18030,
                                 &out)) {
            return out;
        }
    }
    return std::string();
}

std::string DecodeField(const char* pField, size_t nField) {
    return Decode(std::string_view(pField, strnlen(pField, nField)));
}

std::string DecodeText(const char* psz) {
    return psz != nullptr ? Decode(psz) : std::string();
}

void ReplaceAll(std::string* pText, std::string_view what) {
    std::string out;
    out.reserve(pText->size());
    size_t nFrom = 0;
    size_t nPos = 0;
    while ((nPos = pText->find(what, nFrom)) != std::string::npos) {
        out.append(*pText, nFrom, nPos - nFrom);
        out.push_back('\n');
        nFrom = nPos + what.size();
    }
    out.append(*pText, nFrom, std::string::npos);
    *pText = std::move(out);
}

// A number of the dictionary as the platform reads one: numbers and
// booleans by value, texts by their leading number, anything else 0.
int64_t IntegerOf(const CValue& value) {
    if (value.Kind() != ValueKind::kText) return value.AsInteger();
    return std::strtoll(value.AsText().c_str(), nullptr, 10);
}

float FloatOf(const CValue& value) {
    double f = value.Kind() == ValueKind::kText ? std::strtod(value.AsText().c_str(), nullptr)
                                                : value.AsReal();
    // A double beyond the float range would be undefined to convert.
    if (f > FLT_MAX) f = FLT_MAX;
    if (f < -FLT_MAX) f = -FLT_MAX;
    return static_cast<float>(f);
}

bool EncodeGb(const CValue& value, std::string* pOut) {
    return platform::EncodeText(value.AsText(), platform::TextEncoding::kGb18030, pOut);
}

// One parameter record from an element of "aPara": used when it holds at
// least five entries, else left zero.
bool ReadPara(const CValue& element, tag_ParaInfo* pPara) {
    if (element.Count() < static_cast<size_t>(kParaEntries)) return true;
    const bool bDict = element.IsDictionary();
    auto entry = [&](int i, const char* pszKey) -> const CValue& {
        return bDict ? element.Get(pszKey) : element.At(static_cast<size_t>(i));
    };
    std::string name;
    if (!EncodeGb(entry(0, "acParaName"), &name)) return false;
    PutField(pPara->acParaName, sizeof(pPara->acParaName), name);
    pPara->nMin = FloatOf(entry(1, "nMin"));
    pPara->nMax = FloatOf(entry(2, "nMax"));
    pPara->nStep = FloatOf(entry(3, "nStep"));
    pPara->nDefault = FloatOf(entry(4, "nDefault"));
    return true;
}

}  // namespace

bool QimCore::ReadGsDict(const CValue& dict, tag_INDEXINFO* pRecord, std::string* pText,
                         std::string* pHelp) {
    std::memset(pRecord, 0, sizeof(*pRecord));
    pText->clear();
    pHelp->clear();
    if (!dict.IsDictionary()) return false;

    pRecord->nDelStatus = static_cast<uint32_t>(IntegerOf(dict.Get("nDelStatus")));
    pRecord->nDrawMode =
        static_cast<int32_t>(static_cast<uint32_t>(IntegerOf(dict.Get("nDrawMode"))));
    pRecord->nParaNum = static_cast<uint8_t>(IntegerOf(dict.Get("nParaNum")));
    pRecord->nSet = static_cast<uint8_t>(IntegerOf(dict.Get("nSet")));
    pRecord->nType = static_cast<uint8_t>(IntegerOf(dict.Get("nType")));

    // The record holds 16 parameters, whatever the count says.
    const CValue& paras = dict.Get("aPara");
    if (paras.IsArray()) {
        const size_t nUse = std::min({paras.Count(), static_cast<size_t>(pRecord->nParaNum),
                                      static_cast<size_t>(kFmlMaxParams)});
        for (size_t i = 0; i < nUse; ++i) {
            if (!ReadPara(paras.At(i), &pRecord->aPara[i])) return false;
        }
    }

    std::string code;
    std::string name;
    if (!EncodeGb(dict.Get("acCode"), &code) || !EncodeGb(dict.Get("acName"), &name)) return false;
    PutField(pRecord->acCode, sizeof(pRecord->acCode), code);
    PutField(pRecord->acName, sizeof(pRecord->acName), name);

    std::string text = dict.Get("lpszDefTxt").AsText();
    for (std::string_view what : {"<br>", "/r/n", "/n", "\r\n"})
        ReplaceAll(&text, what);
    if (!platform::EncodeText(text, platform::TextEncoding::kGb18030, pText) ||
        !EncodeGb(dict.Get("lpszHelp"), pHelp)) {
        pText->clear();
        pHelp->clear();
        return false;
    }
    pText->resize(UpToZero(*pText).size());
    pHelp->resize(UpToZero(*pHelp).size());
    pRecord->lpszDefTxt = pText->data();
    pRecord->lpszHelp = pHelp->data();

    // The engine numbers a new formula itself.
    pRecord->nIndexNo = -1;
    return true;
}

CValue QimCore::GsDictOf(const tag_INDEXINFO* pRecord) {
    CValue dict = CValue::Dictionary();
    if (pRecord == nullptr) return dict;
    const tag_INDEXINFO& r = *pRecord;
    dict.Set("nIndexNo", CValue::Integer(r.nIndexNo));
    dict.Set("nSet", CValue::Integer(r.nSet));
    dict.Set("acCode", CValue::Text(DecodeField(r.acCode, sizeof(r.acCode))));
    dict.Set("acName", CValue::Text(DecodeField(r.acName, sizeof(r.acName))));
    dict.Set("nType", CValue::Integer(r.nType));
    dict.Set("nDrawMode", CValue::Integer(static_cast<uint32_t>(r.nDrawMode)));
    dict.Set("nParaNum", CValue::Integer(r.nParaNum));
    CValue paras = CValue::Array();
    for (int i = 0; i < std::min<int>(r.nParaNum, kFmlMaxParams); ++i) {
        const tag_ParaInfo& para = r.aPara[i];
        CValue entry = CValue::Array();
        entry.Append(CValue::Text(DecodeField(para.acParaName, sizeof(para.acParaName))));
        entry.Append(CValue::Single(para.nMin));
        entry.Append(CValue::Single(para.nMax));
        entry.Append(CValue::Single(para.nStep));
        entry.Append(CValue::Single(para.nDefault));
        paras.Append(entry);
    }
    dict.Set("aPara", paras);
    dict.Set("nAxisType", CValue::Integer(r.nAxisType));
    dict.Set("nAddXAxisNum", CValue::Integer(r.nAddXAxisNum));
    CValue addAxis = CValue::Array();
    for (size_t i = 0; i < std::size(r.afAddXAxis); ++i)
        addAxis.Append(CValue::Single(r.afAddXAxis[i]));
    dict.Set("afAddXAxis", addAxis);
    CValue axis = CValue::Array();
    for (size_t i = 0; i < std::size(r.fAxisValue); ++i)
        axis.Append(CValue::Single(r.fAxisValue[i]));
    dict.Set("fAxisValue", axis);
    dict.Set("nZBXSFlag", CValue::Integer(r.nZBXSFlag));
    dict.Set("nZBShowXS", CValue::Integer(r.nZBShowXS));
    // The two version bytes in record order.
    const uint16_t nVer = r.nFlag_Ver;
    uint8_t abVer[2];
    std::memcpy(abVer, &nVer, sizeof(abVer));
    CValue ver = CValue::Array();
    ver.Append(CValue::Integer(abVer[0]));
    ver.Append(CValue::Integer(abVer[1]));
    dict.Set("nFlag_Ver", ver);
    dict.Set("lpszPassword", CValue::Text(DecodeField(r.lpszPassword, kPassWordBytes)));
    dict.Set("lpszDefTxt", CValue::Text(DecodeText(r.lpszDefTxt)));
    dict.Set("lpszHelp", CValue::Text(DecodeText(r.lpszHelp)));
    dict.Set("nDelStatus", CValue::Integer(r.nDelStatus));
    return dict;
}

CMainCalcInterface* QimCore::GetTCalc() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.m_tcalc.get();
}

bool QimCore::IsUserGsExist(const std::string& name) {
    TK_CHECK_MAIN_THREAD({});
    CMainCalcInterface* pCalc = GetTCalc();
    if (name.empty() || pCalc == nullptr) return false;
    std::string gb;
    if (!platform::EncodeText(name, platform::TextEncoding::kGb18030, &gb)) return false;
    return pCalc->FindFormula(kFmlGroupIndicator, gb.c_str()) != nullptr;
}

bool QimCore::ImportGs(const CValue* pDict) {
    TK_CHECK_MAIN_THREAD({});
    CMainCalcInterface* pCalc = GetTCalc();
    if (pDict == nullptr || !pDict->IsDictionary() || pCalc == nullptr) return false;
    const CValue& dict = *pDict;
    // The engine keeps copies of the texts and takes the program; what is
    // left on the scratch record is freed here on every path.
    struct Scratch {
        tag_INDEXINFO record;
        std::string text;
        std::string help;
        ~Scratch() { FmlReleaseProgram(&record); }
    };
    auto pScratch = std::make_unique<Scratch>();
    const int64_t nNoPushMsg = IntegerOf(dict.Get("NOPUSHMSGFLAG"));
    if (!ReadGsDict(dict, &pScratch->record, &pScratch->text, &pScratch->help)) return false;

    if (pCalc->AddUserFormula(&pScratch->record) != 0) {
        pCalc->SaveFormulaFile();
        if (nNoPushMsg == 0) {
            CValue msg = CValue::Dictionary();
            msg.Set("MSGTYPE", CValue::Text("ADDUSERGS"));
            msg.Set("GSDICTS", GsDictOf(&pScratch->record));
            SetParms(msg);
        }
        return true;
    }
    char acReport[kReportBytes] = {};
    int16_t nStart = 0;
    int16_t nLength = 0;
    pCalc->GetCompileError(&nStart, &nLength, acReport, kReportChars);
    showTextOnly(Decode(std::string_view(acReport, strnlen(acReport, sizeof(acReport)))));
    return false;
}

void QimCore::showTextOnly(const std::string& /*text*/) {}

bool QimCore::DeleteGs(const std::string& name) {
    TK_CHECK_MAIN_THREAD({});
    for (const BreedLabel& breed : kResetBreeds)
        ResetDefZbFlag(breed.pszKey, breed.pszLabel, name);
    CMainCalcInterface* pCalc = GetTCalc();
    if (pCalc == nullptr) return false;
    std::string gb;
    if (!platform::EncodeText(name, platform::TextEncoding::kGb18030, &gb)) return false;
    if (pCalc->DeleteUserFormula(0, gb.c_str()) == 0) return false;
    pCalc->SaveFormulaFile();
    return true;
}

void QimCore::ResetDefZbFlag(const std::string& breed, const std::string& /*label*/,
                             const std::string& gsname) {
    TK_CHECK_MAIN_THREAD();
    const std::shared_ptr<ZbxxInfo> pZbxx = GetZbxxInfo();
    if (pZbxx == nullptr) return;
    if (pZbxx->GetFxtZtZb_Def(breed) == gsname) pZbxx->SetFxtZtZb_Def(kDefaultIndicator, breed);
    if (pZbxx->GetFxtFt1Zb_Def(breed) == gsname) pZbxx->SetFxtFt1Zb_Def(kDefaultIndicator, breed);
    if (pZbxx->GetFxtFt2Zb_Def(breed) == gsname) pZbxx->SetFxtFt2Zb_Def(kDefaultIndicator, breed);
    if (pZbxx->GetZstFtZb_Def(breed) == gsname) pZbxx->SetZstFtZb_Def(kDefaultIndicator, breed);
}

CValue QimCore::GetGsDicts(const tag_INDEXINFO* pRecord) {
    TK_CHECK_MAIN_THREAD({});
    return GsDictOf(pRecord);
}

CValue QimCore::GetUserGsArr() {
    TK_CHECK_MAIN_THREAD({});
    CValue list = CValue::Array();
    CMainCalcInterface* pCalc = GetTCalc();
    if (pCalc == nullptr) return list;
    const int nCount = pCalc->GetKindCount(0, kUserKind);
    for (int i = 0; i < nCount; ++i) {
        const tag_INDEXINFO* p = pCalc->GetKindFormula(0, kUserKind, i);
        if (p == nullptr) continue;
        CValue entry = CValue::Dictionary();
        entry.Set("acCode", CValue::Text(DecodeField(p->acCode, sizeof(p->acCode))));
        entry.Set("acName", CValue::Text(DecodeField(p->acName, kLongNameBytes)));
        entry.Set("nIndexNo", CValue::Integer(p->nIndexNo));
        list.Append(entry);
    }
    return list;
}

std::optional<CValue> QimCore::GetUserGsInfo(int32_t n) {
    TK_CHECK_MAIN_THREAD({});
    CMainCalcInterface* pCalc = GetTCalc();
    if (pCalc == nullptr) return std::nullopt;
    const tag_INDEXINFO* p = pCalc->GetFormulaAt(kFmlGroupIndicator, n);
    if (p == nullptr) return std::nullopt;
    return GsDictOf(p);
}

std::optional<CValue> QimCore::GetUserGsInfo2(const std::string& name) {
    TK_CHECK_MAIN_THREAD({});
    CMainCalcInterface* pCalc = GetTCalc();
    std::string gb;
    if (pCalc == nullptr || !platform::EncodeText(name, platform::TextEncoding::kGb18030, &gb))
        return std::nullopt;
    const tag_INDEXINFO* p = pCalc->FindFormula(kFmlGroupIndicator, gb.c_str());
    if (p == nullptr) return std::nullopt;
    return GsDictOf(p);
}

bool QimCore::ReloadGs() {
    TK_CHECK_MAIN_THREAD({});
    CMainCalcInterface* pCalc = GetTCalc();
    return pCalc != nullptr && pCalc->ReloadFormulaFile() != 0;
}
