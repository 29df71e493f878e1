// The four margin panels on their own: every outlet built, the fonts, the
// field-to-label tables of each show method, a missing field emptying its
// label, and the scheme's colour on every label without touching a text.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/trade/core/AnswerWriter.h"
#include "trade/query/CKcXyZhxxCxView.h"
#include "trade/query/CKfFzglView.h"
#include "trade/query/CKfRqfzView.h"
#include "trade/query/CKfRzfzView.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

using tradecore_test::Answer;
using tradecore_test::Column;

class MarginPanelsTest : public ::testing::Test {
protected:
    // An answer of one row holding each field with the text "<field>".
    static std::unique_ptr<ParseRecv> Row(const std::vector<WORD>& fields) {
        std::vector<Column> columns;
        std::vector<std::string> row;
        for (WORD w : fields) {
            columns.push_back({w, "F" + std::to_string(w)});
            row.push_back(std::to_string(w));
        }
        auto p = std::make_unique<ParseRecv>();
        EXPECT_EQ(p->parseit(Answer(columns, {row})), 0);
        return p;
    }
    static std::unique_ptr<ParseRecv> NoRows(const std::vector<WORD>& fields) {
        std::vector<Column> columns;
        for (WORD w : fields)
            columns.push_back({w, "F" + std::to_string(w)});
        auto p = std::make_unique<ParseRecv>();
        EXPECT_EQ(p->parseit(Answer(columns, {})), 0);
        return p;
    }
    static std::string Text(const CMarginPanel::Label& label) {
        return label ? label->StringValue() : "<no outlet>";
    }

    FakeMainLoop m_loop;
    FakeMeasurerScope m_measurer;
};

// Every outlet exists inside the panel's view, a caption and a value each;
// the view is named by its layout.
TEST_F(MarginPanelsTest, EveryOutletIsALabelOfTheView) {
    auto a = tk::MakeRef<CKcXyZhxxCxView>();
    auto b = tk::MakeRef<CKfRzfzView>();
    auto c = tk::MakeRef<CKfRqfzView>();
    auto d = tk::MakeRef<CKfFzglView>();
    const std::vector<std::pair<CMarginPanel*, std::pair<const char*, size_t>>> cases = {
        {a.get(), {"KcXyZhxxCx", 36}},
        {b.get(), {"KfRzfzView", 10}},
        {c.get(), {"KfRqfzView", 12}},
        {d.get(), {"KfFzglView", 18}},
    };
    for (const auto& [pPanel, expected] : cases) {
        SCOPED_TRACE(expected.first);
        EXPECT_EQ(pPanel->NibName(), expected.first);
        ASSERT_EQ(pPanel->Labels().size(), expected.second);
        for (tk::CTextField* p : pPanel->Labels()) {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->Superview(), pPanel->View());
            EXPECT_FALSE(p->IsEditable());
        }
        // The captions carry texts of their own; the values start empty.
        const size_t nHalf = expected.second / 2;
        for (size_t i = 0; i < nHalf; ++i) {
            EXPECT_FALSE(pPanel->Labels()[i]->StringValue().empty());
            EXPECT_TRUE(pPanel->Labels()[nHalf + i]->StringValue().empty());
        }
    }
    EXPECT_EQ(Text(a->m_zzclabel_label), "总资产");
    EXPECT_EQ(Text(a->m_dqsyedlabel_label), "当前剩余额度");
}

// 15 points everywhere but the summary's captions (the layout's own size)
// and the debt overview's three large values (20).
TEST_F(MarginPanelsTest, Fonts) {
    auto a = tk::MakeRef<CKcXyZhxxCxView>();
    auto b = tk::MakeRef<CKfRzfzView>();
    auto c = tk::MakeRef<CKfRqfzView>();
    auto d = tk::MakeRef<CKfFzglView>();
    const double fPlain = tk::MakeRef<tk::CTextField>()->Font().size;
    struct Case {
        tk::CTextField* pLabel;
        double fSize;
    };
    const std::vector<Case> cases = {
        {a->m_zzclabel.get(), 15},           {a->m_dqsyedlabel.get(), 15},
        {a->m_zzclabel_label.get(), fPlain}, {b->m_rzbjlabel.get(), 15},
        {b->m_rzxysxValue.get(), 15},        {c->m_zqjzfylabel.get(), 15},
        {c->m_syrqedValue.get(), 15},        {d->m_wcdbblValue.get(), 20},
        {d->m_zfzValue.get(), 20},           {d->m_bzjkyyeValue.get(), 20},
        {d->m_fxztValue.get(), 15},          {d->m_khzjValue.get(), 15},
        {d->m_wcdbbllabel.get(), 15},        {d->m_khzjlabel.get(), 15},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(cases[i].pLabel->Font().size, cases[i].fSize);
    }
    // No other label of the overview is large.
    int nLarge = 0;
    for (tk::CTextField* p : d->Labels())
        nLarge += p->Font().size == 20;
    EXPECT_EQ(nLarge, 3);
}

