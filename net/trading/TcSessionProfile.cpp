#include "net/trading/TcSessionProfile.h"

#include <cstring>
#include <ctime>

#include "base/clib/Md5.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/TextSplit.h"
#include "base/clib/ValueText.h"
#include "base/clib/Verify.h"
#include "data/ix/IXCommon.h"

namespace {

// The answer structure of the login function.
constexpr WORD kLoginAnswerStruct = 101;
constexpr int kSummaryTextSize = 1024;
constexpr int kRowTextSize = 260;
constexpr int kResultTextSize = 2048;
constexpr int kMaxFields = 260;

// Login answer fields.
constexpr WORD kFieldValue110 = 110;
constexpr WORD kFieldUID = 120;
constexpr WORD kFieldName = 122;
constexpr WORD kFieldUIDType = 125;
constexpr WORD kFieldAnswerText = 149;
constexpr WORD kFieldRightCode = 220;
constexpr WORD kFieldRightName = 221;
constexpr WORD kFieldBranch = 1212;
constexpr WORD kFieldStatus = 1215;
constexpr WORD kFieldRights = 1218;
constexpr WORD kFieldChannel = 1234;
constexpr WORD kFieldLoginText = 1248;

// Fields the "UID" rows name by their own keys.
constexpr WORD kNamedFields[] = {kFieldUID,       kFieldName,   kFieldAnswerText, kFieldRightCode,
                                 kFieldRightName, kFieldBranch, kFieldStatus};

// Section flags: created when missing; emptied first; always a new child.
constexpr DWORD kOpenSection = 3;
constexpr DWORD kFreshSection = 19;
constexpr DWORD kNewChild = 11;

bool IsNamedField(WORD wFieldID) {
    for (WORD w : kNamedFields) {
        if (w == wFieldID) return true;
    }
    return false;
}

// The field's text of the current row, cut to the buffer; "" when missing.
void FieldText(CIXCommon* pAnswer, WORD wFieldID, char* pszText, int nSize) {
    if (nSize <= 0) return;
    pszText[0] = '\0';
    if (pAnswer->FindFieldIndexByID(wFieldID) == kIXNoField) return;
    if (pAnswer->GetItemValueFromID(wFieldID, pszText, static_cast<WORD>(nSize)) != nullptr) return;
    // Longer than the buffer: the text getter refuses, the byte getter cuts.
    WORD wLength = 0;
    if (!pAnswer->GetItemRawBinaryValueFromID(wFieldID, static_cast<WORD>(nSize - 1), pszText,
                                              &wLength, false, false, kIXNoOffset, true)) {
        wLength = 0;
    }
    pszText[wLength] = '\0';
}

template <size_t N>
void CopyText(char (&szTarget)[N], const char* pszText) {
    clibSafeSprintf(szTarget, static_cast<int>(N), "%s", pszText != nullptr ? pszText : "");
}

}  // namespace

CTcSessionProfile::CTcSessionProfile(UINT nCodePage)
    : m_nCodePage(nCodePage),
      m_Profile("ClientConfig", nCodePage, false, 0),
      m_abyConfigsDigest() {}

void CTcSessionProfile::GetSummaryText(CIXCommon* pAnswer, char* pszText, int nSize) {
    if (pszText == nullptr || nSize <= 0) return;
    pszText[0] = '\0';
    if (pAnswer == nullptr) return;
    WORD wSize = static_cast<WORD>(nSize < kSummaryTextSize ? nSize : kSummaryTextSize);
    char* pszRead = pAnswer->GetStructID() == kLoginAnswerStruct
                        ? pAnswer->GetErrmsg(pszText, wSize)
                        : pAnswer->GetCookies(pszText, wSize);
    if (pszRead == nullptr) pszText[0] = '\0';
}

void CTcSessionProfile::ApplySummaryFields(const char* pszText, TcLoginValues* pValues) {
    char szField[kTcLoginTextSize];
    clibGetField(pszText, szField, sizeof(szField), 1, ',');
    pValues->dwLoginBranch = clibStrToUInt(szField);
    clibGetField(pszText, pValues->szLoginUID, sizeof(pValues->szLoginUID), 2, ',');
    clibGetField(pszText, pValues->szCustName, sizeof(pValues->szCustName), 3, ',');
    clibGetField(pszText, pValues->szCustCode2, sizeof(pValues->szCustCode2), 4, ',');
    pValues->cLoginUIDType = kTcNoUIDType;
}

