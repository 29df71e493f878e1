// ParseRecv: one trading answer turned into a table the trading pages show:
// ordered columns (RecvField), rows of cell texts, the error state and
// look-ups by field id; with the trade lists' cell formatters and colours and
// the funds rows that add into the per-currency funds summary.
//
// Threads: main thread only.
//
// clang-format off
// Selector                                                    Method
// parseitKernel:index:                                        parseitKernel
// parseit: ... parseit7:                                      parseit ... parseit7
// getFieldData:fieldFlag:                                     getFieldData
// getQimIdIndex:, getQimIdIndex2:, getQimIdIndex3:            getQimIdIndex, getQimIdIndex2, getQimIdIndex3
// getItemData:Index:QIM_Choise:                               getItemData
// getItemData1:Index:QIM_Choise:withflag:                     getItemData1
// getItemData2:Index:QIM_Choise:xyflag:withzjgf:qsid:ggtflag: getItemData2
// GetUIColorFromMmbz:, GetUIColorFromfdyk:, GetUIColorFromJjbs:,
//   GetUIColorFromBZ:, GetUIColorFromDisplayColor:            the same names
// GetBzStr:                                                   GetBzStr (class)
// getAttributes:fontSize:theColor:theAliment:                 getAttributes (class)
// IsTimeOut, IsTimeOut2, generror                             IsTimeOut, IsTimeOut2, generror
// cleanHalfCharacter:len:                                     cleanHalfCharacter (class)
// getRecvJx:, setField, getStockId:, GetSFieldColStr:         the same names
// clang-format on
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"

class ZjgfInfoClass;

// The parser's column variants.
enum class JyParseVariant : int32_t {
    kDefault = 0,
    kVariant3 = 3,
    kVariant4 = 4,
    kVariant5 = 5,
    kVariant6 = 6,
    kVariant7 = 7,
};

struct RecvField {
    int32_t m_dwFieldId = 0;
    std::optional<std::string> m_sFieldName;
    int32_t m_cFieldType = 0;
    bool m_bvisible = true;
    int32_t index = 0;
    int32_t nvisibleindex = 0;
    int32_t maxwidth = 0;
};

// One appended item of the cell formatters: a text or a colour.
using JyCellItem = std::variant<std::string, tk::CColor>;

class ParseRecv {
public:
    ParseRecv();
    ~ParseRecv() = default;
    ParseRecv(const ParseRecv&) = delete;
    ParseRecv& operator=(const ParseRecv&) = delete;

    bool bsucflag = false;
    std::optional<std::string> psErrorSign;
    std::optional<std::string> psErrorNum;
    std::optional<std::string> psErrorData;
    std::shared_ptr<std::vector<std::vector<std::string>>> sData;
    std::shared_ptr<std::vector<std::shared_ptr<RecvField>>> sFieldColstr;
    std::shared_ptr<std::map<std::string, std::shared_ptr<RecvField>>> coldict;
    // The rows built: the records the data set holds, at most the stated total.
    int16_t nrownum = 0;
    int16_t ncolnum = 0;
    int16_t nvisiblecolnum = 0;
    // The stated total (the paging figure), or a row's field 1289 above 0.
    int32_t ntotalnum = 0;
    std::string strpos;
    int32_t nJls = 0;
    int32_t rawlen = 0;
    int32_t compresslen = 0;
    bool bencrypted = false;
    bool bcompressed = false;
    bool btipflag = true;
    int32_t m_nqsid = 0;
    int32_t nreqindex = 0;
    uint64_t sessionID = 0;
    // The broker code of the settings (per-broker rules) and the system
    // version the text measure uses; set at init from the settings.
    std::string m_qsjc;
    float m_fosversion = 11.0f;

    // 0 success, 3 error.
    int32_t parseitKernel(const platform::CValue& answer, JyParseVariant eVariant);
    int32_t parseit(const platform::CValue& a) {
        return parseitKernel(a, JyParseVariant::kDefault);
    }
    int32_t parseit2(const platform::CValue& a) {
        return parseitKernel(a, JyParseVariant::kDefault);
    }
    int32_t parseit3(const platform::CValue& a) {
        return parseitKernel(a, JyParseVariant::kVariant3);
    }
    int32_t parseit4(const platform::CValue& a) {
        return parseitKernel(a, JyParseVariant::kVariant4);
    }
    int32_t parseit5(const platform::CValue& a) {
        return parseitKernel(a, JyParseVariant::kVariant5);
    }
    int32_t parseit6(const platform::CValue& a) {
        return parseitKernel(a, JyParseVariant::kVariant6);
    }
    int32_t parseit7(const platform::CValue& a) {
        return parseitKernel(a, JyParseVariant::kVariant7);
    }

    std::string getFieldData(int64_t nRow, int32_t nFieldId) const;
    int32_t getQimIdIndex(int32_t nFieldId) const;
    int32_t getQimIdIndex2(int32_t nFieldId) const;
    int32_t getQimIdIndex3(int32_t nFieldId) const;

    std::vector<JyCellItem>& getItemData(std::vector<JyCellItem>& items, int64_t nRow,
                                         int32_t nTag) const;
    std::vector<JyCellItem>& getItemData1(std::vector<JyCellItem>& items, int64_t nRow,
                                          int32_t nTag, bool* pFlag) const;
    std::vector<JyCellItem>& getItemData2(std::vector<JyCellItem>& items, int64_t nRow,
                                          int32_t nTag, bool bCredit, ZjgfInfoClass* pSummary,
                                          int32_t nQsid, bool bGgt) const;

    static tk::CColor GetUIColorFromMmbz(const std::string& flag);
    static tk::CColor GetUIColorFromfdyk(float fValue);
    static tk::CColor GetUIColorFromJjbs(int32_t nValue);
    static tk::CColor GetUIColorFromBZ(int32_t nValue);
    static tk::CColor GetUIColorFromDisplayColor(int32_t nValue);
    static tk::CColor FallingColor();
    static tk::CColor NeutralColor();
    static tk::CColor Red() { return tk::CColor::Rgb(1, 0, 0); }
    static tk::CColor WhiteColor() { return tk::CColor::White(1); }
    static std::string GetBzStr(int32_t nBz);
    // The text style of a cell: the system font of the size, the colour,
    // the alignment (by its number) and the tail truncated.
    static tk::CTextStyle getAttributes(double fFontSize, const tk::CColor& color, int32_t nAlign);

    bool IsTimeOut() const;
    bool IsTimeOut2() const;
    void generror();

    static bool cleanHalfCharacter(char* pBuffer, size_t nLength);
    int32_t getRecvJx(const platform::CValue&) const { return 0; }
    int32_t setField() const { return 1; }
    void getStockId(const platform::CValue&) const {}
    std::string GetSFieldColStr(const platform::CValue&) const { return std::string(); }

private:
    bool Hidden(int32_t nFieldId, const std::string& name, JyParseVariant eVariant,
                std::optional<std::string>* pRename) const;
    int32_t MeasureWidth(const std::string& text, double fBound) const;
    // Today's date as "yyyyMMdd" (local time of the main loop's wall clock).
    static std::string Today();
};