// Each show method fills exactly its labels from its answer; the lending
// debt panel shows field 1197 from both of its answers.
TEST_F(MarginPanelsTest, ShowMethodsFillTheirLabels) {
    auto a = tk::MakeRef<CKcXyZhxxCxView>();
    a->ShowInfo(*Row({310, 296, 205, 301, 1160, 1213, 628, 1193, 1163, 1150, 1164, 1170, 225, 318,
                      1172, 1173, 1153, 1196}));
    const std::vector<std::pair<const CMarginPanel::Label*, std::string>> summary = {
        {&a->m_zzclabel, "310"},      {&a->m_jzclabel, "296"},     {&a->m_zqszlabel, "205"},
        {&a->m_zjkylabel, "301"},     {&a->m_rqmczjlabel, "1160"}, {&a->m_rqmckyzjlabel, "1213"},
        {&a->m_rqmczyzjlabel, "628"}, {&a->m_zfzlabel, "1193"},    {&a->m_zrzfzlabel, "1163"},
        {&a->m_rzyjlxlabel, "1150"},  {&a->m_rqfzlabel, "1164"},   {&a->m_rqyjlxlabel, "1170"},
        {&a->m_qtfylabel, "225"},     {&a->m_yqlxlabel, "318"},    {&a->m_wcdbbllabel, "1172"},
        {&a->m_bzjkylabel, "1173"},   {&a->m_sxzedlabel, "1153"},  {&a->m_dqsyedlabel, "1196"},
    };
    for (const auto& [pLabel, text] : summary)
        EXPECT_EQ(Text(*pLabel), text);

    // Two answers that carry every field of the others: each method takes
    // only its own.
    const std::vector<WORD> all = {5513, 1196, 1310, 1154, 1155, 1197, 1311, 1173, 1164,
                                   1170, 1150, 1172, 1193, 1189, 1163, 1153, 1066, 301};
    auto b = tk::MakeRef<CKfRzfzView>();
    b->ShowInfo(*Row(all));
    EXPECT_EQ(Text(b->m_rzbjValue), "5513");
    EXPECT_EQ(Text(b->m_syrzedValue), "1196");
    EXPECT_EQ(Text(b->m_zqjzlxValue), "1310");
    EXPECT_EQ(Text(b->m_rzxysxValue), "1154");
    EXPECT_EQ(Text(b->m_rzwfxfValue), "");
    b->ShowInfo2(*Row({1150}));
    EXPECT_EQ(Text(b->m_rzwfxfValue), "1150");

    auto c = tk::MakeRef<CKfRqfzView>();
    c->ShowInfo(*Row({1164, 1197, 1170}));
    EXPECT_EQ(Text(c->m_ckrqszValue), "1164");
    EXPECT_EQ(Text(c->m_rqmcsyzjValue), "1197");
    EXPECT_EQ(Text(c->m_rqwfxfValue), "1170");
    EXPECT_EQ(Text(c->m_syrqedValue), "");
    c->ShowInfo2(*Row({1155, 1197, 1311}));
    EXPECT_EQ(Text(c->m_rqxysxValue), "1155");
    EXPECT_EQ(Text(c->m_syrqedValue), "1197");
    EXPECT_EQ(Text(c->m_zqjzfyValue), "1311");

    auto d = tk::MakeRef<CKfFzglView>();
    d->ShowInfo(*Row(all));
    EXPECT_EQ(Text(d->m_bzjkyyeValue), "1173");
    EXPECT_EQ(Text(d->m_khzjValue), "5513");
    EXPECT_EQ(Text(d->m_wcdbblValue), "");
    d->ShowInfo2(*Row(all));
    EXPECT_EQ(Text(d->m_wcdbblValue), "1172");
    EXPECT_EQ(Text(d->m_zfzValue), "1193");
    EXPECT_EQ(Text(d->m_fxztValue), "1189");
    EXPECT_EQ(Text(d->m_rzfzValue), "1163");
    EXPECT_EQ(Text(d->m_xysxValue), "1153");
    EXPECT_EQ(Text(d->m_rqfzValue), "1066");
    EXPECT_EQ(Text(d->m_kyzjValue), "");
    d->ShowInfo3(*Row({301}));
    EXPECT_EQ(Text(d->m_kyzjValue), "301");
}

// A field the answer lacks, or an answer without rows, empties the label.
TEST_F(MarginPanelsTest, MissingFieldOrRowEmptiesTheLabel) {
    auto d = tk::MakeRef<CKfFzglView>();
    d->ShowInfo(*Row({1173, 5513}));
    EXPECT_EQ(Text(d->m_khzjValue), "5513");
    d->ShowInfo(*Row({1173}));
    EXPECT_EQ(Text(d->m_khzjValue), "");
    EXPECT_EQ(Text(d->m_bzjkyyeValue), "1173");
    d->ShowInfo(*NoRows({1173, 5513}));
    EXPECT_EQ(Text(d->m_bzjkyyeValue), "");
}

// changescheme gives every caption and value the scheme's note colour and
// leaves the texts as they were.
TEST_F(MarginPanelsTest, SchemeRecoloursWithoutChangingTexts) {
    auto a = tk::MakeRef<CKcXyZhxxCxView>();
    a->ShowInfo(*Row({310, 1196}));
    const tk::CColor red = tk::CColor::Rgb(1, 0, 0);
    std::vector<std::string> before;
    for (tk::CTextField* p : a->Labels()) {
        p->SetTextColor(red);
        before.push_back(p->StringValue());
    }
    a->changescheme();
    const tk::CColor note = QimColorSet::sharedInstance().GetColor("TradeList", "NoteTxtColor");
    std::vector<std::string> after;
    for (tk::CTextField* p : a->Labels()) {
        EXPECT_EQ(p->TextColor(), note);
        after.push_back(p->StringValue());
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(Text(a->m_zzclabel), "310");
}

}  // namespace
