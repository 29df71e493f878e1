#include "SessionManager/ProtocolTrans.h"

#include <cstring>

#include "SessionManager/JsonMembers.h"
#include "SessionManager/XLog.h"
#include "data/json/JsonRef.h"

namespace qim::mobile {

namespace {

// One field of a request record: where it goes, how wide, from which member.
enum class FieldKind { kInt, kText };
struct ReqField {
    int nOffset;
    int nWidth;  // 1, 2, 4 for numbers; the field width for texts
    FieldKind eKind;
    const char* pszMember;
};

struct ReqLayout {
    uint16_t nFuncID;
    int nSize;
    const char* pszSizeCheck;
    const ReqField* pFields;
    int nFields;
};

constexpr ReqField kF10CfgFields[] = {
    {2, 2, FieldKind::kInt, "setcode"},
    {4, 8, FieldKind::kText, "code"},
    {12, 1, FieldKind::kInt, "reserved"},
};
constexpr ReqField kF10TxtFields[] = {
    {2, 2, FieldKind::kInt, "setcode"},      {4, 8, FieldKind::kText, "code"},
    {12, 80, FieldKind::kText, "sFilePath"}, {92, 4, FieldKind::kInt, "nOffset"},
    {96, 4, FieldKind::kInt, "nLength"},     {100, 2, FieldKind::kInt, "whichjbm"},
    {102, 1, FieldKind::kInt, "reserved"},
};
constexpr ReqField kInfoTitleFields[] = {
    {2, 1, FieldKind::kInt, "search_type"}, {3, 4, FieldKind::kInt, "from_order"},
    {7, 2, FieldKind::kInt, "wantnum"},     {9, 2, FieldKind::kInt, "setcode"},
    {11, 22, FieldKind::kText, "code"},     {33, 11, FieldKind::kText, "fl_str"},
    {44, 1, FieldKind::kInt, "type_id"},
};
constexpr ReqField kFileFields[] = {
    {2, 4, FieldKind::kInt, "flag"},
    {6, 4, FieldKind::kInt, "pos"},
    {10, 4, FieldKind::kInt, "wantlen"},
    {14, 100, FieldKind::kText, "filename"},
};
constexpr ReqField kXmlBlockFields[] = {
    {2, 2, FieldKind::kInt, "setcode"},    {4, 22, FieldKind::kText, "code"},
    {26, 1, FieldKind::kInt, "blocktype"}, {27, 1, FieldKind::kInt, "blockstyle"},
    {28, 19, FieldKind::kText, "blockid"},
};

#define QIM_LAYOUT(func, size, check, fields) \
    { func, size, check, fields, static_cast<int>(sizeof(fields) / sizeof(fields[0])) }
constexpr ReqLayout kReqLayouts[] = {
    QIM_LAYOUT(kMPFuncF10Cfg, kMPF10CfgReqSize, "dwSize>=size_of(mp_f10cfg_req)", kF10CfgFields),
    QIM_LAYOUT(kMPFuncF10Txt, kMPF10TxtReqSize, "dwSize>=size_of(mp_f10txt_req)", kF10TxtFields),
    QIM_LAYOUT(kMPFuncInfoTitle, kMPInfoTitleReqSize, "dwSize>=size_of(mp_infotitle_req)",
               kInfoTitleFields),
    QIM_LAYOUT(kMPFuncFile, kMPFileReqSize, "dwSize>=size_of(MP_FILE_REQ)", kFileFields),
    QIM_LAYOUT(kMPFuncXmlBlock, kMPXmlBlockReqSize, "dwSize>=size_of(MP_XMLBLOCK_REQ)",
               kXmlBlockFields),
};
#undef QIM_LAYOUT

const ReqLayout* FindLayout(uint16_t nFuncID) {
    for (const ReqLayout& layout : kReqLayouts)
        if (layout.nFuncID == nFuncID) return &layout;
    return nullptr;
}

void PutLE(BYTE* p, uint32_t nValue, int nWidth) {
    for (int i = 0; i < nWidth; ++i)
        p[i] = static_cast<BYTE>(nValue >> (8 * i));
}

// Reads of the answer body, each bounded by its length. A read past the end
// gives 0 (numbers) or the text up to the end (texts).
class CAnsReader {
public:
    CAnsReader(const BYTE* pBody, int nLength) : m_pBody(pBody), m_nLength(nLength) {}

