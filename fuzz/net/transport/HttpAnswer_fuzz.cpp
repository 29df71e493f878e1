// The HTTP answer reader over arbitrary bytes arriving in arbitrary pieces:
// the first byte picks the piece size. Whatever the answer, the reader ends
// with a result, and a finished answer's body is consistent with its header.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "net/transport/HttpAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t nPiece = 1 + data[0] % 64;
    ++data;
    --size;
    CHttpAnswerReader reader(1 << 20);
    int nState = 0;
    size_t nDone = 0;
    while (nDone < size && nState == 0) {
        DWORD nRoom = 0;
        BYTE* pRoom = reader.Room(&nRoom);
        if (pRoom == nullptr) break;
        size_t n = size - nDone;
        if (n > nPiece) n = nPiece;
        if (n > nRoom) n = nRoom;
        std::memcpy(pRoom, data + nDone, n);
        nDone += n;
        nState = reader.Commit(static_cast<DWORD>(n));
        if (reader.Wanted() == 0) abort();
    }
    if (nState < 0) return 0;
    int nFinish = reader.Finish(TRUE);
    if (nState > 0 && nFinish != HTTP_OK) abort();  // complete means whole
    if (nFinish != HTTP_OK) return 0;
    TClibArray<BYTE> body;
    reader.TakeBody(&body);
    if (body.GetSize() > static_cast<int>(reader.Held())) abort();
    TClibStr header = reader.Header();
    TClibStr value;
    CHttpAnswerReader::FindHeaderValue(header.Str(), header.GetLength(), "Location", &value);
    (void)reader.Status();
    return 0;
}
