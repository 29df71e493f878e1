// The account records: the market texts of every holder-account kind and
// independent copies.
#include <gtest/gtest.h>

#include <cstring>

#include "trade/core/ZHInfo.h"
#include "trade/core/ZjgfInfoClass.h"

namespace {

TEST(GDInfo, MarketTextsOfEveryKind) {
    struct Case {
        int32_t nKind;
        const char* pszWt;
        const char* pszWt3;
        const char* pszWt4Yes;
        const char* pszWt4No;
        const char* pszGdlb;
        const char* pszWt2;
    } cases[] = {
        {0, "深A", "深A", "深A", "深A", "深Ａ股东", "深A"},  // full-width Ａ
        {1, "沪A", "沪A", "沪A", "沪A", "沪A股东", "沪A"},
        {2, "深B", "深B", "深B", "深B", "深B股东", "深B"},
        {3, "沪B", "沪B", "沪B", "沪B", "沪B股东", "沪B"},
        {12, "股转A", "股转A", "京A", "股转A", "股转人民币", "股转人民币"},
        {13, "股转B", "股转B", "股转B", "股转B", "股转美元", "股转港币"},  // swapped
        {14, "股转港", "股转港", "股转港", "股转港", "股转港币", "股转美元"},
        {15, "", "", "", "", "开放式基金", ""},
        {16, "", "", "", "", "深圳回购账号", ""},
        {17, "", "", "", "", "上海回购账号", ""},
        {21, "郑交所", "郑交所", "郑交所", "郑交所", "", "郑交所"},
        {22, "上交所", "上交所", "上交所", "上交所", "", "上交所"},
        {23, "大交所", "大交所", "大交所", "大交所", "", "大交所"},
        {26, "中金所", "中金所", "中金所", "中金所", "", "中金所"},
        {38, "股转A", "股转A股", "京A", "股转A", "", "股转A"},
        {39, "股转B", "股转B股", "股转B股", "股转B股", "", "股转B"},
        {40, "沪HK", "沪HK", "沪HK", "沪HK", "沪HK", "沪HK"},
        {41, "深HK", "深HK", "深HK", "深HK", "深HK", "深HK"},
        {60, "京A", "京A", "京A", "京A", "京A", "京A"},
        {5, "", "", "", "", "", ""},
        {-1, "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nKind);
        GDInfo gd;
        gd.zhlb = c.nKind;
        gd.gddm = "A123";
        EXPECT_EQ(gd.GetWtTypeStr(), c.pszWt);
        EXPECT_EQ(gd.GetWtTypeStr3(true), c.pszWt3);
        EXPECT_EQ(gd.GetWtTypeStr4(true), c.pszWt4Yes);
        EXPECT_EQ(gd.GetWtTypeStr4(false), c.pszWt4No);
        EXPECT_EQ(gd.GetWtTypeStrGDLB(), c.pszGdlb);
        EXPECT_EQ(GDInfo::GetWtTypeStr2(c.nKind), c.pszWt2);
        EXPECT_EQ(gd.GetGdDescribe(), std::string(c.pszWt) + " A123");
        EXPECT_EQ(gd.GetGdDescribe2(true), std::string(c.pszWt3) + " A123");
        EXPECT_EQ(gd.GetGdDescribe2(false), std::string(c.pszWt) + " A123");
        EXPECT_EQ(gd.GetGdDescribe3(true), std::string(c.pszWt4Yes) + " A123");
        EXPECT_EQ(gd.GetGdDescribe3(false), std::string(c.pszWt) + " A123");
    }
}

TEST(AccountRecords, CopiesAreIndependent) {
    ZHInfo zh;
    EXPECT_EQ(zh.account, std::nullopt);
    EXPECT_EQ(zh.bjwtfs, 0);
    zh.account = "A1";
    zh.reserved = "r";
    zh.nojyflag = 3;
    ZHInfoPtr copy = zh.Copy();
    copy->account = "B2";
    EXPECT_EQ(zh.account, "A1");
    EXPECT_EQ(copy->reserved, "r");
    EXPECT_EQ(copy->nojyflag, 3);

    GDInfo gd;
    gd.gddm = "0001";
    gd.yxgflag = 2;
    GDInfoPtr a = gd.Copy();
    GDInfo b = gd;
    EXPECT_EQ(a->gddm, b.gddm);
    EXPECT_EQ(a->yxgflag, b.yxgflag);
    a->gddm = "x";
    EXPECT_EQ(gd.gddm, "0001");
}

TEST(ZjgfInfoClass, SummaryIsOnePlainRecord) {
    ZjgfInfoClass summary;
    const st_zjgfinfo zero = summary.stzjgf();
    EXPECT_EQ(zero.ye[0], 0);
    EXPECT_EQ(zero.bzflag[2], 0);
    st_zjgfinfo s{};
    for (int i = 0; i < 3; ++i) {
        s.ye[i] = 1.5 + i;
        s.xy_rqmcsyzj[i] = -i;
        s.bzflag[i] = i;
    }
    summary.setStzjgf(s);
    const st_zjgfinfo back = summary.stzjgf();
    EXPECT_EQ(std::memcmp(&back, &s, 444), 0);
}

}  // namespace
