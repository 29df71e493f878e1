/*
 * Builds a grid of stock pages and fills it from the user's own-stock groups. LoadView settles the
 * grid's shape, ViewDidLoad then makes one page per cell, and CGridView has LayOutGrid place them
 * again when its size changes. ViewDidAppear posts the title and runs loadZXGGroups, which asks
 * the bridge for one group's list after another and lets AddEntries gather securities in zxgarr
 * until there is one for each page. The gathered entries then go to the pages in order, so
 * m_zsfxtarr must be filled before the first appearance.
 */
#include "ui/stock/QimDgtlController.h"

#include <string>

#include "platform/ui/NotificationCenter.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/IZxgBridge.h"
#include "ui/config/ZQNameCache.h"
#include "ui/lists/QimListKeys.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/stock/QimFxZstViewController.h"
#include "ui/util/skin/QimColorSet.h"

using platform::CValue;
using qimlist::keys::TextOf;

namespace {

constexpr const char* kDefaultGroup = "zxg";

tk::CColor BackColor() {
    return QimColorSet::sharedInstance().GetColor("GGKLandscapeMode", "BackColor");
}

// The page's view: the grid placed again at every change of its size. It
// names its page weakly (the page holds the view).
class CGridView : public tk::CView {
public:
    explicit CGridView(QimDgtlController* pPage) : m_page(pPage) { SetFlipped(true); }

    // The old size has to be compared before the base call, which replaces the frame. A plain move
    // leaves the grid alone, since the cells are placed relative to this view. A resize before
    // ViewDidLoad finds no pages and places nothing.
    void SetFrame(const tk::CRect& frame) override {
        const bool bResized = !(frame.size == Frame().size);
        tk::CView::SetFrame(frame);
        if (!bResized) return;
        if (tk::TRef<QimDgtlController> p = m_page.Get()) p->LayOutGrid(frame.size);
    }

private:
    tk::TWeakRef<QimDgtlController> m_page;
};

CValue Request(const char* pszType, const std::string& group) {
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text(pszType));
    if (!group.empty()) req.Set("GroupName", CValue::Text(group));
    return req;
}

}  // namespace

QimDgtlController::QimDgtlController(const QimPageInit& init)
    : QimMacBaseViewController(init.sdk, init.item, init.param) {}

void QimDgtlController::LoadView() {
    tk::TRef<CGridView> pView = tk::MakeRef<CGridView>(this);
    pView->SetBackgroundColor(BackColor());
    m_appDelegate = m_sdkdelegate;
    if (QimCore* pCore = QimCore::sharedInstanceios(m_sdkdelegate))
        m_custom = pCore->GetCustomSetting();
    m_zsfxtarr.reserve(12);
    zxgarr = CValue::Array();
    // The shape is fixed here, before ViewDidLoad makes the pages, and the count must stay columns
    // times rows. A main view 540 high gives 180, below 200, so 3 columns by 2 rows with 6 pages;
    // at 600 the third is 200 and the 4 by 3 grid of 12 stays. Without a service object the large
    // grid stays too.
    if (m_appDelegate != nullptr && m_appDelegate->GetMainViewHeight() / 3 < kSmallGridRowHeight) {
        m_nheightdiv = 2;
        m_nwidthdiv = 3;
        m_nfxzstNum = 6;
    }
    SetView(pView);
}

void QimDgtlController::ViewDidLoad() {
    for (int32_t i = 0; i < m_nfxzstNum; ++i) {
        tk::TRef<QimFxZstViewController> pPage = tk::MakeRef<QimFxZstViewController>(
            QimPageInit{m_sdkdelegate, m_item, CValue(), std::nullopt});
        View()->AddSubview(pPage->View());
        pPage->setM_btitleflag(true);
        pPage->UpdateDgtlflag(true);
        pPage->HideFtflag(true);
        m_zsfxtarr.push_back(pPage);
    }
    // Needed although resizes lay out the grid by themselves: a frame set before the pages existed
    // had nothing to place.
    LayOutGrid(View()->Frame().size);
}

// Cells are filled row by row. With 3 columns and 2 rows in 900 by 600, each cell is 300 by 300,
// and page 4 lands in column 4 % 3 = 1, row 4 / 3 = 1, at (300, 300).
void QimDgtlController::LayOutGrid(const tk::CSize& size) {
    const double w = size.width / m_nwidthdiv, h = size.height / m_nheightdiv;
    for (size_t i = 0; i < m_zsfxtarr.size(); ++i) {
        const auto nColumn = static_cast<double>(static_cast<int32_t>(i) % m_nwidthdiv);
        const auto nRow = static_cast<double>(static_cast<int32_t>(i) / m_nwidthdiv);
        m_zsfxtarr[i]->View()->SetFrame(tk::CRect(nColumn * w, nRow * h, w, h));
    }
}

void QimDgtlController::ViewDidAppear() {
    QimMacBaseViewController::ViewDidAppear();
    // Holds a reference to the page until the end of the call, so it outlives whatever the
    // observers of the notification do.
    tk::TRef<QimDgtlController> keep(this);
    UpdateGgTitlex();
    tk::CUserInfo info;
    info["ZQNAME"] = std::string("多股同列");
    info["ZQVIEWFLAG"] = std::string("0");
    info["DGTLFLAG"] = std::string("1");
    tk::CNotificationCenter::Default().Post("MSG_GGHQ_TITLE", nullptr, std::move(info));
    // The grid pages appear and disappear with their views, which are
    // this page's subviews.
    loadZXGGroups();
}

