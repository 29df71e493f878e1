// QimStockSectionCell: one quote zone, a configured list of securities:
// what part of the market the quote server lists, how it is sorted, how many
// rows a page has, which column layout the table uses and which quote host
// serves it. A table page and its data source hold the same record (by
// reference), so the sort column and direction the source writes are the
// ones the page shows and the next request sends.
//
// Zone file: home/config/hqzoneinfo2.xml (UTF-8 XML). Every element at
// "/ProfileOfSystem/Zone" is a zone, found by its attribute ID (exact,
// case-sensitive; the first in document order wins). Attributes and the
// properties they fill: ColType name, Domain domain, SubCode subcode,
// HostType hostType, SortColID sortColID, SortType sortType, shownum
// showNum and, for the multi-page view's reading only, blocktype
// blockType. A missing attribute leaves its property empty; title and mask
// never come from the file. The file is read anew on every lookup.
//
// clang-format off
// Selector                      Method
// init                          QimStockSectionCell()
// x / setX:                     x / setX for each of the ten properties
// getStockSectionByZone:        getStockSectionByZone (the zone lookup)
// clang-format on
//
// Threads: the record is a plain value; the lookup reads a file and may run
// on any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

class QimStockSectionCell;
using QimStockSectionCellPtr = std::shared_ptr<QimStockSectionCell>;

class QimStockSectionCell {
public:
    // Whether a lookup fills blockType: the watch panel's does not, the
    // multi-page view's does.
    enum class EBlockType { kSkip, kRead };

    // The zone of the ID in home/config/hqzoneinfo2.xml; null when the file
    // is missing, empty or no XML, or no zone carries the ID.
    static QimStockSectionCellPtr getStockSectionByZone(std::string_view zoneID,
                                                        EBlockType nBlockType = EBlockType::kSkip);
    // The same over the text of a zone file.
    static QimStockSectionCellPtr ParseZone(std::string_view text, std::string_view zoneID,
                                            EBlockType nBlockType = EBlockType::kSkip);

    // Column layout id (a NodesCol ID of domaincol2.xml); also picks the
    // list kind of a data source.
    const std::string& name() const { return m_name; }
    void setName(std::string s) { m_name = std::move(s); }
    // Caption where a page shows one (the watch panel's section title).
    const std::string& title() const { return m_title; }
    void setTitle(std::string s) { m_title = std::move(s); }
    // Domain number of the ranking request; negative: no ranking request.
    const std::string& domain() const { return m_domain; }
    void setDomain(std::string s) { m_domain = std::move(s); }
    // Quote host, read as an integer: 0 main, any other the extended host.
    const std::string& hostType() const { return m_hostType; }
    void setHostType(std::string s) { m_hostType = std::move(s); }
    // Column id of the sort column.
    const std::string& sortColID() const { return m_sortColID; }
    void setSortColID(std::string s) { m_sortColID = std::move(s); }
    // Sort direction: 0 none, 1 descending, 2 ascending (empty reads 0).
    const std::string& sortType() const { return m_sortType; }
    void setSortType(std::string s) { m_sortType = std::move(s); }
    // A field-mask text some pages set; no list reads it.
    const std::string& mask() const { return m_mask; }
    void setMask(std::string s) { m_mask = std::move(s); }
    // Rows per page.
    const std::string& showNum() const { return m_showNum; }
    void setShowNum(std::string s) { m_showNum = std::move(s); }
    // Block type of a block ranking.
    const std::string& blockType() const { return m_blockType; }
    void setBlockType(std::string s) { m_blockType = std::move(s); }
    // Sub-code of the ranking request (the request carries 11 bytes).
    const std::string& subcode() const { return m_subcode; }
    void setSubcode(std::string s) { m_subcode = std::move(s); }

private:
    std::string m_name;
    std::string m_title;
    std::string m_domain;
    std::string m_hostType;
    std::string m_sortColID;
    std::string m_sortType;
    std::string m_mask;
    std::string m_showNum;
    std::string m_blockType;
    std::string m_subcode;
};