void CTcSessionProfile::ParseLoginSummary(CIXCommon* pAnswer, TcLoginValues* pValues) {
    char szSummary[kSummaryTextSize];
    GetSummaryText(pAnswer, szSummary, sizeof(szSummary));
    if (szSummary[0] != '\0') ApplySummaryFields(szSummary, pValues);
}

void CTcSessionProfile::ReadLoginRow(CIXCommon* pAnswer, bool bFromLogin, TcLoginValues* pValues) {
    if (pAnswer == nullptr || !pAnswer->MoveToLine(1)) return;
    char szText[kTcLoginLineSize];
    if (bFromLogin) {
        FieldText(pAnswer, kFieldBranch, szText, sizeof(szText));
        pValues->dwLoginBranch = clibStrToUInt(szText);
        FieldText(pAnswer, kFieldUID, pValues->szLoginUID, sizeof(pValues->szLoginUID));
        FieldText(pAnswer, kFieldUIDType, szText, sizeof(szText));
        pValues->cLoginUIDType =
            szText[0] != '\0' ? static_cast<BYTE>(clibStrToUInt(szText)) : kTcNoUIDType;
        FieldText(pAnswer, kFieldName, pValues->szCustName, sizeof(pValues->szCustName));
    }
    FieldText(pAnswer, kFieldLoginText, pValues->szLoginText, sizeof(pValues->szLoginText));
    std::memset(pValues->abyValue110, 0, sizeof(pValues->abyValue110));
    WORD wLength = 0;
    if (pAnswer->FindFieldIndexByID(kFieldValue110) != kIXNoField) {
        pAnswer->GetItemRawBinaryValueFromID(kFieldValue110, sizeof(pValues->abyValue110),
                                             pValues->abyValue110, &wLength, false, false);
    }
}

void CTcSessionProfile::ReadLoginAnswerText(CIXCommon* pAnswer, TcLoginValues* pValues) {
    pValues->szLoginAnswer[0] = '\0';
    if (pAnswer == nullptr) return;
    if (pAnswer->GetStructID() == kLoginAnswerStruct) {
        if (pAnswer->MoveToLine(1)) {
            FieldText(pAnswer, kFieldAnswerText, pValues->szLoginAnswer,
                      sizeof(pValues->szLoginAnswer));
        }
    } else if (pAnswer->GetErrmsg(pValues->szLoginAnswer, sizeof(pValues->szLoginAnswer)) ==
               nullptr) {
        pValues->szLoginAnswer[0] = '\0';
    }
}

void CTcSessionProfile::WriteSummary(CIXCommon* pAnswer, const TcLoginValues& values) {
    CXMLProfileSection section(&m_Profile, "Summary", kOpenSection);
    section.WriteDWord("Branch", values.dwLoginBranch);
    section.WriteString("UID", values.szLoginUID);
    section.WriteByte("UIDType", values.cLoginUIDType);
    section.WriteString("Name", values.szCustName);
    section.WriteString("YMT", values.szCustCode2);
    section.WriteString("BranchName", "");
    char szRightCode[16] = {};
    char szRightName[16] = {};
    char szRights[kTcLoginLineSize] = {};
    char szChannel[16] = {};
    if (pAnswer != nullptr && pAnswer->MoveToLine(1)) {
        FieldText(pAnswer, kFieldRightCode, szRightCode, sizeof(szRightCode));
        FieldText(pAnswer, kFieldRightName, szRightName, sizeof(szRightName));
        FieldText(pAnswer, kFieldRights, szRights, sizeof(szRights));
        FieldText(pAnswer, kFieldChannel, szChannel, sizeof(szChannel));
    }
    section.WriteString("QXDM", szRightCode);
    section.WriteString("QXMC", szRightName);
    section.WriteString("XXQX", szRights);
    section.WriteString("GTLB", szChannel);
    section.WriteString("L2USER", "");
    section.WriteString("L2PASS", "");
}

