// CTcSessionProfile: the readable record of a trading session, an XML
// profile named "ClientConfig" whose sections tell what the session logged
// in as, the login summary, the customer's sub-accounts, the broker's
// configuration texts and any answer the caller wants kept ("UID",
// "SubUIDs", "Summary", "Configs", "Session" and result sections). Beside
// it, TcLoginValues holds what the login answer leaves in the session.
//
// The sections that describe the connection itself are written by the
// session client, which knows its peer; the tunnel and security texts of
// those sections come from TcTunnelTexts here.
//
// No lock: the session client writes its profile under its own lock.
#pragma once

#include "base/sys/Types.h"
#include "data/xml/XmlProfile.h"

class CIXCommon;

constexpr int kTcLoginTextSize = 64;
constexpr int kTcLoginLineSize = 1024;
constexpr int kTcLoginAnswerSize = 4096;
constexpr BYTE kTcNoUIDType = 255;

// The values of a session that its login answer sets.
struct TcLoginValues {
    DWORD dwLoginBranch = 0;
    BYTE cLoginUIDType = kTcNoUIDType;
    char szLoginUID[kTcLoginTextSize] = {};
    char szCustName[kTcLoginTextSize] = {};
    char szCustCode2[kTcLoginTextSize] = {};  // the second customer code ("YMT")
    char szLoginText[kTcLoginLineSize] = {};  // field 1248
    BYTE abyValue110[16] = {};                // field 110
    char szLoginAnswer[kTcLoginAnswerSize] = {};
    char szBranchName[kTcLoginTextSize] = {};
};

class CTcSessionProfile {
public:
    explicit CTcSessionProfile(UINT nCodePage);
    virtual ~CTcSessionProfile() {}
    CTcSessionProfile(const CTcSessionProfile&) = delete;
    CTcSessionProfile& operator=(const CTcSessionProfile&) = delete;

    CXMLProfile* GetProfile() { return &m_Profile; }

    // --- The login answer ------------------------------------------------

    // The summary text: the message of a login answer (structure 101), the
    // cookies of any other, at most 1023 characters.
    static void GetSummaryText(CIXCommon* pAnswer, char* pszText, int nSize);
    // Its comma-separated fields: login branch, UID, name and second code;
    // the UID type becomes 255.
    static void ApplySummaryFields(const char* pszText, TcLoginValues* pValues);
    // The fields of the summary text, only when it is not empty.
    static void ParseLoginSummary(CIXCommon* pAnswer, TcLoginValues* pValues);
    // The first row of the login answer: with bFromLogin the branch (1212),
    // UID (120), UID type (125, 255 when empty) and name (122); always the
    // login text (1248) and the value of field 110.
    static void ReadLoginRow(CIXCommon* pAnswer, bool bFromLogin, TcLoginValues* pValues);
    // The login answer text: field 149 of the first row of a login answer
    // (structure 101), else the message.
    static void ReadLoginAnswerText(CIXCommon* pAnswer, TcLoginValues* pValues);

    // --- Sections ---------------------------------------------------------

    // "Summary" at the login: the values, fields 220, 221, 1218 and 1234 of
    // the answer's first row, and the empty "BranchName", "L2USER", "L2PASS".
    void WriteSummary(CIXCommon* pAnswer, const TcLoginValues& values);
    // "UID": the first row's branch, UID and name, and "F<id>" for its
    // other fields.
    void WriteUID(CIXCommon* pAnswer);
    // "SubUIDs" with one "SubUID" per row (a login answer's first row left
    // out); a row without branch or name takes the session's.
    void WriteSubUIDs(CIXCommon* pAnswer, const TcLoginValues& values);
    // A section of the answer's field descriptions and, for an answer that
    // is not an error, its rows.
    void WriteResultSection(CIXCommon* pAnswer, const char* pszSection);
    // The configuration text into "Configs" (INI form) and its digest;
    // NULL or an empty text leaves both as they were.
    void SetConfigs(const char* pszText, int nLength);
    const BYTE* GetConfigsDigest() const { return m_abyConfigsDigest; }
    void ClearConfigsDigest();
    // "BRANCHNAME" of "Summary", at most 63 characters (kept in the values).
    void SetBranchName(const char* pszName, TcLoginValues* pValues);
    // "SessionUsed" of "Session".
    void UpdateSessionUsed(ULONGLONG ullMilliseconds);

    // The document in the profile's code page; the length, 0 on failure.
    int SaveProfileToBuffer(char* pBuffer, int nSize);
    // Removes every section.
    void ClearProfile();

private:
    // "Branch", "UID", "UName" and "F<id>" of a row into a section.
    void WriteRow(CIXCommon* pAnswer, CXMLProfileSection& section, const char* pszBranch,
                  const char* pszName);

    UINT m_nCodePage;
    CXMLProfile m_Profile;
    BYTE m_abyConfigsDigest[16];
};

// The "TCPTunnelInfo" and "SSLSecurityInfo" texts of a connection: from
// whether it has a tunnel host name, runs in tunnel mode 3, has the
// enhanced secure channel and the session cipher.
void TcTunnelTexts(bool bHostName, bool bTunnelMode3, bool bEnhanced, bool bSessionCipher,
                   char* pszTunnel, int nTunnelSize, char* pszSecurity, int nSecuritySize);
