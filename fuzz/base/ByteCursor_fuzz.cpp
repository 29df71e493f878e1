// Arbitrary bytes read through the byte cursor and attached as a keyed value
// buffer: no read may pass the bytes given, and every buffer the keyed
// value operations leave behind must attach again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/clib/Sequence.h"
#include "base/clib/VariantData.h"

namespace {

// Reads the cursor to its end with the read chosen by a running counter.
void ReadAll(CSequence& seq, int nDepth) {
    BYTE target[300];
    char text[16];
    const BYTE* p;
    const char* psz;
    UINT nLen;
    for (unsigned nStep = 0; nStep < 4096; ++nStep) {
        UINT nBefore = seq.GetPosition();
        switch (nStep % 8) {
            case 0:
                seq.ReadBlock16Ptr(&p, &nLen);
                break;
            case 1:
                seq.ReadBlock8(target, sizeof(target), &nLen);
                break;
            case 2:
                seq.ReadString(text, sizeof(text));
                break;
            case 3:
                seq.ReadStringPtr(&psz);
                break;
            case 4:
                seq.Read(target, nStep % 5);
                break;
            case 5:
                seq.ReadBlock16(target, sizeof(target), &nLen);
                break;
            case 6:
                seq.ReadBlock8Ptr(&p, &nLen);
                break;
            case 7: {
                CSequence sub;
                if (nDepth < 3 && seq.ReadBlock16Seq(sub)) ReadAll(sub, nDepth + 1);
                break;
            }
        }
        if (seq.GetPosition() > seq.GetCapacity()) abort();
        if (nStep >= 8 && seq.GetPosition() == nBefore && nStep % 8 == 7) break;
    }
}

// Applies set and delete steps taken from the input to an attached buffer.
void Exercise(CVariantData& data, const uint8_t* ops, size_t nOps, std::vector<BYTE>& buf) {
    for (size_t i = 0; i + 2 < nOps; i += 3) {
        BYTE key = ops[i + 1] % 8;
        UINT nLen = ops[i + 2] % 40;
        switch (ops[i] % 4) {
            case 0:
                data.SetValue(key, ops, nLen <= nOps ? nLen : 0);
                break;
            case 1:
                data.DeleteKey(key);
                break;
            case 2:
                data.SetString(key, ops[i + 2] % 7, reinterpret_cast<const char*>(ops),
                               static_cast<int>(nLen <= nOps ? nLen : 0));
                break;
            case 3: {
                const BYTE* pValue = data.GetValuePtr(key);
                int n = data.GetValueLen(key);
                if (pValue != nullptr) data.SetValue(static_cast<BYTE>(key + 1), pValue, n);
                break;
            }
        }
        CVariantData check;
        if (!check.Attach(buf.data(), static_cast<UINT>(buf.size()), data.GetDataLength())) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    // An exact-size copy lets AddressSanitizer see any read past the input.
    std::vector<BYTE> input(data, data + size);
    CSequence seq(input.data(), static_cast<UINT>(size), static_cast<UINT>(size));
    ReadAll(seq, 0);

    std::vector<BYTE> buf(data, data + size);
    buf.resize(size + 64);
    CVariantData vd;
    if (vd.Attach(buf.data(), static_cast<UINT>(buf.size()), static_cast<UINT>(size))) {
        BYTE out[64];
        for (int k = 0; k < 256; ++k)
            vd.GetValue(static_cast<BYTE>(k), out, sizeof(out));
        Exercise(vd, data, size < 96 ? size : 96, buf);
    }
    CVariantData fresh;
    std::vector<BYTE> empty(128);
    if (fresh.Attach(empty.data(), 128, 0)) Exercise(fresh, data, size < 96 ? size : 96, empty);
    return 0;
}
