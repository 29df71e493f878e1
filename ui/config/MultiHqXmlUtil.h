// MultiHqXmlUtil: the quote tables' column layouts, read once from
// <home>/config/domaincol.xml (the first list) and
// <home>/config/domaincol2.xml (the second list), and looked up by table id.
//
// File format (UTF-8 XML): every "NodesCol" element of the document, in
// document order, is one layout: ID (text), SortColID (integer), Scrollflag
// (boolean: "YES" in any case or "1"), Mask (integer, low 32 bits); its
// direct "Node" children are the columns: Name, Width, ColID. A missing or
// damaged file gives an empty list; nothing is reported.
//
// Look-ups: the layout of an id is the first of the list whose id equals it
// exactly; no id or an unknown one gives no layout and empty lists. The
// operations that take a service object choose the list by Is3colflag: the
// first list when true, the second when false. The layout records are
// handed out themselves; every other answer is a new list.
//
// Widths are fitted to the main screen (tk::MainScreenFrame, read on every
// call), by rule A (getColWidthArrayWithID) or rule B (the others):
//   three columns: A 120, H - 5, W - H - 115 with H = (W - 120) / 2;
//                  B w1 + 20, H - 5, W - w1 - H + 5 with H = (W - w1) / 2,
//                  where for B W is the screen width less 32 and w1 the
//                  first design width;
//   four columns whose fourth design width is 0 (B: or the flag set): the
//                  three-column split followed by 0;
//   otherwise:     with scrollflag the design widths; else the first column
//                  120 (A) or w1 + 20 (B), every other design width
//                  times (W - first width) / S, S the sum of the design
//                  widths after the first (kept as they are when S is 0).
// The arithmetic is done in 64 bits and each width kept within 32 bits, so
// design widths near the 32-bit limit cannot overflow.
//
// clang-format off
// Selector                                Method
// init                                    MultiHqXmlUtil()
// loadMutihqInfoXml, loadMutihqInfoXml2   loadMutihqInfoXml, loadMutihqInfoXml2
// Is3colflag:                             Is3colflag
// getMultiHQInfoWithID:                   getMultiHQInfoWithID
// getMultiHQInfoWithID2:sdk:              getMultiHQInfoWithID2
// getColArrayWithID: (2:sdk:, 2_1:, 2_2:) getColArrayWithID (2, 2_1, 2_2)
// getColSortIDArrayWithID: (2, 2_1, 2_2)  getColSortIDArrayWithID (2, 2_1, 2_2)
// getColWidthArrayWithID:                 getColWidthArrayWithID
// getColWidthArrayWithID2:sdk:            getColWidthArrayWithID2
// getColWidthArrayWithID3:sdk:col3flag:   getColWidthArrayWithID3
// getColWidthArrayWithID4:sdk:            getColWidthArrayWithID4
// multiHqXmlArray, multiHqXmlArray2       multiHqXmlArray, multiHqXmlArray2
// clang-format on
//
// Threads: main thread only (the screen is the toolkit's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ThreadCheck.h"
#include "ui/config/multiHqInfo.h"

class IConfigServices;

// How a reader takes layouts and columns from a layout file. By default (the
// two lists of MultiHqXmlUtil) every "NodesCol" element of the document is a
// layout and its "Node" children are its columns; the quote lists' data
// source takes only the layouts at "/Nodes/NodesCol" and every child
// element of a layout as a column.
struct MultiHqLayoutRules {
    bool bRootLayoutsOnly = false;
    bool bEveryChildAColumn = false;
};

class MultiHqXmlUtil {
public:
    using LayoutRules = MultiHqLayoutRules;
    using LayoutList = std::vector<multiHqInfoPtr>;
    using Id = std::optional<std::string>;

    // Reads the first list, then the second.
    MultiHqXmlUtil();

    // Replace their list by a fresh reading of their file; always false.
    bool loadMutihqInfoXml();
    bool loadMutihqInfoXml2();

    // The three-column flag of a service object: true without one, or when
    // it gives no answer to {"MSGTYPE": "getZXGRows"}; else false exactly
    // when the answer's "ZXGRows" is 4.
    static bool Is3colflag(IConfigServices* sdk);

    multiHqInfoPtr getMultiHQInfoWithID(const Id& id) const;
    multiHqInfoPtr getMultiHQInfoWithID2(const Id& id, IConfigServices* sdk) const;

    // Captions in display order; the _1 variants leave out the columns of
    // id 1 and 1011, the _2 variants too, last column first.
    std::vector<std::string> getColArrayWithID(const Id& id) const;
    std::vector<std::string> getColArrayWithID2(const Id& id, IConfigServices* sdk) const;
    std::vector<std::string> getColArrayWithID2_1(const Id& id, IConfigServices* sdk) const;
    std::vector<std::string> getColArrayWithID2_2(const Id& id, IConfigServices* sdk) const;

    // Column ids (low 32 bits), in the same orders.
    std::vector<int32_t> getColSortIDArrayWithID(const Id& id) const;
    std::vector<int32_t> getColSortIDArrayWithID2(const Id& id, IConfigServices* sdk) const;
    std::vector<int32_t> getColSortIDArrayWithID2_1(const Id& id, IConfigServices* sdk) const;
    std::vector<int32_t> getColSortIDArrayWithID2_2(const Id& id, IConfigServices* sdk) const;

    // Widths: rule A on the first list; rule B on the first list (flag
    // true) or the second (false), sdk not read; rule B on the list and
    // with the flag of Is3colflag; rule B on the first list, flag true.
    std::vector<int32_t> getColWidthArrayWithID(const Id& id) const;
    std::vector<int32_t> getColWidthArrayWithID3(const Id& id, IConfigServices* sdk,
                                                 bool col3flag) const;
    std::vector<int32_t> getColWidthArrayWithID2(const Id& id, IConfigServices* sdk) const;
    std::vector<int32_t> getColWidthArrayWithID4(const Id& id, IConfigServices* sdk) const;

    const LayoutList& multiHqXmlArray() const {
        TK_CHECK_MAIN_THREAD(m_multiHqXmlArray);
        return m_multiHqXmlArray;
    }
    const LayoutList& multiHqXmlArray2() const {
        TK_CHECK_MAIN_THREAD(m_multiHqXmlArray2);
        return m_multiHqXmlArray2;
    }

    // The layouts of a layout file's text; empty when it is no valid UTF-8
    // or does not parse.
    static LayoutList ParseLayouts(const std::string& text, LayoutRules rules = {});
    // The first layout of the id in config/domaincol2.xml read now by the
    // rules (no list above is touched); null for a missing, empty or damaged
    // file and for an id that no layout carries. Any thread.
    static multiHqInfoPtr ReadLayout2(const std::string& id, LayoutRules rules);

private:
    const LayoutList& ListOf(IConfigServices* sdk) const;
    static multiHqInfoPtr Find(const LayoutList& list, const Id& id);

    LayoutList m_multiHqXmlArray;   // config/domaincol.xml
    LayoutList m_multiHqXmlArray2;  // config/domaincol2.xml
};
