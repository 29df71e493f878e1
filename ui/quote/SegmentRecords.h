// Three small records that travel from configuration files and quote
// answers to the pages: one entry of a segment (tab or menu) list with
// optional sub-entries (EQimSegDict1), one title of a security's
// company-information catalogue (F10Title_Unit, function 4611; its text is
// asked for with 4612), and one entry of the host's code table
// (StockInfoKey, functions 4210, 4682 and 9205). Each property is a public
// member under its own name; the records are values, so a copy shares
// nothing with its source.
//
// clang-format off
// Selector              Method
// init                  the default constructor
// deepcopy (segment)    EQimSegDict1::deepcopy
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct EQimSegDict1 {
    // A new entry carrying every field; sub-entries are deep copies in
    // order, and an entry without sub-entries (none or an empty list)
    // gives a copy without psegarr.
    EQimSegDict1 deepcopy() const;
    bool operator==(const EQimSegDict1&) const = default;

    bool boemaction = false;  // selecting it runs the program action stroemaction
    bool bcfgflag = false;    // html names an action with request number ntypeid
    bool bsecflag = false;    // it has sub-entries
    int32_t ntypeid = -1;     // page type, chart kind or request number; -1 none
    int32_t nsecindex = 0;
    int32_t ncustomvalue = 5;
    std::optional<std::string> name;
    std::optional<std::string> html;
    std::optional<std::string> blockid;
    std::optional<std::string> stroemaction;
    std::optional<std::vector<EQimSegDict1>> psegarr;
};

struct F10Title_Unit {
    int32_t nOffset = 0;  // of the title's text in its file on the host
    int32_t nLength = 0;
    std::optional<std::string> sTitle;
    std::optional<std::string> sFilePath;
};

struct StockInfoKey {
    bool bsfflag = false;  // from the extended host's code table
    uint8_t BigMarket = 0;
    uint8_t DocNum = 0;
    uint8_t IsNeedJustCJL = 0;
    int8_t SubMarket = 0;
    int8_t QHPrice_UPDownRate = 0;
    uint16_t SubType = 0;
    int16_t QHPrice_MinRate = 0;
    int32_t setcode = 0;
    float Unit = 0.01f;
    float AmoUnit = 1.0f;
    int32_t QHVol_BaseRate = 0;
    uint32_t BondType = 0;
    uint32_t BondMarket = 0;
    std::string gpcode;
    std::string gpname;
    std::string gpspell;  // compared in upper case by the security search
    std::optional<std::string> gpspell2;
};