void CTcSessionProfile::WriteRow(CIXCommon* pAnswer, CXMLProfileSection& section,
                                 const char* pszBranch, const char* pszName) {
    char szText[kRowTextSize];
    FieldText(pAnswer, kFieldBranch, szText, sizeof(szText));
    section.WriteString("Branch", szText[0] != '\0' || pszBranch == nullptr ? szText : pszBranch);
    FieldText(pAnswer, kFieldUID, szText, sizeof(szText));
    section.WriteString("UID", szText);
    FieldText(pAnswer, kFieldName, szText, sizeof(szText));
    section.WriteString("UName", szText[0] != '\0' || pszName == nullptr ? szText : pszName);
    WORD wFields = pAnswer->GetFieldNum();
    if (wFields > kMaxFields) wFields = kMaxFields;
    for (WORD wPos = 0; wPos < wFields; ++wPos) {
        WORD wFieldID = pAnswer->GetFieldIDAt(wPos);
        if (IsNamedField(wFieldID)) continue;
        char szKey[16];
        clibSafeSprintf(szKey, sizeof(szKey), "F%d", wFieldID);
        FieldText(pAnswer, wFieldID, szText, sizeof(szText));
        section.WriteString(szKey, szText);
    }
}

void CTcSessionProfile::WriteUID(CIXCommon* pAnswer) {
    if (pAnswer == nullptr || !pAnswer->MoveToLine(1)) return;
    CXMLProfileSection section(&m_Profile, "UID", kFreshSection);
    WriteRow(pAnswer, section, nullptr, nullptr);
}

void CTcSessionProfile::WriteSubUIDs(CIXCommon* pAnswer, const TcLoginValues& values) {
    if (pAnswer == nullptr) return;
    // A second login replaces the list rather than adding to it.
    CXMLProfileSection list(&m_Profile, "SubUIDs", kFreshSection);
    char szBranch[16];
    clibSafeSprintf(szBranch, sizeof(szBranch), "%d", static_cast<int>(values.dwLoginBranch));
    DWORD dwRows = pAnswer->GetRowCount();
    DWORD dwFirst = pAnswer->GetStructID() == kLoginAnswerStruct ? 2 : 1;
    for (DWORD dwRow = dwFirst; dwRow <= dwRows; ++dwRow) {
        if (!pAnswer->MoveToLine(dwRow)) break;
        CXMLProfileSection item(list, "SubUID", kNewChild);
        WriteRow(pAnswer, item, szBranch, values.szCustName);
    }
}

void CTcSessionProfile::WriteResultSection(CIXCommon* pAnswer, const char* pszSection) {
    if (pAnswer == nullptr || pszSection == nullptr || pszSection[0] == '\0') return;
    CXMLProfileSection section(&m_Profile, pszSection, kFreshSection);
    section.WriteInt64("TimeStamp", static_cast<int64_t>(std::time(nullptr)));
    CXMLProfileSection fields(section, "Fields", kOpenSection);
    WORD wFields = pAnswer->GetFieldNum();
    for (WORD wPos = 0; wPos < wFields; ++wPos) {
        const IXFieldInfo* pInfo = pAnswer->GetFieldInfoAt(wPos);
        CXMLProfileSection field(fields, "Field", kNewChild);
        if (pInfo == nullptr) {
            clibVerifyFailed("", 0, "pFieldInfo != NULL");
            // Still the ID, so the values below can be matched to it.
            field.WriteWord("ID", pAnswer->GetFieldIDAt(wPos));
            continue;
        }
        char szCaption[kIXCaptionSize];
        std::memcpy(szCaption, pInfo->m_szCaption, sizeof(szCaption));
        szCaption[kIXCaptionSize - 1] = '\0';
        field.WriteWord("ID", pInfo->m_wFieldID);
        field.WriteByte("Type", pInfo->m_cDataType);
        field.WriteByte("Align", pInfo->m_cDisplay);
        field.WriteWord("Width", pInfo->m_wWidth);
        field.WriteString("Name", szCaption);
        field.WriteByte("Hiden", pInfo->m_cHidden);
    }
    CXMLProfileSection rows(section, "Values", kOpenSection);
    if (pAnswer->GetReturnNo() < 0 || wFields == 0) return;
    char szText[kResultTextSize];
    DWORD dwRows = pAnswer->GetRowCount();
    for (DWORD dwRow = 1; dwRow <= dwRows; ++dwRow) {
        if (!pAnswer->MoveToLine(dwRow)) break;
        CXMLProfileSection value(rows, "Value", kNewChild);
        for (WORD wPos = 0; wPos < wFields; ++wPos) {
            WORD wFieldID = pAnswer->GetFieldIDAt(wPos);
            char szKey[16];
            clibSafeSprintf(szKey, sizeof(szKey), "F%d", wFieldID);
            FieldText(pAnswer, wFieldID, szText, sizeof(szText));
            value.WriteString(szKey, szText);
        }
    }
}

