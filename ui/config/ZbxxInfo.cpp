/*
 * Builds the indicator records from the calculation engine's formulas and two saved dictionaries:
 * parameter values by formula name and number, and default indicators by pane and breed type.
 * loadZbxxFromFile fills the records and both dictionaries; after that the getters read memory,
 * while the saving setters change memory and rewrite the whole file concerned. Loading comes
 * first, because a setter that starts without a dictionary writes a file holding only its own
 * entries. The keyed archive carries the records alone, not the dictionaries.
 */
#include "ui/config/ZbxxInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formula/MainCalcInterface.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ArchivedLists.h"
#include "ui/config/ConfigValues.h"
#include "ui/quote/QimKeyedCoder.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"

using platform::CValue;
using platform::ValueKind;

namespace {

constexpr int kIndicatorGroup = 0;
constexpr char kParamFile[] = "zbparam.dict";
constexpr char kTypeFile[] = "zbtype.dict";
constexpr char kShippedTypeFile[] = "config/zbtype.dict";
constexpr char kParamRootKey[] = "zbinfo";
constexpr char kTypeRootKey[] = "zbtype";
constexpr char kArchiveKey[] = "ZbxxInfomxs";

// These texts and the formats below are the keys of the saved type file; changing one makes the
// choices stored under it unreachable.
constexpr char kFxtZtCyKey[] = "FXTZTCYZB";
constexpr char kFxtFtCyKey[] = "FXTFTCYZB";
constexpr char kZstFtCyKey[] = "ZSTFTCYZB";

constexpr char kZstZtFormat[] = "ZSTZBZT_%s";
constexpr char kZstFt1Format[] = "ZSTZB1_%s";
constexpr char kZstFt2Format[] = "ZSTZB2_%s";
constexpr char kZstFt3Format[] = "ZSTZB3_%s";
constexpr char kZstFt4Format[] = "ZSTZB4_%s";
constexpr char kZstFt5Format[] = "ZSTZB5_%s";
constexpr char kFxtZtFormat[] = "FXTZB0_%s";
constexpr char kFxtFt1Format[] = "FXTZB1_%s";
constexpr char kFxtFt2Format[] = "FXTZB2_%s";
constexpr char kFxtFt3Format[] = "FXTZB3_%s";
constexpr char kFxtFt4Format[] = "FXTZB4_%s";
constexpr char kFxtFt5Format[] = "FXTZB5_%s";

// "<name>_PARAM<j>", j counted from 1.
std::string ParamKey(const std::string& name, size_t j) {
    return name + "_PARAM" + std::to_string(j);
}

// A mutable copy of the first element of the list under the root key when
// it is a dictionary; else an empty dictionary.
CValue FirstDictionary(const std::optional<CValue>& root, const char* pszKey) {
    if (root) {
        const CValue& list = root->Get(pszKey);
        if (list.IsArray() && list.Count() > 0 && list.At(0).IsDictionary())
            return list.At(0).DeepCopy();
    }
    return CValue::Dictionary();
}

// {key: [dict]} written to the path; false when there is no path.
bool WriteWrapped(const std::string& path, const char* pszKey, const CValue& dict) {
    if (path.empty()) return false;
    CValue list = CValue::Array();
    list.Append(dict);
    CValue root = CValue::Dictionary();
    root.Set(pszKey, list);
    return qimcfg::WritePlistFile(path, root);
}

std::string InFolder(const std::string& folder, const char* pszName) {
    // An empty folder gives an empty path, which the callers take as no file. Otherwise the two
    // are joined as they are, so the folder must end with a slash.
    return folder.empty() ? folder : folder + pszName;
}

// The record of one formula, with the saved parameters when the first is
// saved, else the engine's defaults.
ZbxxInfo::ZbxxmxPtr RecordOf(const tag_INDEXINFO& formula, const CValue& params) {
    auto p = std::make_shared<Zbxxmx>();
    // The length is bounded by the array, because a code that fills it has no terminating zero.
    const size_t nCodeBytes = strnlen(formula.acCode, sizeof formula.acCode);
    p->zbName =
        DecodeBytes(std::string_view(formula.acCode, nCodeBytes), platform::TextEncoding::kGb18030)
            .value_or(std::string());
    p->nzbType = formula.nIndexNo;
    // Caps the count the engine reports at kFmlMaxParams before it is used to index aPara.
    const size_t nParams = std::min<size_t>(formula.nParaNum, kFmlMaxParams);
    // Only the first key decides for the whole formula: its parameters come either all from the
    // dictionary or all from the engine's defaults, not a mixture.
    const bool bSaved = params.Find(ParamKey(p->zbName, 1)) != nullptr;
    for (size_t j = 0; j < nParams; ++j) {
        const tag_ParaInfo& para = formula.aPara[j];
        if (bSaved) {
            // Keys count from 1 while j counts from 0, so j = 0 reads "_PARAM1". The saved value
            // is read as an integer and then widened to double.
            p->nParamarr.push_back(
                static_cast<double>(qimcfg::EntryInteger(params.Get(ParamKey(p->zbName, j + 1)))));
        } else {
            p->nParamarr.push_back(para.nDefault);
        }
        // Default, maximum and minimum come from the engine even when values are saved, so the
        // four lists have the same length and share their index.
        p->nDefaultarr.push_back(para.nDefault);
        p->nMaxarr.push_back(para.nMax);
        p->nMinarr.push_back(para.nMin);
    }
    return p;
}

}  // namespace