bool QimDgtlController::AddEntries(const CValue& entries) {
    const auto nPages = static_cast<size_t>(m_nfxzstNum);
    // A failed or malformed answer adds nothing and only reports whether room is left, so the
    // caller goes on to the next group.
    if (!entries.IsArray()) return zxgarr.Count() < nPages;
    for (size_t i = 0; i < entries.Count() && zxgarr.Count() < nPages; ++i) {
        const CValue& e = entries.At(i);
        if (!e.IsArray() || e.Count() < 2) continue;
        const int64_t nSetcode = qimcfg::EntryInteger(e.At(0));
        const std::string code = TextOf(e.At(1));
        bool bChosen = false;
        // Code and market must both match for a duplicate; the same code under two set codes
        // counts as two securities.
        for (size_t k = 0; k < zxgarr.Count() && !bChosen; ++k)
            bChosen = TextOf(zxgarr.At(k).Get("ZQCODE")) == code &&
                      qimcfg::EntryInteger(zxgarr.At(k).Get("ZQSETCODE")) == nSetcode;
        if (bChosen) continue;
        // Set code -1 counts as main without asking the service object. When that object is null,
        // every other set code gets TARGET 1.
        const bool bMain =
            nSetcode == -1 ||
            (m_appDelegate != nullptr && m_appDelegate->IsHsjSc(static_cast<int32_t>(nSetcode)));
        CValue security = CValue::Dictionary();
        security.Set("TARGET", CValue::Integer(bMain ? 0 : 1));
        security.Set("ZQCODE", CValue::Text(code));
        security.Set("ZQSETCODE", CValue::Integer(nSetcode));
        const std::optional<std::string> name =
            ZQNameCache::sharedInstance().GetZQName(code, static_cast<uint64_t>(nSetcode));
        if (name && !name->empty()) security.Set("ZQNAME", CValue::Text(*name));
        zxgarr.Append(std::move(security));
    }
    return zxgarr.Count() < nPages;
}

void QimDgtlController::loadZXGGroups() {
    zxgarr = CValue::Array();
    IZxgBridge* pBridge = IZxgBridge::Of(m_sdkdelegate);
    if (pBridge == nullptr) pBridge = IZxgBridge::Of(IConfigServices::Hub());
    if (pBridge != nullptr) {
        // The default group is listed even if the bridge reports no groups. If the answer names it
        // as well, its second pass adds nothing, because AddEntries skips securities already
        // chosen.
        std::vector<std::string> groups = {kDefaultGroup};
        const CValue answer = pBridge->OperateZXG(Request("GetAllGroup", ""));
        for (size_t i = 0; answer.IsArray() && i < answer.Count(); ++i) {
            const std::string name = TextOf(answer.At(i).Get("GroupName"));
            if (!name.empty()) groups.push_back(name);
        }
        const std::string current = m_custom ? m_custom->m_zxgGroupName() : kDefaultGroup;
        bool bRoom = AddEntries(pBridge->OperateZXG(Request("GetAllZXG", current)));
        for (size_t i = 0; bRoom && i < groups.size(); ++i) {
            // The current group was asked for first, so its securities take the front places;
            // asking again would gain nothing.
            if (groups[i] == current) continue;
            bRoom = AddEntries(pBridge->OperateZXG(Request("GetAllZXG", groups[i])));
        }
    }
    // Pages with a security of the user's own keep it and their place.
    size_t k = 0;
    const size_t n = zxgarr.Count();
    // Looping over a copy keeps the iteration valid, and each page alive, should a call below
    // change m_zsfxtarr.
    const std::vector<tk::TRef<QimFxZstViewController>> pages = m_zsfxtarr;
    for (const tk::TRef<QimFxZstViewController>& pPage : pages) {
        if (k < n) {
            // k moves on only when a security is handed out, so skipping a page loses none. With
            // securities A and B and page 1 keeping its own, page 0 gets A, page 2 gets B, and the
            // later pages are cleared unless they hold their own.
            if (pPage->m_bselfzqdmflag) continue;
            pPage->setM_btitleflag(true);
            CValue one = CValue::Array();
            // The page gets a copy of its entry, so changes to it don't reach zxgarr.
            one.Append(zxgarr.At(k).DeepCopy());
            pPage->InitWithGGInfos(one);
            ++k;
        } else {
            pPage->setM_btitleflag(true);
            if (!pPage->m_bselfzqdmflag) pPage->cleanscreen();
        }
    }
}

void QimDgtlController::PaintBackground() {
    if (IsViewLoaded()) View()->SetBackgroundColor(BackColor());
}

void QimDgtlController::changeScheme() {
    PaintBackground();
    const std::vector<tk::TRef<QimFxZstViewController>> pages = m_zsfxtarr;
    for (const tk::TRef<QimFxZstViewController>& pPage : pages)
        pPage->changeScheme();
}

void QimDgtlController::UpdateGgTitlex() {
    if (m_appDelegate != nullptr) m_appDelegate->setM_fGgtitlex(0);
}

void QimDgtlController::OnPushVC(const CValue&) {}
