// Installs the candlestick library's container as the stock pages' chart:
// the maker behind MakeFxtView makes QimFxtView. The program's start calls
// it with the other libraries' registrations; calling it again changes
// nothing.
//
// Main thread only.
#pragma once

void RegisterCandleClasses();
