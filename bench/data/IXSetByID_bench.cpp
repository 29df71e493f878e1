// A request of 20 or 120 fields written row by row, each value set by its
// field ID in an order unlike the columns', against the same values set by
// the field's position: what naming a field by ID costs on top of the write
// itself, and how that grows with the field count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/ix/IXCommon.h"

namespace {

constexpr int kRows = 50;
constexpr DWORD kCapacity = 4 << 20;
constexpr DWORD kRequestOpt = 0x912;  // headed request, no dictionary

WORD FieldID(int nColumn) {
    return static_cast<WORD>(1001 + 7 * nColumn);
}

// The order the values are set in: every third column, so that neither the
// first nor the last columns are favoured.
std::vector<int> SetOrder(int nFields) {
    std::vector<int> order;
    for (int start = 0; start < 3; ++start) {
        for (int c = start; c < nFields; c += 3)
            order.push_back(c);
    }
    return order;
}

struct Request {
    explicit Request(int nFields) : buffer(kCapacity), order(SetOrder(nFields)) {
        char sz[32];
        for (int c = 0; c < nFields; ++c) {
            std::snprintf(sz, sizeof(sz), "v%d", c * 37 % 1000);
            values.emplace_back(sz);
        }
    }
    // Opens the request and adds its fields through a first row written by
    // ID, as a request without dictionary learns them.
    bool Open() {
        if (!ix.CreateStruct(1108, buffer.data(), 0, kCapacity, IXSTYLE_WRITE, kRequestOpt))
            return false;
        for (size_t c = 0; c < values.size(); ++c) {
            if (!ix.SetItemValue(FieldID(static_cast<int>(c)), values[c].c_str())) return false;
        }
        return ix.AddEOL();
    }
    std::vector<char> buffer;
    std::vector<int> order;
    std::vector<std::string> values;
    CIXCommon ix;
};

// Opens the request and writes kRows rows with writeRow per iteration.
template <class WriteRow>
void WriteRows(benchmark::State& state, WriteRow writeRow) {
    Request request(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!request.Open()) {
            state.SkipWithError("open failed");
            return;
        }
        for (int r = 0; r < kRows; ++r) {
            writeRow(request);
            request.ix.AddEOL();
        }
        benchmark::DoNotOptimize(request.ix.GetDataLength());
    }
    state.SetItemsProcessed(state.iterations() * kRows * state.range(0));
}

void BM_IXSetByID_Ours(benchmark::State& state) {
    WriteRows(state, [](Request& request) {
        for (int c : request.order)
            request.ix.SetItemValue(FieldID(c), request.values[c].c_str());
    });
}

// The same values written to the same positions, found without the ID.
void BM_IXSetByID_Ref(benchmark::State& state) {
    WriteRows(state, [](Request& request) {
        // The row's separators, which the first set by ID lays down.
        request.ix.InitLineStruct();
        for (int c : request.order) {
            const std::string& value = request.values[c];
            request.ix.SetItemRawBinaryValueByExtIndex(static_cast<WORD>(c), value.data(),
                                                       static_cast<WORD>(value.size()), false,
                                                       false, true);
        }
    });
}

BENCHMARK(BM_IXSetByID_Ours)->Arg(20)->Arg(120)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IXSetByID_Ref)->Arg(20)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace
