// The GTK backend for a benchmark case, made the current backend; the case
// is skipped with the reason when no display can be opened.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/gtk/GtkBackend.h"

inline tk::CGtkBackend* OpenGtkForBench(benchmark::State& state) {
    std::string strError;
    tk::CGtkBackend* pGtk = tk::CGtkBackend::Open(&strError);
    if (!pGtk) {
        std::string strWhy = "no display: ";
        strWhy += strError;
        state.SkipWithError(strWhy.c_str());
        return nullptr;
    }
    tk::SetBackend(pGtk);  // a headless case may have run since it was opened
    return pGtk;
}
