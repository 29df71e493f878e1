#include "net/engine/families/TATc50Mobix.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "base/clib/Verify.h"
#include "data/ix/IXCommon.h"
#include "net/engine/base/TAErrors.h"
#include "net/trading/TcBranchCache.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcDict.h"
#include "net/trading/TcParameterSet.h"

namespace {

// clang-format off
constexpr char kTextNoParams[] = "\xb2\xce\xca\xfd\xce\xaa\xbf\xd5\xa1\xa3";  // 参数为空。
constexpr char kTextMobixFailed[] = "MobIX\xbd\xe2\xce\xf6\xca\xa7\xb0\xdc\xa1\xa3";  // MobIX解析失败。
constexpr char kTextMixFailed[] = "\xca\xfd\xbe\xdd\xd7\xaa\xbb\xbb\xca\xa7\xb0\xdc";  // 数据转换失败
// clang-format on

constexpr int kCodeNoParams = kTACodeNoTransaction;   // 10002
constexpr int kCodeMobixFailed = kTACodeUnpack;       // 10013
constexpr int kCodeMixFailed = kTACodeNoTransaction;  // 10002

// The request values are read whole into one buffer of this size.
constexpr WORD kValueBufferSize = 1024;

TcMobixOutcome Failure(int nCode, const char* pszText, bool bProtected) {
    TcMobixOutcome outcome;
    outcome.bOk = false;
    outcome.nErrType = kTAErrClient;
    outcome.nErrCode = nCode;
    std::snprintf(outcome.szErrInfo, sizeof(outcome.szErrInfo), "%s", pszText);
    outcome.bProtected = bProtected;
    return outcome;
}

// The fields a MOBIX request hands on enciphered: the passwords.
bool IsEncipheredField(WORD wFieldID) {
    return (wFieldID >= 134 && wFieldID <= 138) || wFieldID == 1238 || wFieldID == 1239;
}

bool HoldsProtectedField(const CIXCommon& ix) {
    for (WORD i = 0; i < ix.GetFieldNum(); ++i) {
        WORD wFieldID = ix.GetFieldIDAt(i);
        if (IsEncipheredField(wFieldID) ||
            CIXCommon::IsProtectedField(static_cast<short>(wFieldID))) {
            return true;
        }
    }
    return false;
}

}  // namespace

TcMobixOutcome LoadParamsFromMOBIX(CTcClient* pClient, BYTE cFuncType, WORD wFuncID,
                                   const void* pBody, int nBody, CTcDict** ppDictRef,
                                   CTcParameterSet* pParams) {
    // Until the text is read it cannot be shown free of credentials.
    if (pParams == nullptr) return Failure(kCodeNoParams, kTextNoParams, true);
    if (cFuncType >= kTcFuncTypes) {
        CLIB_VERIFY_TEXT(false, "cFuncType < ARRAYSIZE(m_apDicts)");
        return Failure(kCodeMobixFailed, kTextMobixFailed, true);
    }
    CTcDict* pDict = pClient != nullptr ? pClient->GetFuncDict(cFuncType) : nullptr;
    // A type whose dictionary never came holds an empty one: none either.
    if (pDict != nullptr && pDict->Dict().GetStructCount() == 0) {
        pDict->Release();
        pDict = nullptr;
    }
    if (ppDictRef != nullptr) {
        if (*ppDictRef != nullptr) (*ppDictRef)->Release();
        *ppDictRef = pDict != nullptr ? pDict->AddRef() : nullptr;
    }
    if (pDict == nullptr) {
        CLIB_VERIFY_TEXT(false, "m_pDictRef!=__null");
        return Failure(kCodeMobixFailed, kTextMobixFailed, true);
    }

    CIXCommon ix;
    ix.SetDict(&pDict->Dict());
    ix.AttachCache(&pDict->Cache());
    char szName[8];
    std::snprintf(szName, sizeof(szName), "%u", static_cast<unsigned>(wFuncID));
    const DWORD dwBody = pBody != nullptr && nBody > 0 ? static_cast<DWORD>(nBody) : 0;
    bool bLoaded =
        ix.LoadFromMOBIX(true, szName, static_cast<const char*>(pBody), dwBody) && ix.MoveToLine(1);
    TcMobixOutcome outcome;
    outcome.bProtected = !bLoaded || HoldsProtectedField(ix);
    for (WORD i = 0; bLoaded && i < ix.GetFieldNum(); ++i) {
        // A field that only later rows name is no part of the first row.
        WORD wColumn = 0;
        DWORD dwStart = 0, dwEnd = 0;
        if (!ix.ExtIndex2PhyIndex(i, &wColumn) ||
            !ix.FindFieldByPhyIndex(wColumn, &dwStart, &dwEnd, kIXNoOffset)) {
            continue;
        }
        // One byte more than a value may take: a longer value is refused
        // rather than cut, as a cut request would go out as though whole.
        char szValue[kValueBufferSize + 1];
        const char* pszValue = ix.GetItemValueByExtIndex(i, szValue, sizeof(szValue));
        WORD wFieldID = ix.GetFieldIDAt(i);
        bLoaded = pszValue != nullptr && std::strlen(pszValue) < kValueBufferSize &&
                  pParams->SetString(wFieldID, pszValue, IsEncipheredField(wFieldID));
    }
    pDict->Release();
    if (!bLoaded) return Failure(kCodeMobixFailed, kTextMobixFailed, outcome.bProtected);
    return outcome;
}

