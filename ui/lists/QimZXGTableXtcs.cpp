// The own-stock table's speed-test mode: the hosts of one kind with their
// delays from a QimXtcsDataSource, a test on every appearance, and the
// choice of a host.
#include "ui/lists/QimZXGTableViewController.h"

#include "platform/ui/NotificationCenter.h"
#include "ui/config/PositionInfo.h"
#include "ui/lists/QimListHeader.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/QimWindowController.h"

using qimlist::Colour;

namespace {

// Goes after the column id to form the reuse identifier, so column 3 gives "3_xtcs" and a recycled
// label returns to the column it was made for.
constexpr const char* kCellSuffix = "_xtcs";

}  // namespace

// Makes the source on first use and sets this controller as its delegate before handing it out.
// groupName is read just that once, so changing it later does not reach a source already made.
QimXtcsDataSource* QimZXGTableViewController::xtcsItems() {
    if (!m_pXtcs) {
        m_pXtcs = tk::MakeRef<QimXtcsDataSource>(m_sdkdelegate, groupName);
        m_pXtcs->setDelegate(this);
    }
    return m_pXtcs.get();
}

// Asks only the active mode's source, so counting rows in one mode does not make the source of the
// other.
size_t QimZXGTableViewController::RowCount() {
    return m_bxtcsflag ? xtcsItems()->array().size() : zxgItems()->array().size();
}

// The reload happens on the first appearance only, while the test starts on each one.
void QimZXGTableViewController::XtcsAppear() {
    BuildScrollView();
    m_bappearflag = true;
    if (m_bfirstflag) {
        m_bfirstflag = false;
        tableView()->ReloadData();
    }
    OnKscs();
}

tk::TRef<tk::CView> QimZXGTableViewController::XtcsCell(tk::CTableView* pTable,
                                                        const ZXGColumn& column, int nRow) {
    QimXtcsDataSource* pSource = xtcsItems();
    // A negative row turns into a huge size_t here, so this one comparison refuses rows on both
    // sides of the range.
    if (static_cast<size_t>(nRow) >= pSource->array().size()) return nullptr;
    const std::string id = std::to_string(column.colid) + kCellSuffix;
    tk::TRef<tk::CView> pReused = pTable->MakeViewWithIdentifier(id);
    tk::TRef<NSLabelEx> pLabel(dynamic_cast<NSLabelEx*>(pReused.get()));
    // The cast gives null both when nothing was recycled and when the view is of another type;
    // either way a new label is made. Everything below is set on each call, because a recycled
    // label still carries its former row's values.
    if (!pLabel) {
        pLabel = tk::MakeRef<NSLabelEx>();
        pLabel->SetIdentifier(id);
    }
    pLabel->setText(pSource->CellText(static_cast<size_t>(nRow), column.colid));
    pLabel->setTextColor(Colour("ZXGrid", QimXtcsDataSource::CellColorAttr(column.colid)));
    pLabel->setFont(m_posInfo
                        ? PositionFont(m_posInfo->ZXGrid_Font() + 1, m_posInfo->ZXGrid_FontBold())
                        : tk::SystemFont(QimNSString::kDefaultFontSize));
    pLabel->setBackgroundColor(tk::CColor::Clear());
    pLabel->setAlignment(column.colid == QimXtcsDataSource::kColName ? tk::kAlignLeft
                                                                     : tk::kAlignRight);
    return pLabel;
}

void QimZXGTableViewController::OnKscs() {
    if (!m_bxtcsflag) return;
    // Observers run inside Post and may drop the page; this reference keeps it alive until the
    // source has been called.
    tk::TRef<QimZXGTableViewController> keep(this);
    // The bar compares the object with its pages.
    tk::CNotificationCenter::Default().Post("MSG_HQ_XTCSStart",
                                            static_cast<QimMacBaseViewController*>(this));
    xtcsItems()->OnKscs();
}

void QimZXGTableViewController::OnXtcsResult() {
    if (!m_bxtcsflag) return;
    tk::TRef<QimZXGTableViewController> keep(this);
    // Reloaded before the post, so that observers find the new results already in the table.
    if (m_pTable) m_pTable->ReloadData();
    tk::CNotificationCenter::Default().Post("MSG_HQ_XTCSRESULT",
                                            static_cast<QimMacBaseViewController*>(this));
}

void QimZXGTableViewController::OnUseSelZz() {
    if (!m_bxtcsflag || !m_pTable) return;
    QimXtcsDataSource* pSource = xtcsItems();
    // A choice is ignored while a test is running, and the window stays open.
    if (pSource->IsTestingFlag()) return;
    const int nRow = m_pTable->SelectedRow();
    if (nRow < 0 || static_cast<size_t>(nRow) >= pSource->array().size()) return;
    pSource->OnSelZz(nRow);
    if (QimWindowController* pWindow = QimWindowController::sharedInstance())
        pWindow->CloseWindow();
}
