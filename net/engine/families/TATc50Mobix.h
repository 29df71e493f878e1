// The two conversions of the MOBIX trading call jobs: the request, one MOBIX
// text in the job's body, into the job's parameter set, and the answer, the
// result's IX data set, back into the body as MIX text. Both run on the job's
// I/O thread and leave what the job completes with in a TcMobixOutcome, so
// that a job class calls each in two lines:
//
//   TcMobixOutcome r = LoadParamsFromMOBIX(GetTcClient(), cType, wID, m_pBody,
//                                          m_nBody, &m_pDictRef, &Params());
//   if (!r.bOk) { Complete with r.nErrType, r.nErrCode, r.szErrInfo; return; }
//
//   TcMobixOutcome r = SaveResultToMIX(Result().GetIX(), wID, m_body, m_pBody, m_nBody);
//   if (!r.bOk) { Complete with r.nErrType, r.nErrCode, r.szErrInfo; return; }
#pragma once

#include <vector>

#include "base/sys/Types.h"

class CIXCommon;
class CTcClient;
class CTcDict;
class CTcParameterSet;

// The MIX answer buffer starts at this size and doubles while the writer
// finds it too small, up to the cap.
constexpr DWORD kTcMixInitialSize = 65535;
constexpr DWORD kTcMixBufferCap = 64u << 20;

constexpr int kTcMobixErrInfoSize = 1024;

// What a conversion leaves for the job. On failure the job completes with
// the type, code and text (the text is literal: never a format).
struct TcMobixOutcome {
    bool bOk = true;
    int nErrType = 0;
    int nErrCode = 0;
    char szErrInfo[kTcMobixErrInfoSize] = "";
    // Loader: the request (any row) names a field that travels protected,
    // or it could not be read and so not be shown free of one. The job then
    // counts as sensitive while its body holds the request.
    bool bProtected = false;
};

// Fills pParams from the MOBIX request text (pBody, nBody bytes) of
// structure "<wFuncID>": the values of the first data row only (a field
// that only later rows name is left out), each as a string item,
// enciphered for the field IDs 134 to 138 and 1238 to 1239.
//
// The dictionary is pClient's function dictionary of cFuncType. *ppDictRef
// is the job's counted dictionary reference: the one it held is released
// and the new one stored (NULL when the client has none, or only the empty
// one of a dictionary that never came). A function type of 6 or more fails
// before any dictionary is touched, *ppDictRef left as it was.
//
// Failures: no parameter set, 7/10002 "参数为空。"; type 6 or more, no
// dictionary, a text that cannot be loaded or has no data row, a value
// longer than 1023 bytes or a set that cannot take a value, 7/10013
// "MobIX解析失败。" (the parameter set may then hold the fields copied
// before the failure).
TcMobixOutcome LoadParamsFromMOBIX(CTcClient* pClient, BYTE cFuncType, WORD wFuncID,
                                   const void* pBody, int nBody, CTcDict** ppDictRef,
                                   CTcParameterSet* pParams);

// Writes the answer pResult as MIX text of structure "<wFuncID>" into the
// job's body: buffer is the job's owned body bytes, pBody and nBody the
// body's pointer and length. On success the buffer holds the text (and a
// NUL after it), pBody points at it and nBody is the text's length exactly.
// On failure the body is left as it was.
//
// Failures: a negative return number, 7 with that number as code and the
// answer's message as text; an answer that does not fit dwCap bytes (or
// that the writer cannot carry at all), 7/10002 "数据转换失败".
TcMobixOutcome SaveResultToMIX(CIXCommon* pResult, WORD wFuncID, std::vector<BYTE>& buffer,
                               BYTE*& pBody, int& nBody, DWORD dwCap = kTcMixBufferCap);