TcMobixOutcome SaveResultToMIX(CIXCommon* pResult, WORD wFuncID, std::vector<BYTE>& buffer,
                               BYTE*& pBody, int& nBody, DWORD dwCap) {
    if (pResult == nullptr) return Failure(kCodeMixFailed, kTextMixFailed, false);
    int nReturnNo = pResult->GetReturnNo();
    if (nReturnNo < 0) {
        TcMobixOutcome outcome = Failure(nReturnNo, "", false);
        if (pResult->GetErrmsg(outcome.szErrInfo, sizeof(outcome.szErrInfo)) == nullptr) {
            outcome.szErrInfo[0] = '\0';
        }
        return outcome;
    }
    char szName[8];
    std::snprintf(szName, sizeof(szName), "%u", static_cast<unsigned>(wFuncID));

    // The body's length is an int: the cap keeps the text below it.
    if (dwCap > static_cast<DWORD>(INT_MAX)) dwCap = static_cast<DWORD>(INT_MAX);
    // Written beside the body, so that the body stays valid (it may point
    // into the same buffer) until the text is whole.
    std::vector<BYTE> text;
    // The text carries the data set's row text whole (after a status and a
    // description line): a buffer no larger than that fails for sure, and
    // the writer is not run on it.
    const DWORD dwFloor = pResult->GetFieldNum() > 0 ? pResult->GetContentLength() : 0;
    auto grow = [dwCap](DWORD dwSize) { return dwSize > dwCap / 2 ? dwCap : dwSize * 2; };
    DWORD dwSize = dwCap < kTcMixInitialSize ? dwCap : kTcMixInitialSize;
    while (dwSize < dwCap && dwSize <= dwFloor)
        dwSize = grow(dwSize);
    for (; dwSize > dwFloor; dwSize = grow(dwSize)) {
        text.clear();
        text.resize(dwSize);
        DWORD dwLength = dwSize;
        if (pResult->SaveToMIX(false, szName, reinterpret_cast<char*>(text.data()), &dwLength)) {
            text.resize(dwLength + 1);  // the writer's NUL stays behind the text
            buffer.swap(text);
            pBody = buffer.data();
            nBody = static_cast<int>(dwLength);
            return TcMobixOutcome();
        }
        if (dwSize >= dwCap) break;
    }
    return Failure(kCodeMixFailed, kTextMixFailed, false);
}