std::string ZbxxInfo::ParamFilePath() {
    return InFolder(QimUtil::GetUnZipPath(), kParamFile);
}

std::string ZbxxInfo::TypeFilePath() {
    return InFolder(QimUtil::GetUnZipPath(), kTypeFile);
}

std::string ZbxxInfo::ShippedTypeFilePath() {
    return InFolder(QimUtil::GetHomePath(), kShippedTypeFile);
}

bool ZbxxInfo::loadZbxxFromFile(const CMainCalcInterface* pCalc) {
    TK_CHECK_MAIN_THREAD({});
    if (pCalc == nullptr) return false;
    const int nCount = pCalc->GetFormulaCount(kIndicatorGroup);
    if (nCount <= 0) return false;

    // Dropped only after the engine has proved usable, so the two early returns above leave the
    // earlier records and dictionaries untouched.
    releaseZbxxs();
    auto pList = std::make_shared<ZbxxmxList>();
    pList->reserve(static_cast<size_t>(nCount) + 1);

    const std::string paramPath = ParamFilePath();
    // Must be filled before the formula loop, as RecordOf looks up the saved parameters in it.
    m_paramdicts = FirstDictionary(
        paramPath.empty() ? std::nullopt : qimcfg::ReadPlistFile(paramPath, ValueKind::kDictionary),
        kParamRootKey);

    // A user's copy that cannot be read gives way to the shipped file, so
    // that a damaged copy does not leave every pane without its default.
    std::optional<CValue> types;
    const std::string typePath = TypeFilePath();
    if (!typePath.empty()) types = qimcfg::ReadPlistFile(typePath, ValueKind::kDictionary);
    // The choice of file rests on reading alone: a user's file that is a dictionary but lacks a
    // usable list under the root key gives an empty dictionary, not the shipped one.
    if (!types) {
        const std::string shipped = ShippedTypeFilePath();
        if (!shipped.empty()) types = qimcfg::ReadPlistFile(shipped, ValueKind::kDictionary);
    }
    m_zbtypeDicts = FirstDictionary(types, kTypeRootKey);

    for (int i = 0; i < nCount; ++i) {
        const tag_INDEXINFO* pFormula = pCalc->GetFormulaAt(kIndicatorGroup, i);
        // Null formulas are skipped, so the list can be shorter than nCount and a record's
        // position need not equal its engine index; look records up by type.
        if (pFormula != nullptr) pList->push_back(RecordOf(*pFormula, m_paramdicts));
    }
    m_zbmxs = std::move(pList);
    return true;
}

void ZbxxInfo::releaseZbxxs() {
    TK_CHECK_MAIN_THREAD();
    // The list is shared, so clearing it first empties it for other holders of the pointer too;
    // the reset alone would only let go of this reference.
    if (m_zbmxs) m_zbmxs->clear();
    m_zbmxs.reset();
}

ZbxxInfo::ZbxxmxPtr ZbxxInfo::getZbmxfromZbType(int16_t nzbType) const {
    TK_CHECK_MAIN_THREAD({});
    if (!m_zbmxs) return nullptr;
    // The first record of the type wins, and the result is the shared record itself, so changes
    // made through it show in the list.
    for (const ZbxxmxPtr& p : *m_zbmxs)
        if (p && p->nzbType == nzbType) return p;
    return nullptr;
}

