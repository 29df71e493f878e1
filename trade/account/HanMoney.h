// An amount written in Chinese capital numerals, as the bank transfer form
// repeats it beside its amount field and in the confirmation.
//
// The amount is first printed with a fixed-point format of the form "%.Nf"
// (N from 1 to 4); the integer digits are read in groups of four (units
// 拾, 佰, 仟 inside a group, 万, 亿, 兆 for the groups), with one "零" for
// each run of zeros before a further non-zero digit, even across groups.
// Money mode appends the currency's units; quantity mode reads the decimals
// digit by digit and ends with "份".
//
// Outside the conversion's limits (a negative or non-finite amount, a
// printed text over 29 characters, a format other than "%.Nf" with N from 1
// to 4) the result is the empty text.
//
// Threads: any; no state.
#pragma once

#include <cstdint>
#include <string>

// Money units by currency index (0 renminbi, 1 US dollar, 2 Hong Kong
// dollar) and position (0 the whole unit, 1 to 3 the decimals); the empty
// text for any other index or position.
std::string GetBzMs(int32_t nBz, int32_t index);

// "(…)" of the capital numerals of fAmount, or the empty text when nothing
// was written. bMoney chooses money mode (units of currency nBz) or quantity
// mode.
std::string GetHanMoney(double fAmount, const std::string& format, bool bMoney, int32_t nBz);
