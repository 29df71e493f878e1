// The MIX form of a data set: its own IX text, read in place or copied row
// by row into a new request whose protected fields are set protected, and
// copied out unchanged. Also the set of protected fields.
#include <cstring>

#include "data/ix/IXCommon.h"
#include "data/ix/IXCommonMessages.h"
#include "data/ix/IXForms.h"

using namespace ixcommon;
using namespace ixforms;

bool CIXCommon::IsProtectedField(short nFieldID) {
    switch (nFieldID) {
        case 134:
        case 135:
        case 136:
        case 137:
        case 138:
        case 158:
        case 195:
        case 803:
        case 804:
        case 822:
        case 1104:
        case 1105:
            return true;
        default:
            return false;
    }
}

bool CIXCommon::LoadFromMIX(bool bCopy, const char* pszName, char* pText, DWORD dwLength) {
    const char* const kOp = "LoadFromMIX";
    Reset();
    if (!bCopy) return CreateStructToHostRead(pszName, pText, dwLength);

    CIXCommon source;
    if (!source.CreateStructToHostRead(pszName, pText, dwLength)) {
        Trace(kOp, kCreateFailed);
        return false;
    }
    // The name the text's header gives, as a data set reading it in place has.
    if (!CreateStructAs(source.GetStructName(), nullptr, 0, 0, kNewStyle, kNewRequest)) {
        Trace(kOp, kCreateFailed);
        return false;
    }
    // Each field keeps its ID, so that the values set by ID below find it,
    // whatever its key says.
    for (WORD i = 0; i < source.m_wFieldNum; ++i) {
        WORD wKey = source.m_awKeys[i];
        if (!AddField(source.m_aFieldRefs[i].m_wFieldID,
                      wKey != kIXNoField ? source.m_szKeyPool + wKey : nullptr, 0)) {
            Trace(kOp, kAddFieldFailed);
            return false;
        }
    }
    return CopyRowsFrom(kOp, source, true) && CloseCopyOf(kOp, source, true, false);
}

bool CIXCommon::SaveToMIX(char* pBuffer, DWORD* pdwSize) const {
    if (pBuffer == nullptr || pdwSize == nullptr || m_dwLength >= *pdwSize) {
        Trace("SaveToMIX", kBufferShort);
        return false;
    }
    if (m_dwLength > 0) std::memcpy(pBuffer, m_pBuffer, m_dwLength);
    *pdwSize = m_dwLength;
    return true;
}
