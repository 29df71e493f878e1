// The collateral-transfer sub-form (trade type 8 on a credit account): its
// rows, the direction and ordinary-holder selectors, its order button; the
// counterpart data the lock screen verified, applied to the form and
// remembered per credit fund account, and the announcement of a change.
//
// The counterpart password lives only in protected holders: the memory
// entry's and saveDate's. It is never logged, shown or written down, and
// the memory goes with the form or when every account logs out.
#include <algorithm>
#include <string>
#include <vector>

#include "trade/core/ZHInfo.h"
#include "trade/order/DBPHZLockScreen.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/OrderViewShared.h"
#include "trade/order/TradeKinds.h"
#include "ui/shell/sdk/QimPageMessage.h"

using namespace order_view;

namespace {

constexpr const char* kHzfxChange = "NOTIFY_DBP_HZFX_CHANGE";

bool HolderInFormRow(const std::string& qsjc) {
    return qsjc == "BRKB" || qsjc == "BRKC";
}

}  // namespace

void ETradeWTView::GenDbpHzView() {
    DBPHZView = MakeSubFormPanel();
    tk::CView* pPanel = DBPHZView.get();
    const double h = m_fxjhkViewHeight;
    const double W = GetWtWidth();
    const bool bShort = HolderInFormRow(Qsjc());
    const std::vector<const char*> captions =
        bShort ? std::vector<const char*>{"股东代码:", "划转方向:", "证券代码:", "最大可划:",
                                          "划转数量:"}
               : std::vector<const char*>{
                     "划转方向:", "信用股东:", "普通股东:", "证券代码:", "最大可划:", "划转数量:"};
    for (size_t i = 0; i < captions.size(); ++i) {
        const int n = static_cast<int>(i);
        MakePanelCaption(pPanel, captions[i],
                         tk::CRect(leftBlankWidth, RowY(h, n + 1), kCaptionWidth, kRowHeight),
                         kCaptionTag + n);
    }
    HZFXArray = {"划入信用账户", "划出信用账户"};
    HZFXCombobox =
        tk::MakeRef<CustonComboBox>(tk::CRect(kFieldX, RowY(h, bShort ? 2 : 1), W, kRowHeight));
    HZFXCombobox->SetEditable(false);
    HZFXCombobox->SetDrawsBackground(false);
    HZFXCombobox->SetDataSource(this);
    HZFXCombobox->SetComboDelegate(this);
    HZFXCombobox->SetStringValue(HZFXArray[0]);
    pPanel->AddSubview(HZFXCombobox.get());

    PTgddmCombobox = tk::MakeRef<CustonComboBox>(tk::CRect(kFieldX, RowY(h, 3), W, kRowHeight));
    PTgddmCombobox->SetEditable(false);
    PTgddmCombobox->SetDrawsBackground(false);
    PTgddmCombobox->SetDataSource(this);
    PTgddmCombobox->SetComboDelegate(this);
    PTgddmCombobox->SetTag(7);
    PTgddmCombobox->SetNumberOfVisibleItems(kVisibleItems);
    PTgddmCombobox->SetStringValue("");
    PTgddmCombobox->SetHidden(bShort);
    pPanel->AddSubview(PTgddmCombobox.get());

    const double R = bShort ? 130 : 156;
    MakePanelButton(pPanel, "下  单", tk::CRect(140, h - R - 38, kButtonWidth, kButtonHeight),
                    9989);

    // Every account logged out: nothing of the counterpart stays.
    static const std::string kQuit = qimnote::kLoginQuit;
    tk::CNotificationCenter::Default().AddObserver(this, kQuit, nullptr,
                                                   [this](const tk::CNotification& n) {
                                                       if (DBPHZLockScreen::IsQuitOfAllAccounts(n))
                                                           ForgetDbpMemory();
                                                   });
}

std::string ETradeWTView::DbpMemoryKey() const {
    return m_pclient ? m_pclient->GetCurZjzh(m_nhostype) + "_dbphz" : std::string();
}

