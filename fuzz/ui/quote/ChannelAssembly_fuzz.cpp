// The answer assembly of a quote channel fed arbitrary chunk sequences
// through its read handler. The input is the object and request index of
// the requests the target sends (two 16-bit little-endian numbers), then
// chunks: a length byte and that many bytes. A request is in flight from
// the start and again after each answer; only its answer may be delivered.
#include <cstdint>
#include <string>

#include "ui/quote/EComm.h"

namespace {

class Sink : public CAsyncRecvObject {
public:
    void OnReceiveData(int32_t, int32_t, const HqResultData& result) override {
        // The length must describe the data.
        if (result.receiveLen != static_cast<int32_t>(result.resultData.size())) __builtin_trap();
        ++nDeliveries;
    }
    size_t nDeliveries = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1 << 18)) return 0;
    const auto nObj = static_cast<int16_t>(data[0] | data[1] << 8);
    const auto nReq = static_cast<int16_t>(data[2] | data[3] << 8);
    EComm comm;
    Sink sinks[4];
    for (Sink& sink : sinks)
        comm.areceiver()->SetWinobjs(&sink);
    // Connected without a socket: a send marks its request in flight and
    // writes nothing.
    comm.setConnFlag(true);
    const std::string body(42, '\0');
    size_t nSent = 0;
    auto delivered = [&] {
        size_t n = 0;
        for (const Sink& sink : sinks)
            n += sink.nDeliveries;
        return n;
    };
    auto send = [&] {
        comm.AsyncSendData2(body.data(), body.size(), nObj, nReq);
        ++nSent;
    };
    send();
    size_t nAt = 4;
    while (nAt < size) {
        size_t nLength = data[nAt++];
        if (nLength == 0) nLength = 1;
        if (nLength > size - nAt) nLength = size - nAt;
        if (nLength == 0) break;
        comm.ProcessMainThread(std::string(reinterpret_cast<const char*>(data + nAt), nLength));
        nAt += nLength;
        // One notice a request at most; the next goes out once it is in.
        const size_t nDelivered = delivered();
        if (nDelivered > nSent) __builtin_trap();
        if (nDelivered == nSent) send();
    }
    return 0;
}