    bool Fits(int64_t nOffset, int64_t nWidth) const {
        return nOffset >= 0 && nWidth >= 0 && nOffset + nWidth <= m_nLength;
    }
    int32_t Int(int nOffset, int nWidth) const {
        if (!Fits(nOffset, nWidth)) return 0;
        uint32_t nValue = 0;
        for (int i = 0; i < nWidth; ++i)
            nValue |= static_cast<uint32_t>(m_pBody[nOffset + i]) << (8 * i);
        if (nWidth == 1) return static_cast<int8_t>(nValue);
        if (nWidth == 2) return static_cast<int16_t>(nValue);
        return static_cast<int32_t>(nValue);
    }
    // The text from the offset to its zero byte, the field's end (nWidth < 0:
    // no field end) or the body's end, whichever comes first.
    JsonNode* Text(int nOffset, int nWidth) const {
        int nEnd = m_nLength;
        if (nWidth >= 0 && nOffset + nWidth < nEnd) nEnd = nOffset + nWidth;
        int nAvail = nEnd > nOffset ? nEnd - nOffset : 0;
        const char* pszText = nAvail > 0 ? reinterpret_cast<const char*>(m_pBody + nOffset) : "";
        return JsonCreateStringN(pszText, nAvail);
    }

private:
    const BYTE* m_pBody;
    int m_nLength;
};

void SetInt(JsonNode* hObject, const char* pszName, int32_t nValue) {
    SetMember(hObject, pszName, JsonCreateInt(nValue));
}

// One member of a list item: where, how wide, a number or a text.
struct AnsField {
    int nOffset;
    int nWidth;
    FieldKind eKind;
    const char* pszMember;
};

constexpr AnsField kF10TitleItem[] = {
    {0, 12, FieldKind::kText, "sTitle"},
    {12, 80, FieldKind::kText, "sFilePath"},
    {92, 4, FieldKind::kInt, "nOffset"},
    {96, 4, FieldKind::kInt, "nLength"},
};
constexpr int kF10TitleItemSize = 100;

constexpr AnsField kInfoTitleItem[] = {
    {0, 4, FieldKind::kInt, "rec_id"},        {4, 4, FieldKind::kInt, "time_ymd"},
    {8, 4, FieldKind::kInt, "time_hms"},      {12, 121, FieldKind::kText, "title"},
    {133, 1, FieldKind::kInt, "delflag"},     {135, 2, FieldKind::kText, "unused"},
    {137, 1, FieldKind::kInt, "show_id"},     {138, 1, FieldKind::kInt, "proc_id"},
    {139, 31, FieldKind::kText, "info_src"},  {170, 1, FieldKind::kInt, "info_format"},
    {171, 201, FieldKind::kText, "info_url"},
};
constexpr int kInfoTitleItemSize = 372;

void AddFields(const CAnsReader& reader, int nBase, const AnsField* pFields, int nFields,
               JsonNode* hObject) {
    for (int i = 0; i < nFields; ++i) {
        const AnsField& field = pFields[i];
        if (field.eKind == FieldKind::kInt)
            SetInt(hObject, field.pszMember, reader.Int(nBase + field.nOffset, field.nWidth));
        else
            SetMember(hObject, field.pszMember, reader.Text(nBase + field.nOffset, field.nWidth));
    }
}

// "list": one object per item that lies wholly inside the body, at most the
// count the answer claims.
template <size_t N>
void AddList(const CAnsReader& reader, int nStart, int nCount, int nItemSize,
             const AnsField (&fields)[N], int nLength, JsonNode* hAns) {
    JsonNode* hList = JsonCreateChild(nullptr, "", JT_ARRAY);
    int nFit = nLength > nStart ? (nLength - nStart) / nItemSize : 0;
    if (nCount > nFit) nCount = nFit;
    for (int i = 0; i < nCount; ++i) {
        AddFields(reader, nStart + i * nItemSize, fields, static_cast<int>(N),
                  CJsonRef(JsonCreateChild(hList, "", JT_OBJECT)));
    }
    SetMember(hAns, "list", hList);
}

}  // namespace

int CProtocolTrans::JsonToReq(JsonNode* hReq, uint16_t nFuncID, BYTE* pBuffer, int nSize) const {
    const ReqLayout* pLayout = FindLayout(nFuncID);
    if (pLayout == nullptr) {
        XLOG(XLOG_WARN, 0, "\xb4\xed\xce\xf3\xd0\xad\xd2\xe9 funcid=%d", nFuncID);
        return -1;
    }
    if (pBuffer == nullptr || nSize < pLayout->nSize) {
        CORE_VERIFY_TEXT(false, pLayout->pszSizeCheck);
        return -1;
    }
    std::memset(pBuffer, 0, pLayout->nSize);
    PutLE(pBuffer, nFuncID, 2);
    for (int i = 0; i < pLayout->nFields; ++i) {
        const ReqField& field = pLayout->pFields[i];
        CJsonRef hValue(JsonGetChild(hReq, field.pszMember, FALSE));
        if (field.eKind == FieldKind::kInt) {
            PutLE(pBuffer + field.nOffset, static_cast<uint32_t>(JsonAsInteger(hValue)),
                  field.nWidth);
        } else {
            // A missing member reads as the null value's text.
            const char* pszText = hValue != nullptr ? JsonGetText(hValue, FALSE) : "<null>";
            size_t nCopy = std::strlen(pszText);
            if (nCopy > static_cast<size_t>(field.nWidth - 1)) nCopy = field.nWidth - 1;
            std::memcpy(pBuffer + field.nOffset, pszText, nCopy);
            pBuffer[field.nOffset + nCopy] = 0;
        }
    }
    return pLayout->nSize;
}

int CProtocolTrans::AnsToJson(uint16_t nFuncID, const BYTE* pBody, int nLength,
                              JsonNode* hAns) const {
    // The fixed head each answer needs before anything is read.
    int nHead = 0;
    switch (nFuncID) {
        case kMPFuncF10Cfg:
            nHead = 2;
            break;
        case kMPFuncF10Txt:
            nHead = 12;
            break;
        case kMPFuncInfoTitle:
            nHead = 10;
            break;
        case kMPFuncFile:
            nHead = 8;
            break;
        case kMPFuncXmlBlock:
            nHead = 27;
            break;
        default:
            XLOG(XLOG_WARN, 0, "\xb4\xed\xce\xf3\xd0\xad\xd2\xe9 FuncID=%d", nFuncID);
            return -1;
    }
    if (pBody == nullptr || nLength < nHead) return -1;
    CAnsReader reader(pBody, nLength);
    switch (nFuncID) {
        case kMPFuncF10Cfg: {
            int nCount = reader.Int(0, 2);
            SetInt(hAns, "titlenum", nCount);
            AddList(reader, 2, nCount, kF10TitleItemSize, kF10TitleItem, nLength, hAns);
            break;
        }
        case kMPFuncF10Txt:
            SetInt(hAns, "setcode", reader.Int(0, 2));
            SetMember(hAns, "code", reader.Text(2, 8));
            SetInt(hAns, "num", reader.Int(10, 2));
            SetMember(hAns, "buf", reader.Text(12, -1));
            break;
        case kMPFuncInfoTitle: {
            SetInt(hAns, "totalnum", reader.Int(0, 4));
            SetInt(hAns, "from_order", reader.Int(4, 4));
            int nCount = reader.Int(8, 2);
            SetInt(hAns, "titlenum", nCount);
            AddList(reader, 10, nCount, kInfoTitleItemSize, kInfoTitleItem, nLength, hAns);
            break;
        }
        case kMPFuncFile:
            SetInt(hAns, "flag", reader.Int(0, 4));
            SetInt(hAns, "num", reader.Int(4, 4));
            SetMember(hAns, "buf", reader.Text(8, -1));
            break;
        case kMPFuncXmlBlock:
            SetInt(hAns, "blocktype", reader.Int(0, 1));
            SetInt(hAns, "blockstyle", reader.Int(1, 1));
            SetMember(hAns, "blockid", reader.Text(2, 21));
            SetInt(hAns, "num", reader.Int(23, 4));
            SetMember(hAns, "buf", reader.Text(27, -1));
            break;
    }
    return 0;
}

}  // namespace qim::mobile