void CTcSessionProfile::SetConfigs(const char* pszText, int nLength) {
    if (pszText == nullptr || nLength <= 0) return;
    clibMD5OfBuffer(pszText, nLength, m_abyConfigsDigest);
    CXMLProfileSection section(&m_Profile, "Configs", kOpenSection);
    section.ImportIniText(pszText, nLength, m_nCodePage);
}

void CTcSessionProfile::ClearConfigsDigest() {
    std::memset(m_abyConfigsDigest, 0, sizeof(m_abyConfigsDigest));
}

void CTcSessionProfile::SetBranchName(const char* pszName, TcLoginValues* pValues) {
    CopyText(pValues->szBranchName, pszName);
    CXMLProfileSection section(&m_Profile, "Summary", kOpenSection);
    section.WriteString("BRANCHNAME", pValues->szBranchName);
}

void CTcSessionProfile::UpdateSessionUsed(ULONGLONG ullMilliseconds) {
    CXMLProfileSection section(&m_Profile, "Session", kOpenSection);
    section.WriteULongLong("SessionUsed", ullMilliseconds);
}

int CTcSessionProfile::SaveProfileToBuffer(char* pBuffer, int nSize) {
    CXML* pXML = m_Profile.GetXML();
    int nLength = 0;
    if (pXML == nullptr || pBuffer == nullptr || nSize <= 0 ||
        !pXML->SaveToBuffer(pBuffer, nSize, &nLength, m_nCodePage, m_nCodePage) ||
        nLength > nSize) {
        return 0;
    }
    return nLength;
}

void CTcSessionProfile::ClearProfile() {
    if (m_Profile.GetXML() != nullptr) m_Profile.GetXML()->EmptyRoot();
}

void TcTunnelTexts(bool bHostName, bool bTunnelMode3, bool bEnhanced, bool bSessionCipher,
                   char* pszTunnel, int nTunnelSize, char* pszSecurity, int nSecuritySize) {
    const char* pszCipher = bSessionCipher ? "QIMSSL" : "CLEAR";
    const char* pszEnhanced = bSessionCipher ? "GMSSL+,QIMSSL" : "GMSSL+";
    const char* pszTunnelText;
    if (bHostName) {
        pszTunnelText = bTunnelMode3 ? "(QIMGW,GMSSL+)" : "(QIMGW,QIMSSL)";
        if (bTunnelMode3 && bEnhanced) {
            clibSafeSprintf(pszSecurity, nSecuritySize, "TRANS|%s", pszEnhanced);
        } else if (bTunnelMode3) {
            clibSafeSprintf(pszSecurity, nSecuritySize, "GMSSL+|%s", pszCipher);
        } else {
            clibSafeSprintf(pszSecurity, nSecuritySize, "TRANS|%s", pszCipher);
        }
    } else if (bTunnelMode3 && bEnhanced) {
        pszTunnelText = "DIRECT(GMSSL+)";
        clibSafeSprintf(pszSecurity, nSecuritySize, "%s", pszEnhanced);
    } else if (bTunnelMode3) {
        pszTunnelText = "REDIRECT(STDGW,GMSSL)";
        clibSafeSprintf(pszSecurity, nSecuritySize, "%s|%s", "GMSSL", pszCipher);
    } else {
        pszTunnelText = "DIRECT(QIMSSL)";
        clibSafeSprintf(pszSecurity, nSecuritySize, "%s", pszCipher);
    }
    clibSafeSprintf(pszTunnel, nTunnelSize, "%s", pszTunnelText);
}
