// A code table made from the input (entries of any market with codes of
// any length, empty names and names in no encoding, initials of any bytes,
// alternative initials for some, counts declared past the arrays or
// negative) searched by the keyboard genie for the keys the input names.
// Nothing may crash; the index gives the rows the entries give; at most 60
// rows are added, never one for a key that begins with neither a digit nor
// a letter; the code-value order keeps every row and puts the long codes
// last.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "ui/lists/QimZXGAddView.h"

namespace {

using platform::CValue;

class CInput {
public:
    CInput(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    bool Empty() const { return m_nAt >= m_nSize; }
    uint8_t Byte() { return m_nAt < m_nSize ? m_pData[m_nAt++] : 0; }
    // A text of up to nMax bytes, its length first.
    std::string Text(size_t nMax) {
        const size_t nWant = Byte() % (nMax + 1);
        const size_t n = std::min(nWant, m_nSize - std::min(m_nAt, m_nSize));
        std::string text(reinterpret_cast<const char*>(m_pData + m_nAt), n);
        m_nAt += n;
        return text;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nAt = 0;
};

CValue EntryValue(int64_t nSetcode, const std::string& code, const std::string& name,
                  const std::string& spell, bool bSf) {
    CValue e = CValue::Dictionary(5);
    e.Set("bsfflag", CValue::Bool(bSf));
    e.Set("setcode", CValue::Integer(nSetcode));
    e.Set("gpcode", CValue::Text(code));
    e.Set("gpname", CValue::Text(name));
    e.Set("gpspell", CValue::Text(spell));
    return e;
}

size_t CharCount(const std::string& s) {
    size_t n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > (1 << 14)) return 0;
    CInput in(pData, nSize);
    const uint8_t nFlags = in.Byte();
    std::vector<std::string> keys;
    const size_t nKeys = 1 + in.Byte() % 6;
    for (size_t i = 0; i < nKeys; ++i)
        keys.push_back(in.Text(12));

    QimZXGAddView::CodeTable table;
    table.sz = CValue::Array();
    table.sh = CValue::Array();
    table.sf = CValue::Array();
    if (nFlags & 1) table.hspy = CValue::Dictionary();
    const int8_t nDeclared[3] = {static_cast<int8_t>(in.Byte()), static_cast<int8_t>(in.Byte()),
                                 static_cast<int8_t>(in.Byte())};
    while (!in.Empty() && table.sz.Count() + table.sh.Count() + table.sf.Count() < 400) {
        const uint8_t nHow = in.Byte();
        const size_t a = nHow % 3;
        const int64_t nSetcode = static_cast<int8_t>(in.Byte());
        std::string code = in.Text(40);
        std::string name = in.Text(24);
        std::string spell = in.Text(10);
        if ((nHow & 0x80) && table.hspy.IsDictionary()) {
            // Alternative initials for it, keyed as the shell keys them.
            table.hspy.Set(std::to_string(nSetcode) + code, CValue::Text(in.Text(10)));
        }
        CValue& array = a == 0 ? table.sz : a == 1 ? table.sh : table.sf;
        CValue entry = EntryValue(nSetcode, code, name, spell, a == 2);
        array.Append(entry);
        // A duplicate entry now and then.
        if (nHow & 0x40) array.Append(entry);
    }
    // Declared counts near the arrays' own, past them, or negative.
    table.nSz = static_cast<int32_t>(table.sz.Count()) + nDeclared[0] / 4;
    table.nSh = static_cast<int32_t>(table.sh.Count()) + nDeclared[1] / 4;
    table.nSf = nDeclared[2];

    const QimZXGAddView::CodeIndex index(table);
    if (!index.Fits(table)) __builtin_trap();
    for (const std::string& key : keys) {
        std::vector<CValue> fromEntries, fromIndex;
        if (nFlags & 2) {
            // A row in the list already.
            CValue row = CValue::Dictionary();
            row.Set("ZQCODE", CValue::Text(keys[0]));
            row.Set("ZQSETCODE", CValue::Text(key));
            row.Set("SFFLAG", CValue::Text((nFlags & 4) ? "1" : "0"));
            fromEntries.push_back(row);
            fromIndex.push_back(row);
        }
        const size_t nBefore = fromEntries.size();
        QimZXGAddView::getSearchResult(table, key, &fromEntries);
        QimZXGAddView::getSearchResult(index, key, &fromIndex);
        if (fromEntries.size() != fromIndex.size()) __builtin_trap();
        for (size_t i = 0; i < fromEntries.size(); ++i) {
            if (fromEntries[i] != fromIndex[i]) __builtin_trap();
        }
        const size_t nFound = fromEntries.size() - nBefore;
        if (nFound > static_cast<size_t>(QimZXGAddView::kMaxRows)) __builtin_trap();
        const bool bSearched =
            !key.empty() && ((key[0] >= '0' && key[0] <= '9') || (key[0] >= 'A' && key[0] <= 'Z') ||
                             (key[0] >= 'a' && key[0] <= 'z'));
        if (!bSearched && nFound != 0) __builtin_trap();

        std::vector<CValue> rows(fromEntries.begin() + static_cast<std::ptrdiff_t>(nBefore),
                                 fromEntries.end());
        for (const CValue& row : rows) {
            if (row.Count() != 4) __builtin_trap();
            (void)QimZXGAddView::getMarketName(row.Get("ZQSETCODE").AsInteger());
        }
        QimZXGAddView::SortByCode(&rows);
        if (rows.size() != nFound) __builtin_trap();
        bool bLong = false;
        for (const CValue& row : rows) {
            const bool bThisLong =
                CharCount(row.Get("ZQCODE").AsText()) > QimZXGAddView::kShortCodeLength;
            if (bLong && !bThisLong) __builtin_trap();
            bLong = bThisLong;
        }
        for (bool bTrade : {false, true}) {
            for (const CValue& row : QimZXGAddView::FastKeyRows(key, bTrade)) {
                if (!QimZXGAddView::IsFastKey(row.Get("ZQCODE").AsText(), -1)) __builtin_trap();
            }
        }
    }
    return 0;
}
