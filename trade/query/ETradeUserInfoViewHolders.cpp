// The holder-account page (query indexes 2 and 148): the list built from
// the client's stored holder accounts, and a holder-account answer read
// into the client's lists (the reader shared with the login).
#include "platform/MainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "trade/core/GdInfoAnswer.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/util/IXCommon.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr double kTitleFontSize = 20;
constexpr int32_t kTitleAlign = 2;
constexpr int32_t kHolderGrid = 2;
constexpr const char* kTitles[] = {"股东代码", "股东姓名", "市场类别", "资金帐号"};

// Cell texts and titles are measured with this one style, so their widths can be compared
// directly. The fraction is cut off: 63.8 becomes 63.
int32_t TitleWidth(const std::string& text) {
    const tk::CTextStyle style =
        ETradeUserInfoView::getAttributes("", kTitleFontSize, tk::CColor::White(1), kTitleAlign);
    return static_cast<int32_t>(tk::TextMeasurer().MeasureLine(text, style.font).width);
}

}  // namespace

// Scans the table for the kind. A kind that isn't listed gives an empty string, so the row still
// appears with a blank market cell: 40 gives "沪港通", 4 gives "".
std::string ETradeUserInfoView::GetWtTypeStrGDLB(int32_t nZhlb) {
    struct Name {
        int32_t nKind;
        const char* pszName;
    };
    // Kind 0 with a full-width "Ａ".
    static constexpr Name kNames[] = {
        {0, "深Ａ股东"},      {1, "沪A股东"},       {2, "深B股东"},   {3, "沪B股东"},
        {12, "股转人民币"},   {13, "股转美元"},     {14, "股转港币"}, {15, "开放式基金"},
        {16, "深圳回购帐号"}, {17, "上海回购帐号"}, {40, "沪港通"},   {41, "深港通"},
    };
    for (const Name& n : kNames)
        if (n.nKind == nZhlb) return n.pszName;
    return {};
}

void ETradeUserInfoView::QueryGddm() {
    showGddm();
}

// Fills the page from stored accounts without sending a request. The columns are built first
// because GetGdInfo widens them through the parser while it builds the rows.
void ETradeUserInfoView::showGddm() {
    TK_CHECK_MAIN_THREAD();
    cleardsdata();
    auto parser = std::make_shared<ParseRecv>();
    parser->sFieldColstr = std::make_shared<std::vector<std::shared_ptr<RecvField>>>();
    int32_t nPos = 0;
    for (const char* pszTitle : kTitles) {
        auto f = std::make_shared<RecvField>();
        f->m_sFieldName = pszTitle;
        f->m_bvisible = true;
        // The title's width is the column's minimum. GetGdInfo can raise it but not lower it.
        f->maxwidth = std::max(0, TitleWidth(pszTitle));
        f->m_cFieldType = 0;
        f->m_dwFieldId = 0;
        f->nvisibleindex = nPos;
        f->index = nPos;
        parser->sFieldColstr->push_back(std::move(f));
        ++nPos;
    }
    parser->ncolnum = static_cast<int16_t>(nPos);
    // Has to run before initGridFrame, so that the parser handed over there already carries the
    // widths of the longest cell texts.
    ntotalline = GetGdInfo(rawDataArray, parser.get());
    SortDataArray();
    nmaxpage = 1;
    initGridFrame(parser, kHolderGrid);
    ReloadTable();
    if (barView) barView->UpdateQueryInfo(false);
    resetToolbar();
    stopanimate();
}

