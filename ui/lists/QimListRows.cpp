/*
 * Turns one security's element of a parsed answer into the row dictionary the quote lists read.
 * FillSecurity pulls the raw values through FieldPositions, works out the derived ones, and then
 * writes them under the row's keys. The derivations start from the same substituted price that the
 * row shows as NOW, so change, price-to-book and market value agree with it.
 */
#include "ui/lists/QimListRows.h"
#include "ui/lists/QimListKeys.h"

using namespace qimlist::keys;

using platform::CValue;

namespace qimlist {

namespace {

constexpr float kFlatF = 0.00001f;

CValue Real(float f) {
    return CValue::Real(static_cast<double>(f));
}

}  // namespace

CValue Names(const char* const* ppNames, size_t nCount) {
    CValue list = CValue::Array(nCount);
    for (size_t i = 0; i < nCount; ++i)
        list.Append(CValue::Text(ppNames[i]));
    return list;
}

void FillSecurity(CValue* pRow, const FieldPositions& at, const CValue& e) {
    const float fClose = at.Float(e, kFClose);
    const float fNowSent = at.Float(e, kFNow);
    // No trade yet: the previous close stands in for the latest price.
    const float fPrice = fNowSent > -kFlatF && fNowSent < kFlatF ? fClose : fNowSent;
    const float fMax = at.Float(e, kFMax);
    const float fMin = at.Float(e, kFMin);
    float fZd = 0, fZdf = 0, fZf = 0;
    // Without both prices the change, ratio and range stay 0, which also avoids a division by
    // zero. With a close of 10, a price of 10.5, a high of 10.8 and a low of 9.9, ZD is 0.5, ZDF
    // is 0.05 and ZF is 9: ZDF is a ratio, ZF a percentage.
    if (fClose > 0 && fPrice > 0) {
        fZd = fPrice - fClose;
        fZdf = fZd / fClose;
        fZf = (fMax - fMin) * 100 / fClose;
    }
    const float fMgjzc = at.Float(e, kFMgjzc);
    // A negative price falls back to the close here too, since only values near 0 were replaced
    // above.
    const float fBookPrice = fPrice < kFlatF ? fClose : fPrice;
    const float fSjing = fBookPrice > kFlatF && fMgjzc > kFlatF ? fBookPrice / fMgjzc : 0;
    const float fActive = at.Float(e, kFActive);
    const float fLtsz = (fPrice > kFlatF ? fPrice : fClose) * fActive;

    CValue& row = *pRow;
    row.Set(kZqCode, CValue::Text(at.Text(e, kFCode)));
    row.Set(kZqSetcode, CValue::Integer(at.Int(e, kFSetcode)));
    row.Set("ZQFLAG", CValue::Integer(at.Int(e, kFFlag)));
    row.Set("CLOSE", Real(fClose));
    row.Set("OPEN", Real(at.Float(e, kFOpen)));
    row.Set("ZD", Real(fZd));
    row.Set("ZDF", Real(fZdf));
    row.Set("ZF", Real(fZf));
    row.Set("ZSZ", Real(at.Float(e, kFZsz)));
    row.Set("SYL", Real(at.Float(e, kFSyl)));
    row.Set("HSL", Real(at.Float(e, kFHsl)));
    row.Set("ClearPrice", Real(at.Float(e, kFClear)));
    row.Set("ZANGSU", Real(at.Float(e, kFZangsu)));
    row.Set("WTB", Real(at.Float(e, kFWtb)));
    row.Set("XSFLAG", CValue::Integer(at.Int(e, kFXsflag, kAbsentDecimals)));
    row.Set("NOW", Real(fPrice));
    row.Set("LB", Real(at.Float(e, kFLb)));
    row.Set("MAX", Real(fMax));
    row.Set("MIN", Real(fMin));
    // The volume is a count: kept whole.
    row.Set("VOL", CValue::Real(static_cast<double>(at.Int(e, kFVol))));
    row.Set("NOWVOL", Real(at.Float(e, kFNowVol)));
    row.Set("AMOUNT", Real(at.Float(e, kFAmount)));
    row.Set("LTGB", Real(fActive));
    row.Set("ZGB", Real(at.Float(e, kFZgb)));
    row.Set("MGSY", Real(at.Float(e, kFMgsy)));
    row.Set("MGJZC", Real(fMgjzc));
    row.Set("PreVolInStock", Real(at.Float(e, kFPreVol)));
    row.Set("VolInStock", Real(at.Float(e, kFVolIn)));
    row.Set("WFSY", Real(at.Float(e, kFLead)));
    // This is the price as sent: it stays 0 before the first trade, while NOW then holds the
    // close.
    row.Set("NHSY", Real(fNowSent));
    row.Set("SPECTYPE", CValue::Integer(at.Int(e, kFSpec)));
    row.Set("SJING", Real(fSjing));
    row.Set("LTSZ", Real(fLtsz));
}

}  // namespace qimlist
