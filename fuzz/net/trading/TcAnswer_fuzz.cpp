// Trading answers from arbitrary bytes: every answer reader takes the same
// message (and its body as a server-information body), each in a block of
// exactly its size, and whatever a reader hands back must lie inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/Polymer.h"
#include "net/trading/TcAnswer.h"

namespace {

// A null pointer passes whatever length comes with it, so a reader may leave a field unset. The
// end is exclusive: in a block of 20 bytes, offset 16 with length 4 passes and length 5 aborts,
// while an empty range right at the end is still accepted.
void Inside(const BYTE* p, DWORD n, const BYTE* pBegin, DWORD nSize) {
    if (p == nullptr) return;
    if (p < pBegin || p + n > pBegin + nSize) std::abort();
}

void Sections(const TcSection& s, const BYTE* pBegin, DWORD nSize) {
    Inside(s.pData, s.dwLength, pBegin, nSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    std::vector<BYTE> copy(data, data + size);
    // Empty input reaches the readers as a null pointer with length 0.
    BYTE* p = copy.empty() ? nullptr : copy.data();
    DWORD n = static_cast<DWORD>(size);

    TcAnswerHead head;
    TcReadAnswerHead(p, n, &head);
    // The message is tried under each command in turn, whatever command its own head names. A
    // return of 0 means accepted, and only then are the answer's fields checked.
    for (WORD wCommand : {kTcCmdFuncCall, kTcCmdSimpCall, kTcCmdLogin}) {
        TcDataAnswer answer;
        if (TcParseDataAnswer(p, n, wCommand, &answer) == 0)
            Inside(answer.pData, answer.dwLength, p, n);
    }
    TcRawAnswer raw;
    if (TcParseRawAnswer(p, n, &raw) == 0) Inside(raw.pData, raw.dwLength, p, n);
    TcErrorAnswer error;
    char szText[260];
    TcParseErrorAnswer(p, n, &error, szText, sizeof(szText));
    // The flag comes from the caller and not from the message, so both layouts are tried on the
    // same bytes.
    for (bool bCap : {false, true}) {
        TcKeyExchangeAnswer key;
        if (TcParseKeyExchangeAnswer(p, n, bCap, &key) == 0) {
            Inside(key.pKey, key.wKeyLength, p, n);
            Sections(key.dict0, p, n);
            Sections(key.dict1, p, n);
        }
        TcDictInfoAnswer info;
        if (TcParseDictInfoAnswer(p, n, bCap, &info) == 0) {
            for (const TcSection& s : info.dicts)
                Sections(s, p, n);
            Sections(info.configs, p, n);
            Sections(info.branch, p, n);
        }
    }
    TcDictPiece piece;
    if (TcParseDictPiece(p, n, &piece) == 0 && piece.dwLength > 0) {
        Inside(piece.pData, piece.dwLength, p, n);
        CTcDictDownload download;
        download.Add(piece);
        // The first Add offers the piece at the offset it names itself. Moving the offset to the
        // received count offers the same bytes again as a direct continuation.
        piece.dwOffset = download.GetReceived();
        download.Add(piece);
    }
    TcPushedAnswer pushed;
    if (TcParsePushedAnswer(p, n, &pushed) == 0) Inside(pushed.pData, pushed.dwLength, p, n);
    TcNotice notice;
    TcParseNotice(p, n, &notice);
    TcParseTaggedMessage(p, n, szText, sizeof(szText));

    // The body as a server-information body, its tags opened as a reader does.
    if (n > kTcAnswerHeadSize) {
        BYTE* pBody = p + kTcAnswerHeadSize;
        DWORD nBody = n - kTcAnswerHeadSize;
        TcServerInfo server;
        if (TcParseServerInfo(pBody, nBody, &server) == 0 && server.dwTagsLength > 0) {
            Inside(server.pTags, server.dwTagsLength, pBody, nBody);
            CPolymer tags;
            // Item 3 is fetched only once the tags have opened and hold it.
            if (tags.Create(server.pTags, server.dwTagsLength, server.dwTagsLength) &&
                tags.HasItem(3)) {
                char szHost[256];
                WORD wPort = 0;
                TcSplitLookupEndpoint(reinterpret_cast<const char*>(tags.GetItemPtr(3)),
                                      static_cast<DWORD>(tags.GetItemSize(3)), szHost,
                                      sizeof(szHost), &wPort);
            }
        }
        // The division drops a partial rule at the end, and a body shorter than one rule gives a
        // count of 0.
        TcFindMarketRule(pBody, nBody / kTcMarketRuleSize, "600000");
    }
    return 0;
}
