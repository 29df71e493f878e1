// The answer assembly of a quote channel fed arbitrary chunk sequences
// through its read handler: each chunk is a length byte and that many bytes.
// Every answer it completes goes to a registered receiver.
#include <cstdint>
#include <string>

#include "ui/quote/EComm.h"

namespace {

class Sink : public CAsyncRecvObject {
public:
    void OnReceiveData(int32_t, int32_t, const HqResultData& result) override {
        // The length must describe the data.
        if (result.receiveLen != static_cast<int32_t>(result.resultData.size())) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 18)) return 0;
    EComm comm;
    Sink sinks[4];
    for (Sink& sink : sinks)
        comm.areceiver()->SetWinobjs(&sink);
    size_t nAt = 0;
    while (nAt < size) {
        size_t nLength = data[nAt++];
        if (nLength == 0) nLength = 1;
        if (nLength > size - nAt) nLength = size - nAt;
        if (nLength == 0) break;
        comm.ProcessMainThread(std::string(reinterpret_cast<const char*>(data + nAt), nLength));
        nAt += nLength;
    }
    return 0;
}