bool ZbxxInfo::SetZbmx(ZbxxmxPtr pRecord) {
    TK_CHECK_MAIN_THREAD({});
    if (!pRecord) return false;
    if (!m_zbmxs) m_zbmxs = std::make_shared<ZbxxmxList>();
    if (!m_paramdicts.IsDictionary()) m_paramdicts = CValue::Dictionary();

    // The old record was just taken from this list, so find cannot miss it. pRecord may be that
    // same record: the argument keeps it alive, and it simply moves to the end.
    if (ZbxxmxPtr pOld = getZbmxfromZbType(pRecord->nzbType))
        m_zbmxs->erase(std::find(m_zbmxs->begin(), m_zbmxs->end(), pOld));
    m_zbmxs->push_back(pRecord);

    // Saves each value as text under its 1-based key, the form RecordOf looks for on the next
    // load. Keys with higher numbers from a longer earlier list are not removed.
    for (size_t i = 0; i < pRecord->nParamarr.size(); ++i)
        m_paramdicts.Set(ParamKey(pRecord->zbName, i + 1),
                         CValue::Text(std::to_string(pRecord->GetParam(static_cast<int32_t>(i)))));
    // False means the file was not written; the list and the dictionary in memory keep the change
    // all the same.
    return WriteParams();
}

bool ZbxxInfo::WriteParams() const {
    return WriteWrapped(ParamFilePath(), kParamRootKey, m_paramdicts);
}

bool ZbxxInfo::SetCyZb(const std::string& value, const std::string& key) {
    TK_CHECK_MAIN_THREAD({});
    if (!m_zbtypeDicts.IsDictionary()) m_zbtypeDicts = CValue::Dictionary();
    // Memory changes before the write, so the getters return the new value even when the result is
    // false.
    m_zbtypeDicts.Set(key, CValue::Text(value));
    return WriteWrapped(TypeFilePath(), kTypeRootKey, m_zbtypeDicts);
}

std::optional<std::string> ZbxxInfo::Stored(const std::string& key) const {
    const CValue* p = m_zbtypeDicts.IsDictionary() ? m_zbtypeDicts.Find(key) : nullptr;
    // A value of another kind counts as not stored, just like a missing key.
    if (p == nullptr || p->Kind() != ValueKind::kText) return std::nullopt;
    return p->AsText();
}

std::optional<std::string> ZbxxInfo::PaneDefault(const char* pszFormat,
                                                 const std::string& breedtype) const {
    std::string key(pszFormat);
    // Puts the breed type in place of "%s" as plain text: "FXTZB1_%s" with "AG" gives "FXTZB1_AG".
    // The format must contain "%s", since replace throws when find comes back without a position.
    key.replace(key.find("%s"), 2, breedtype);
    return Stored(key);
}

void ZbxxInfo::SetPaneDefault(const char* pszFormat, const std::string& zbname,
                              const std::string& breedtype) {
    std::string key(pszFormat);
    key.replace(key.find("%s"), 2, breedtype);
    // The write's result is dropped here, so callers of the pane setters do not learn of a failed
    // save.
    SetCyZb(zbname, key);
}

// The argument is ignored in this and the five functions after it: each of the three lists is
// stored once, under a fixed key, for all breed types.
std::optional<std::string> ZbxxInfo::GetFxtZtCyZb(const std::string&) const {
    TK_CHECK_MAIN_THREAD({});
    return Stored(kFxtZtCyKey);
}
std::optional<std::string> ZbxxInfo::GetFxtFtCyZb(const std::string&) const {
    TK_CHECK_MAIN_THREAD({});
    return Stored(kFxtFtCyKey);
}
std::optional<std::string> ZbxxInfo::GetZstFtCyZb(const std::string&) const {
    TK_CHECK_MAIN_THREAD({});
    return Stored(kZstFtCyKey);
}
bool ZbxxInfo::SetFxtZtCyZb(const std::string& list, const std::string&) {
    TK_CHECK_MAIN_THREAD({});
    return SetCyZb(list, kFxtZtCyKey);
}
bool ZbxxInfo::SetFxtFtCyZb(const std::string& list, const std::string&) {
    TK_CHECK_MAIN_THREAD({});
    return SetCyZb(list, kFxtFtCyKey);
}
bool ZbxxInfo::SetZstFtCyZb(const std::string& list, const std::string&) {
    TK_CHECK_MAIN_THREAD({});
    return SetCyZb(list, kZstFtCyKey);
}