// Returns the number of rows built. The rows are cleared before the checks, so an early return
// leaves an empty list and not the accounts of an earlier call.
int32_t ETradeUserInfoView::GetGdInfo(std::vector<QueryRow>& rows, ParseRecv* parser) {
    rows.clear();
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    // The view's client must still be the active one for its host type. A view holding a client
    // that has since been replaced lists nothing.
    if (!m_pclient || pCore == nullptr ||
        pCore->GetActiveClient(static_cast<uint64_t>(m_nhostype)) != m_pclient) {
        return 0;
    }
    const bool bBrka = Qsjc() == "BRKA";
    const std::string curZjzh = m_pclient->GetCurZjzh(m_nhostype);
    const tk::CColor color = QimColorSet::sharedInstance().GetColor("SCGrid", "NameColor");
    int32_t nCount = 0;
    auto add = [&](const GDInfoList& list, bool bFirstGroup) {
        if (!list) return;
        for (const GDInfoPtr& g : *list) {
            // For BRKA, accounts whose yxgflag is 0 are left out of both the rows and the count.
            // Elsewhere the flag only decides the "(主)" suffix.
            if (!g || (bBrka && g->yxgflag == 0)) continue;
            const std::string suffix = g->yxgflag != 0 ? "(主)" : "";
            const std::string code = g->gddm.value_or("");
            QueryRow row;
            // The credit mark is limited to the first list. Code A1 with both flags set reads
            // "A1(信用)(主)" there and "A1(主)" when it comes from othergdinfo.
            row.emplace_back(bFirstGroup && g->xyjyflag != 0 ? code + "(信用)" + suffix
                                                             : code + suffix);
            row.emplace_back(g->gdmc.value_or(""));
            row.emplace_back(GetWtTypeStrGDLB(g->zhlb));
            const std::string zjzh = g->zjzh.value_or("");
            // An account without its own fund account shows the client's current one.
            row.emplace_back(zjzh.empty() ? curZjzh : zjzh);
            // Runs before the colour is appended, while the row holds just its four text cells,
            // one for each title. A null parser skips the measuring but still yields the rows.
            if (parser != nullptr && parser->sFieldColstr) {
                auto& cols = *parser->sFieldColstr;
                const size_t n = std::min(cols.size(), row.size());
                for (size_t i = 0; i < n; ++i) {
                    const auto* pText = std::get_if<std::string>(&row[i]);
                    if (pText == nullptr || !cols[i]) continue;
                    cols[i]->maxwidth = std::max(cols[i]->maxwidth, TitleWidth(*pText));
                }
            }
            // A fifth cell with no column of its own: it carries the row's text colour behind the
            // four visible ones.
            row.emplace_back(color);
            rows.push_back(std::move(row));
            ++nCount;
        }
    };
    add(m_pclient->GetGdInfos(m_nhostype), true);
    add(m_pclient->othergdinfo, false);
    return nCount;
}

// Takes an answer only when its session belongs to this view's client and both the outer error
// code and the inner return number are 0. Otherwise the client's lists stay as they are.
void ETradeUserInfoView::OnGDDM(const platform::CValue& answer, int64_t nSession) {
    TK_CHECK_MAIN_THREAD();
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    // The negative test comes before the cast to unsigned below, which would turn -1 into a huge
    // session number.
    if (pCore == nullptr || !m_pclient || nSession < 0) return;
    if (pCore->GetClientInfo(static_cast<uint64_t>(nSession)) != m_pclient) return;
    if (answer.Get("ERR_CODE").AsInteger() != 0) return;
    IXCommon ix;
    ix.ReadInitHttp5XStr("0", answer.Get("KEY_DATA").AsText());
    if (ix.GetReturnNo() != 0) return;
    GdInfoAnswer rows = ReadGdInfoAnswer(ix);
    // The lists are shared with the client's other users: replaced in place.
    auto replace = [](GDInfoList& list, std::vector<GDInfoPtr>&& read) {
        // A group without rows keeps its earlier list, so an answer with ordinary accounts alone
        // does not wipe the credit ones.
        if (read.empty()) return;
        if (!list) list = std::make_shared<std::vector<GDInfoPtr>>();
        *list = std::move(read);
    };
    replace(m_pclient->gdinfo, std::move(rows.ordinary));
    replace(m_pclient->xygdinfo, std::move(rows.credit));
}