void ETradeWTView::getDBPHZGDDMData(const platform::CValue& gddms, const std::string& ptzh,
                                    const JySecretText& ptmm) {
    if (m_pclient) {
        DbpMemory& entry = m_dbpmemory[DbpMemoryKey()];
        entry.gddms = platform::CValue::Array();
        for (size_t i = 0; i < gddms.Count(); ++i)
            entry.gddms.Append(gddms.At(i));
        entry.ptzh = ptzh;
        entry.ptmm = ptmm;
    }
    getDBPHZGDDMData2(gddms, ptzh, ptmm);
}

void ETradeWTView::getDBPHZGDDMData2(const platform::CValue& gddms, const std::string& ptzh,
                                     const JySecretText& ptmm) {
    DBPHZptgddmarr.clear();
    DBPHZGDDMArray.clear();
    if (!saveDate) saveDate = std::make_unique<DateSave>();
    saveDate->DBPHZ_dfkhh = ptzh;
    std::optional<std::string> plain = ptmm.Get();
    if (plain) {
        saveDate->setDBPHZ_dfmm(*plain);
        clibWipe(*plain);
    } else {
        saveDate->setDBPHZ_dfmm("");
    }
    for (size_t i = 0; i < gddms.Count(); ++i) {
        const platform::CValue& record = gddms.At(i);
        DBPHZptgddmarr.push_back(record);
        const int32_t nKind = static_cast<int32_t>(WtLeadingInt(record.Get("zhlb").AsText()));
        DBPHZGDDMArray.push_back(GDInfo::GetWtTypeStr2(nKind) + " " + record.Get("gddm").AsText());
    }
    if (!DBPHZptgddmarr.empty()) {
        const platform::CValue& first = DBPHZptgddmarr.front();
        saveDate->DBPHZ_ptgddm = first.Get("gddm").AsText();
        saveDate->DBPHZ_xw = first.Get("xw").AsText();
        saveDate->DBPHZ_zhlb = first.Get("zhlb").AsText();
        if (PTgddmCombobox) PTgddmCombobox->SetStringValue(DBPHZGDDMArray.front());
    } else if (PTgddmCombobox) {
        PTgddmCombobox->SetStringValue("");
    }
    HZFXChange();
    if (m_queryDelegate != nullptr)
        m_queryDelegate->SetDbp_dfkhh(saveDate->DBPHZ_dfkhh.value_or(""));
}

bool ETradeWTView::ApplyRememberedDbp() {
    const auto it = m_dbpmemory.find(DbpMemoryKey());
    if (!m_pclient || it == m_dbpmemory.end()) return false;
    // A copy: applying may reach code that changes the memory.
    const DbpMemory entry = it->second;
    getDBPHZGDDMData2(entry.gddms, entry.ptzh, entry.ptmm);
    return true;
}

void ETradeWTView::ForgetDbpMemory() {
    m_dbpmemory.clear();  // the holders wipe their sealed bytes
    m_dbpcachedict = platform::CValue::Dictionary();
    if (saveDate) saveDate->setDBPHZ_dfmm(std::nullopt);
}

void ETradeWTView::HZFXChange() {
    platform::CValue info = platform::CValue::Dictionary();
    info.AppendEntry("HZFX", platform::CValue::Integer(m_nHZFX));
    const auto text = [this](std::optional<std::string> DateSave::*pField) {
        return saveDate ? ((*saveDate).*pField).value_or("") : std::string();
    };
    info.AppendTextEntry("PTGDDM", text(&DateSave::DBPHZ_ptgddm));
    info.AppendTextEntry("PTZHLB", text(&DateSave::DBPHZ_zhlb));
    info.AppendTextEntry("PTZJZH", text(&DateSave::DBPHZ_dfkhh));
    tk::CNotificationCenter::Default().Post(kHzfxChange, this, std::move(info));
}
