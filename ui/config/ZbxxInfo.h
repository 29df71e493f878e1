// ZbxxInfo: the indicator configuration of the charts. It holds one
// description (Zbxxmx) per formula of the engine's group 0, in the engine's
// order, carrying the parameters the user last saved; and the chart
// defaults: the indicator each pane shows first per breed type, and the
// three lists of common indicators.
//
// Files (all property lists; every write whole, atomic, of the XML form):
//   <unpack>/zbparam.dict  {"zbinfo": [{"<name>_PARAM<j>": "<integer>"}]}
//                          saved parameters, j from 1; read and written
//                          only here
//   <unpack>/zbtype.dict   {"zbtype": [{key: text}]} the user's defaults;
//                          while it cannot be read, the shipped
//                          <home>/config/zbtype.dict is read in its place;
//                          the home folder is never written
// Parameters are written on every SetZbmx, defaults on every change; a
// failed write answers false and keeps the change in memory.
//
// Keys of the defaults: "FXTZTCYZB", "FXTFTCYZB" and "ZSTFTCYZB" hold the
// common lists (code names joined by ","), the same for every breed type;
// each pane's default lies under its key format filled with the breed type
// ("FXTZB0_BREED_SZSH"). The multi-day intraday panes share the keys of
// their single-day twins.
//
// Keyed archive (QimKeyedCoder): the record list only, under "ZbxxInfomxs",
// as an array of the records' archives.
//
// Before the first load the list and both dictionaries are none; a setter
// called before it makes the dictionary it writes (and the list).
//
// clang-format off
// Selector                          Method
// loadZbxxFromFile:                 loadZbxxFromFile
// releaseZbxxs                      releaseZbxxs (also when it goes)
// getZbmxfromZbType:, SetZbmx:      getZbmxfromZbType, SetZbmx
// SetCyZb:key:                      SetCyZb
// GetFxtZtCyZb: ... (one argument)  GetFxtZtCyZb, GetFxtFtCyZb, GetZstFtCyZb
// SetFxtZtCyZb:breedtype: ...       SetFxtZtCyZb, SetFxtFtCyZb, SetZstFtCyZb
// GetZstZtZb_Def: ... (breed type)  the pane getters below
// SetZstZtZb_Def:breedtype: ...     the pane setters below
// zbmxs, paramdicts, zbtypeDicts    getter / setZbmxs, setParamdicts,
//                                   setZbtypeDicts
// encodeWithCoder:, initWithCoder:  encodeWithCoder, initWithCoder (class)
// clang-format on
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ThreadCheck.h"
#include "platform/Value.h"
#include "ui/quote/Zbxxmx.h"

class CMainCalcInterface;
class QimKeyedCoder;

class ZbxxInfo {
public:
    using ZbxxmxPtr = std::shared_ptr<Zbxxmx>;
    using ZbxxmxList = std::vector<ZbxxmxPtr>;
    using ZbxxmxListPtr = std::shared_ptr<ZbxxmxList>;

    ZbxxInfo() = default;
    ~ZbxxInfo() { releaseZbxxs(); }
    ZbxxInfo(const ZbxxInfo&) = delete;
    ZbxxInfo& operator=(const ZbxxInfo&) = delete;
    ZbxxInfo(ZbxxInfo&&) = default;
    ZbxxInfo& operator=(ZbxxInfo&&) = default;

    // Builds the records from the engine's group 0 and reads both files.
    // False, and nothing changed, for no engine or a group without formulas.
    bool loadZbxxFromFile(const CMainCalcInterface* pCalc);
    // Empties the record list and drops it.
    void releaseZbxxs();

    // The first record of the list with the formula number; null for none.
    ZbxxmxPtr getZbmxfromZbType(int16_t nzbType) const;
    // Puts the record at the end of the list (in place of the one of its
    // number), stores its parameters' integer parts and writes
    // "zbparam.dict": whether the write succeeded. A null record: false,
    // nothing changed.
    bool SetZbmx(ZbxxmxPtr pRecord);
    // Stores the value under the key and writes "zbtype.dict": whether the
    // write succeeded.
    bool SetCyZb(const std::string& value, const std::string& key);

