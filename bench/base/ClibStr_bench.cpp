// TClibStr against std::string (and snprintf for formatting): copying,
// assigning, appending and formatting.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/str/ClibStr.h"

namespace {

// Copy: a shared block (one atomic increment) against a deep copy.
void BM_Copy_Ours(benchmark::State& state) {
    TClibStr src('c', static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TClibStr copy(src);
        benchmark::DoNotOptimize(copy.Str());
    }
}
void BM_Copy_Ref(benchmark::State& state) {
    std::string src(static_cast<size_t>(state.range(0)), 'c');
    for (auto _ : state) {
        std::string copy(src);
        benchmark::DoNotOptimize(copy.data());
    }
}

// Assignment between two live strings, alternating sources.
void BM_Assign_Ours(benchmark::State& state) {
    TClibStr a('a', static_cast<int>(state.range(0)));
    TClibStr b('b', static_cast<int>(state.range(0)));
    TClibStr dst;
    for (auto _ : state) {
        dst = a;
        dst = b;
        benchmark::DoNotOptimize(dst.Str());
    }
}
void BM_Assign_Ref(benchmark::State& state) {
    std::string a(static_cast<size_t>(state.range(0)), 'a');
    std::string b(static_cast<size_t>(state.range(0)), 'b');
    std::string dst;
    for (auto _ : state) {
        dst = a;
        dst = b;
        benchmark::DoNotOptimize(dst.data());
    }
}

// Assignment of a C text into a string that owns its block.
void BM_AssignText_Ours(benchmark::State& state) {
    std::string text(static_cast<size_t>(state.range(0)), 't');
    TClibStr dst;
    for (auto _ : state) {
        dst = text.c_str();
        benchmark::DoNotOptimize(dst.Str());
    }
}
void BM_AssignText_Ref(benchmark::State& state) {
    std::string text(static_cast<size_t>(state.range(0)), 't');
    std::string dst;
    for (auto _ : state) {
        dst = text.c_str();
        benchmark::DoNotOptimize(dst.data());
    }
}

// Building a text of range(0) bytes from 8-byte pieces. Past 512 bytes the
// string takes an exact block on every append (no growth factor).
void BM_Append_Ours(benchmark::State& state) {
    const int nTotal = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TClibStr s;
        for (int n = 0; n < nTotal; n += 8)
            s += "01234567";
        benchmark::DoNotOptimize(s.Str());
    }
}
void BM_Append_Ref(benchmark::State& state) {
    const int nTotal = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string s;
        for (int n = 0; n < nTotal; n += 8)
            s += "01234567";
        benchmark::DoNotOptimize(s.data());
    }
}

// Appending single characters, as parsers do.
void BM_AppendChar_Ours(benchmark::State& state) {
    const int nTotal = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TClibStr s;
        for (int n = 0; n < nTotal; ++n)
            s += 'x';
        benchmark::DoNotOptimize(s.Str());
    }
}
void BM_AppendChar_Ref(benchmark::State& state) {
    const int nTotal = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string s;
        for (int n = 0; n < nTotal; ++n)
            s += 'x';
        benchmark::DoNotOptimize(s.data());
    }
}

// A typical request text; the reference formats with snprintf into a buffer
// and keeps the result in a std::string.
void BM_Format_Ours(benchmark::State& state) {
    TClibStr s;
    int i = 0;
    for (auto _ : state) {
        ++i;
        s.Format("%s|%d|%.2f|%s", "memtrans", i, 12.5 * i, "600000");
        benchmark::DoNotOptimize(s.Str());
    }
}
void BM_Format_Ref(benchmark::State& state) {
    std::string s;
    int i = 0;
    for (auto _ : state) {
        char sz[128];
        ++i;
        int n = std::snprintf(sz, sizeof(sz), "%s|%d|%.2f|%s", "memtrans", i, 12.5 * i, "600000");
        s.assign(sz, static_cast<size_t>(n));
        benchmark::DoNotOptimize(s.data());
    }
}

BENCHMARK(BM_Copy_Ours)->Arg(16)->Arg(200)->Arg(1000);
BENCHMARK(BM_Copy_Ref)->Arg(16)->Arg(200)->Arg(1000);
BENCHMARK(BM_Assign_Ours)->Arg(16)->Arg(200)->Arg(1000);
BENCHMARK(BM_Assign_Ref)->Arg(16)->Arg(200)->Arg(1000);
BENCHMARK(BM_AssignText_Ours)->Arg(16)->Arg(200)->Arg(1000);
BENCHMARK(BM_AssignText_Ref)->Arg(16)->Arg(200)->Arg(1000);
BENCHMARK(BM_Append_Ours)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_Append_Ref)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_AppendChar_Ours)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_AppendChar_Ref)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_Format_Ours);
BENCHMARK(BM_Format_Ref);

}  // namespace
