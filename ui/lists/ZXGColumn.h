// ZXGColumn: one column of a quote table as its data source lays it out:
// the header title, the width in points and the column id that picks the
// cell rule. A plain record.
//
// clang-format off
// Selector              Method
// name, width, colid    the fields of the same names
// clang-format on
#pragma once

#include <cstdint>
#include <string>

struct ZXGColumn {
    std::string name;
    int64_t width = 0;
    int64_t colid = 0;

    bool operator==(const ZXGColumn&) const = default;
};
