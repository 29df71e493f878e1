// Zbxxmx: one indicator of the formula engine as the indicator pages show
// it: its name, its type, and for each parameter the current value, the
// default, the maximum and the minimum. The four lists are parallel (entry
// i belongs to parameter i + 1); values are numbers, whole or not.
//
// Its keyed archive (QimKeyedCoder; all integers 32-bit, parameters
// numbered from 1):
//   "Zbxxmxzbname"        zbName (a text)
//   "Zbxxmxzbtype"        nzbType
//   "ZbxxmxzbMax%i"       integer part of nMaxarr's entry %i
//   "ZbxxmxzbMin%i"       integer part of nMinarr's entry %i
//   "ZbxxmxzbParam%i"     integer part of nParamarr's entry %i
//   "ZbxxmxzbDefault%i"   integer part of nDefaultarr's entry %i
//   "ZbxxmxNum"           the number of entries of nDefaultarr
// Each list is written numbered by its own length; reading gives every list
// exactly "ZbxxmxNum" entries (a missing key reads as 0), so longer lists
// come back cut and shorter ones filled up with 0.
//
// clang-format off
// Selector              Method
// init                  Zbxxmx()
// deepcopy              deepcopy
// GetParam:, GetMax:    GetParam, GetMax
// GetMin:               GetMin
// encodeWithCoder:      encodeWithCoder
// initWithCoder:        initWithCoder (a class operation)
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QimKeyedCoder;

class Zbxxmx {
public:
    Zbxxmx();

    // A new record with the same name, type and list entries.
    Zbxxmx deepcopy() const { return *this; }
    bool operator==(const Zbxxmx&) const = default;

    // The integer part of the list's entry at the index (from 0); 0 for a
    // negative index or one not below the list's length.
    int32_t GetParam(int32_t nIndex) const { return Entry(nParamarr, nIndex); }
    int32_t GetMax(int32_t nIndex) const { return Entry(nMaxarr, nIndex); }
    int32_t GetMin(int32_t nIndex) const { return Entry(nMinarr, nIndex); }

    void encodeWithCoder(QimKeyedCoder& coder) const;
    // Reads a record back. A count beyond the keys the archive holds is cut
    // to that number of keys: a well-formed archive holds more keys than its
    // count, so only a damaged one is cut.
    static Zbxxmx initWithCoder(const QimKeyedCoder& coder);

    static constexpr size_t kListCapacity = 20;

    int16_t nzbType = 0;
    std::string zbName;
    std::vector<double> nMaxarr;
    std::vector<double> nMinarr;
    std::vector<double> nParamarr;
    std::vector<double> nDefaultarr;

private:
    static int32_t Entry(const std::vector<double>& list, int32_t nIndex);
};

// The integer part of a number, clamped to the 32-bit range (NaN gives 0).
int32_t ZbxxmxWhole(double f);