    // The common lists; the argument is not read. None when not stored.
    std::optional<std::string> GetFxtZtCyZb(const std::string& breedtype) const;
    std::optional<std::string> GetFxtFtCyZb(const std::string& breedtype) const;
    std::optional<std::string> GetZstFtCyZb(const std::string& breedtype) const;
    // Store the list whatever the breed type; the write's result.
    bool SetFxtZtCyZb(const std::string& list, const std::string& breedtype);
    bool SetFxtFtCyZb(const std::string& list, const std::string& breedtype);
    bool SetZstFtCyZb(const std::string& list, const std::string& breedtype);

    // Each pane's default for the breed type; none when not stored. The
    // setters drop the write's result.
    std::optional<std::string> GetZstZtZb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetZstFt1Zb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetZstFtZb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetZstFt3Zb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetZstFt4Zb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetZstFt5Zb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetDrZstZtZb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetDrZstFt1Zb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetDrZstFtZb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetFxtZtZb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetFxtFt1Zb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetFxtFt2Zb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetFxtFt3Zb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetFxtFt4Zb_Def(const std::string& breedtype) const;
    std::optional<std::string> GetFxtFt5Zb_Def(const std::string& breedtype) const;
    void SetZstZtZb_Def(const std::string& zbname, const std::string& breedtype);
    void SetZstFt1Zb_Def(const std::string& zbname, const std::string& breedtype);
    void SetZstFtZb_Def(const std::string& zbname, const std::string& breedtype);
    void SetZstFt3Zb_Def(const std::string& zbname, const std::string& breedtype);
    void SetZstFt4Zb_Def(const std::string& zbname, const std::string& breedtype);
    void SetZstFt5Zb_Def(const std::string& zbname, const std::string& breedtype);
    void SetDrZstZtZb_Def(const std::string& zbname, const std::string& breedtype);
    void SetDrZstFt1Zb_Def(const std::string& zbname, const std::string& breedtype);
    void SetDrZstFtZb_Def(const std::string& zbname, const std::string& breedtype);
    void SetFxtZtZb_Def(const std::string& zbname, const std::string& breedtype);
    void SetFxtFt1Zb_Def(const std::string& zbname, const std::string& breedtype);
    void SetFxtFt2Zb_Def(const std::string& zbname, const std::string& breedtype);
    void SetFxtFt3Zb_Def(const std::string& zbname, const std::string& breedtype);
    void SetFxtFt4Zb_Def(const std::string& zbname, const std::string& breedtype);
    void SetFxtFt5Zb_Def(const std::string& zbname, const std::string& breedtype);

    // The list and the dictionaries, held by reference (a null value, or a
    // null list, is none; a dictionary setter takes anything else as none).
    const ZbxxmxListPtr& zbmxs() const {
        TK_CHECK_MAIN_THREAD(m_zbmxs);
        return m_zbmxs;
    }
    void setZbmxs(ZbxxmxListPtr p) {
        TK_CHECK_MAIN_THREAD();
        m_zbmxs = std::move(p);
    }
    const platform::CValue& paramdicts() const {
        TK_CHECK_MAIN_THREAD(m_paramdicts);
        return m_paramdicts;
    }
    void setParamdicts(platform::CValue dict);
    const platform::CValue& zbtypeDicts() const {
        TK_CHECK_MAIN_THREAD(m_zbtypeDicts);
        return m_zbtypeDicts;
    }
    void setZbtypeDicts(platform::CValue dict);

    void encodeWithCoder(QimKeyedCoder& coder) const;
    // An object holding the archived records (a key that is no array gives
    // none); both dictionaries none.
    static ZbxxInfo initWithCoder(const QimKeyedCoder& coder);

    // The files, by the folders of the moment; "" when no data folder is
    // known (nothing is then read or written).
    static std::string ParamFilePath();
    static std::string TypeFilePath();
    static std::string ShippedTypeFilePath();

private:
    std::optional<std::string> Stored(const std::string& key) const;
    std::optional<std::string> PaneDefault(const char* pszFormat,
                                           const std::string& breedtype) const;
    void SetPaneDefault(const char* pszFormat, const std::string& zbname,
                        const std::string& breedtype);
    bool WriteParams() const;

    ZbxxmxListPtr m_zbmxs;
    platform::CValue m_paramdicts;   // none or a dictionary
    platform::CValue m_zbtypeDicts;  // none or a dictionary
};
