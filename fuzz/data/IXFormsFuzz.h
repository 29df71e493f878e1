// What the fuzz targets of the data set's forms share: a small dictionary,
// the trap of a broken expectation, and every writer run over a loaded data
// set, each output read back by its own loader.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/str/ClibStr.h"
#include "data/ix/IXCommon.h"
#include "data/ix/IXDict.h"

namespace ixfuzz {

constexpr WORD kRequestStruct = 200;  // 5, 6, 134
constexpr WORD kAnswerStruct = 201;   // 5, 6
// Outputs are written into buffers of this size: large enough for the
// inputs the targets take, small enough to reach the buffer checks.
constexpr DWORD kOutputSize = 1 << 18;
constexpr size_t kMaxInput = 1 << 16;

inline void Check(bool bCondition) {
    if (!bCondition) __builtin_trap();
}

inline const CIXDict& Dict() {
    static CIXDict s_Dict(1, 1);
    static const bool s_bFilled = [] {
        std::vector<IXFieldInfo> fields;
        for (WORD wID : {5, 6, 134}) {
            IXFieldInfo info{};
            info.m_wFieldID = wID;
            info.m_cDataType = QIM_DT_STRING;
            info.m_cCache = wID == 6;
            IXSetCaption(info, wID == 6 ? "sKHH" : "name");
            fields.push_back(info);
        }
        s_Dict.RegisterFieldInfos(fields.data(), static_cast<int>(fields.size()), false);
        const WORD awRequest[] = {5, 6, 134};
        const WORD awAnswer[] = {5, 6};
        s_Dict.RegisterStruct(kRequestStruct, awRequest, 3, false);
        s_Dict.RegisterStruct(kAnswerStruct, awAnswer, 2, false);
        return true;
    }();
    (void)s_bFilled;
    return s_Dict;
}

// A writer's output in a buffer of its own; the size it reports must lie
// within the buffer.
template <class Fn>
bool Save(std::vector<char>& out, Fn fn) {
    out.assign(kOutputSize, '\0');
    DWORD dwSize = kOutputSize;
    if (!fn(out.data(), &dwSize)) return false;
    Check(dwSize < kOutputSize);
    out.resize(dwSize);
    return true;
}

// Every writer in both forms, each output loaded again.
inline void WriteEverything(CIXCommon& ix) {
    std::vector<char> out;
    for (bool bRequest : {true, false}) {
        TClibStr str;
        if (ix.SaveToJSONMIX(bRequest, "1", str)) {
            CIXCommon back;
            back.LoadFromJSONMIX(bRequest, "1", str.Str(), static_cast<DWORD>(str.GetLength()));
        }
        if (Save(out, [&](char* p, DWORD* pdw) { return ix.SaveToXMLMIX(bRequest, "", p, pdw); })) {
            CIXCommon back;
            back.LoadFromXMLMIX(bRequest, "1", out.data(), static_cast<DWORD>(out.size()));
        }
        if (Save(out, [&](char* p, DWORD* pdw) { return ix.SaveToMIX(bRequest, "", p, pdw); })) {
            CIXCommon back;
            back.LoadFromMOBIX(bRequest, "1", out.data(), static_cast<DWORD>(out.size()));
        }
        WORD wStructNo = bRequest ? kRequestStruct : kAnswerStruct;
        if (Save(out, [&](char* p, DWORD* pdw) {
                return ix.SaveToIX(bRequest, &Dict(), wStructNo, p, pdw);
            })) {
            CIXCommon back;
            back.LoadFromIX(bRequest, &Dict(), wStructNo, out.data(),
                            static_cast<DWORD>(out.size()));
        }
    }
    if (Save(out, [&](char* p, DWORD* pdw) { return ix.SaveToMIX(p, pdw); })) {
        Check(out.size() == ix.GetDataLength());
        CIXCommon back;
        back.LoadFromMIX(true, "1", out.data(), static_cast<DWORD>(out.size()));
    }
}

// The input after its first byte, in a block of exactly its size.
class Input {
public:
    Input(const uint8_t* data, size_t size)
        : m_nSize(size > 1 ? size - 1 : 0),
          m_p(static_cast<char*>(std::malloc(m_nSize > 0 ? m_nSize : 1))) {
        if (m_nSize > 0) std::memcpy(m_p, data + 1, m_nSize);
    }
    ~Input() { std::free(m_p); }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    char* Data() { return m_p; }
    DWORD Size() const { return static_cast<DWORD>(m_nSize); }

private:
    size_t m_nSize;
    char* m_p;
};

}  // namespace ixfuzz