// Each use defines a getter and a setter over one format, so the two cannot drift apart in their
// key. The method name does not always show the number: GetZstFtZb_Def works on kZstFt2Format.
#define QIM_ZB_PANE(getter, setter, format)                                           \
    std::optional<std::string> ZbxxInfo::getter(const std::string& breedtype) const { \
        return PaneDefault(format, breedtype);                                        \
    }                                                                                 \
    void ZbxxInfo::setter(const std::string& zbname, const std::string& breedtype) {  \
        SetPaneDefault(format, zbname, breedtype);                                    \
    }
QIM_ZB_PANE(GetZstZtZb_Def, SetZstZtZb_Def, kZstZtFormat)
QIM_ZB_PANE(GetZstFt1Zb_Def, SetZstFt1Zb_Def, kZstFt1Format)
QIM_ZB_PANE(GetZstFtZb_Def, SetZstFtZb_Def, kZstFt2Format)
QIM_ZB_PANE(GetZstFt3Zb_Def, SetZstFt3Zb_Def, kZstFt3Format)
QIM_ZB_PANE(GetZstFt4Zb_Def, SetZstFt4Zb_Def, kZstFt4Format)
QIM_ZB_PANE(GetZstFt5Zb_Def, SetZstFt5Zb_Def, kZstFt5Format)
// The multi-day panes share their single-day twins' keys.
QIM_ZB_PANE(GetDrZstZtZb_Def, SetDrZstZtZb_Def, kZstZtFormat)
QIM_ZB_PANE(GetDrZstFt1Zb_Def, SetDrZstFt1Zb_Def, kZstFt1Format)
QIM_ZB_PANE(GetDrZstFtZb_Def, SetDrZstFtZb_Def, kZstFt2Format)
QIM_ZB_PANE(GetFxtZtZb_Def, SetFxtZtZb_Def, kFxtZtFormat)
QIM_ZB_PANE(GetFxtFt1Zb_Def, SetFxtFt1Zb_Def, kFxtFt1Format)
QIM_ZB_PANE(GetFxtFt2Zb_Def, SetFxtFt2Zb_Def, kFxtFt2Format)
QIM_ZB_PANE(GetFxtFt3Zb_Def, SetFxtFt3Zb_Def, kFxtFt3Format)
QIM_ZB_PANE(GetFxtFt4Zb_Def, SetFxtFt4Zb_Def, kFxtFt4Format)
QIM_ZB_PANE(GetFxtFt5Zb_Def, SetFxtFt5Zb_Def, kFxtFt5Format)
#undef QIM_ZB_PANE

void ZbxxInfo::setParamdicts(CValue dict) {
    TK_CHECK_MAIN_THREAD();
    // Replaces memory only: no file is written, and records already built keep their parameters.
    // Anything but a dictionary leaves an empty value, which SetZbmx later turns into a new
    // dictionary.
    m_paramdicts = dict.IsDictionary() ? std::move(dict) : CValue();
}

void ZbxxInfo::setZbtypeDicts(CValue dict) {
    TK_CHECK_MAIN_THREAD();
    // After a value that is not a dictionary, Stored finds nothing until SetCyZb starts a new one.
    m_zbtypeDicts = dict.IsDictionary() ? std::move(dict) : CValue();
}

void ZbxxInfo::encodeWithCoder(QimKeyedCoder& coder) const {
    TK_CHECK_MAIN_THREAD();
    // Without a list no key is written, so a record set that was not loaded stays distinct from an
    // empty one after decoding.
    if (m_zbmxs) coder.encodeObject(ArchiveRecordList(*m_zbmxs), kArchiveKey);
}

ZbxxInfo ZbxxInfo::initWithCoder(const QimKeyedCoder& coder) {
    ZbxxInfo info;
    const CValue* pItems = coder.decodeObjectForKey(kArchiveKey);
    // A missing key or a value that is not an array leaves the list null, and getZbmxfromZbType
    // then returns null for every type.
    if (pItems != nullptr && pItems->IsArray())
        info.m_zbmxs = std::make_shared<ZbxxmxList>(UnarchiveRecordList<Zbxxmx>(*pItems));
    return info;
}
