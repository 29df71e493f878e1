/*
 * Formula texts go in and the Chinese wording that comes back is compared as a whole string or,
 * for very long input, by its telling parts. Most cases run through ExplainFormula of the engine
 * held by the fixture, while the word classes and the name count are read from a CExpLain made in
 * the test. The explainer works in GBK bytes, so results pass through Readable before they meet
 * the literals here, or a literal passes through Gbk before it is searched for in a raw result.
 */
#include "formula/ExpLain.h"

#include <gtest/gtest.h>

#include <string>

#include "FormulaFixture.h"
#include "formula/FuncTable.h"
#include "formula/KeywordTables.h"
#include "formula/MainCalcInterface.h"

namespace {

// Googletest builds a new fixture object for each test, so names and other state in m_engine do
// not pass from one test to the next.
class Explain : public ::testing::Test {
protected:
    // The explanation of one statement, without its line end.
    std::string One(const std::string& text) {
        // The text is copied into a std::string at once, and the pointer is not freed here. A null
        // result becomes "<null>", since building a std::string from null is undefined.
        const char* psz = m_engine.ExplainFormula(text.c_str());
        if (psz == nullptr) return "<null>";
        std::string s = psz;
        // One CR LF is cut from the end; with several statements the inner line ends would stay in
        // the result.
        if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
        return s;
    }
    // EXPECT_EQ lets the rest of a table run after a mismatch, and the streamed source text tells
    // which entry it was.
    void Check(const std::vector<std::pair<std::string, std::string>>& cases) {
        for (const auto& [text, expected] : cases)
            EXPECT_EQ(Readable(One(text)), expected) << text;
    }

    // It needs no set-up call: the built-in formulas of group 0, such as KDJ and MACD, can be
    // found right after construction.
    CMainCalcInterface m_engine;
};

// One call per template that some function uses; "?" stands for a missing
// argument.
TEST_F(Explain, TemplatesWordTheCalls) {
    // Some wordings depend on an argument's value, not just its place. A period of 0 reads as the
    // whole history, as in MA(CLOSE,0). The first argument of ZIG, PEAK and ZIGA may be a price
    // number: 0 open, 1 high, 2 low, 3 close. A template may also reorder its arguments:
    // SAR(10,2,20) names the step 2, then the limit 20, then the 10 days.
    Check({
        {"ABS(CLOSE)", "收盘价的绝对值"},
        {"MAX(OPEN,CLOSE)", "开盘价和收盘价的最大值"},
        {"POW(CLOSE,2)", "收盘价的2乘幂"},
        {"MA(CLOSE,5)", "收盘价的5日简单移动平均"},
        {"MA(CLOSE,0)", "收盘价的历史简单移动平均"},
        {"MA(CLOSE)", "收盘价的?日简单移动平均"},
        {"CROSS(CLOSE,OPEN)", "收盘价上穿开盘价"},
        {"EXIST(CLOSE>OPEN,5)", "最近5日存在收阳线"},
        {"REF(CLOSE,1)", "1日前的收盘价"},
        {"ISBUYORDER()", "是否主动性买单"},
        {"COUNT(CLOSE>OPEN,10)", "统计10日中满足收阳线的天数"},
        {"BACKSET(CLOSE>OPEN,2)", "若收阳线则将最近2周期置为1"},
        {"DMA(CLOSE,VOL)", "以成交量为权重收盘价的动态移动平均"},
        {"HHV(HIGH,20)", "20日内最高价的最高值"},
        {"HHVBARS(HIGH,0)", "历史最高价距今天数"},
        {"HHVBARS(HIGH,10)", "10日内最高价距今天数"},
        {"COST(10)", "获利盘为10%的成本分布"},
        {"ZIG(3,10)", "收盘价10%的之字转向"},
        {"ZIG(0,5)", "开盘价5%的之字转向"},
        {"ZIG(HIGH,5)", "最高价5%的之字转向"},
        {"PEAK(1,5,2)", "最高价5%之字转向的前2个波峰值"},
        {"WINNER(CLOSE)", "以收盘价计算的获利盘比例"},
        {"WINNER(10.5)", "以10.5元价格计算的获利盘比例"},
        {"SAR(10,2,20)", "步长为2极限值为20的10日抛物转向"},
        {"IF(CLOSE>OPEN,1,0)", "如果收阳线,返回1,否则返回0"},
        {"IFN(CLOSE>OPEN,1,0)", "如果收阳线,返回0,否则返回1"},
        {"NDAY(CLOSE,OPEN,3)", "最近3日收盘价一直大于开盘价"},
        {"UPNDAY(CLOSE,3)", "最近3日收盘价连涨"},
        {"BARSLAST(CLOSE>OPEN)", "上次收阳线距今天数"},
        {"BARSSINCE(CLOSE>OPEN)", "首次收阳线距今天数"},
        {"SUMBARS(VOL,1000)", "成交量累加至1000的天数"},
        {"LAST(CLOSE>OPEN,10,5)", "从前10日到前5日持续收阳线"},
        {"SMA(CLOSE,9,1)", "收盘价的9日[1日权重]移动平均"},
        {"COSTEX(CLOSE,OPEN)", "位于价格收盘价和开盘价间的成本"},
        {"LONGCROSS(CLOSE,OPEN,3)", "收盘价小于开盘价保持3个交易日后交叉上穿"},
        {"PLOYLINE(CLOSE>OPEN,HIGH)", "当满足条件收阳线时以最高价位置为顶点画折线连接"},
        {"DRAWLINE(CLOSE>OPEN,HIGH,OPEN>CLOSE,LOW,1)",
         "当满足条件收阳线时,在最高价位置画直线起点，当满足条件收阴线时,在最低价位置画直线终点,"
         "1表示是否延长."},
        {"STICKLINE(CLOSE>OPEN,OPEN,CLOSE,2,0)",
         "当满足条件收阳线时,在开盘价和收盘价位置之间画柱状线,宽度为2,0不为0则画空心柱."},
        {"DRAWICON(CLOSE>OPEN,LOW,1)", "当满足条件收阳线时,在最低价位置画1号图标"},
        {"DRAWTEXT(CLOSE>OPEN,LOW,'B')", "当满足条件收阳线时,在最低价位置书写文字"},
        {"LWINNER(5,CLOSE)", "最近5日那部分成本以收盘价价格卖出的获利盘比例"},
        {"PWINNER(5,CLOSE)", "5日前那部分成本以收盘价价格卖出的获利盘比例"},
        {"PPART(10)", "10日前那部分成本占总成本的比例"},
        {"RANGE(CLOSE,LOW,HIGH)", "收盘价位于最低价和最高价之间"},
        {"REVERSE(CLOSE)", "收盘价的相反数"},
        {"TESTSKIP(CLOSE>OPEN)", "如果不满足条件收阳线,公式返回"},
        {"TOPRANGE(HIGH)", "当前值是近最高价周期的最大值"},
        {"LOWRANGE(LOW)", "当前值是近最低价周期的最小值"},
        {"DATETODAY(DATE)", "日期对应的日期转天数"},
        {"ROUND(CLOSE)", "对收盘价(进行)四舍五入"},
        {"MOD(10,3)", "10关于3的求模"},
        {"COVAR(CLOSE,OPEN,10)", "收盘价和开盘价10周期的协方差"},
        {"BETAEX(CLOSE,OPEN,10)", "收盘价相对于开盘价10周期的相关放大系数"},
        {"FINDHIGH(HIGH,0,10,1)", "最高价在0日前的10天内第1个最高价"},
        {"FINDLOW(LOW,0,10,1)", "最低价在0日前的10天内第1个最低价"},
        {"DRAWNUMBER(CLOSE>OPEN,HIGH,CLOSE)", "当满足条件收阳线时,在最高价位置书写数字"},
        {"BARSSINCEN(CLOSE>OPEN,10)", "在10周期内首次收阳线距今天数"},
        {"FINDHIGHBARS(HIGH,0,10,1)", "最高价在0日前的10天内第1个最高价到当前周期的周期数"},
        {"FINDLOWBARS(LOW,0,10,1)", "最低价在0日前的10天内第1个最低价到当前周期的周期数"},
        {"BARSNEXT(CLOSE>OPEN)", "下次收阳线距今天数"},
        {"FINVALUE(7)", "引用7号ID的序列数据"},
        {"DRAWTEXT_FIX(CLOSE>OPEN,0.5,0.5,0,'X')",
         "当满足条件收阳线时,在横轴0.5纵轴0.5位置书写文字"},
        {"DRAWNUMBER_FIX(CLOSE>OPEN,0.5,0.5,0,CLOSE)",
         "当满足条件收阳线时,在横轴0.5纵轴0.5位置书写数字"},
        {"CONST(CLOSE)", "收盘价的最后一日取值设为常数"},
        {"VALUEWHEN(CLOSE>OPEN,CLOSE)", "如果收阳线,返回收盘价,否则返回上个输出值"},
        {"ZIGA(3,0.5)", "收盘价变化0.5元的绝对值之字转向"},
        {"ZIGA(2,1)", "最低价变化1元的绝对值之字转向"},
        {"DRAWSL(CLOSE>OPEN,HIGH,1,3,0)", "画斜线"},
    });
}

// The short phrases apply when bare close and open prices are compared by >, < or equality, in
// either order and with or without spaces. OPEN*1.01 on the right, the >= operator or another
// price falls back to wording each side and keeping the operator.
TEST_F(Explain, ComparisonsOfPricesReadAsPhrases) {
    Check({
        {"CLOSE>OPEN", "收阳线"},
        {"OPEN<CLOSE", "收阳线"},
        {"OPEN>CLOSE", "收阴线"},
        {"C<O", "收阴线"},
        {"CLOSE=OPEN", "平盘"},
        {"OPEN==CLOSE", "平盘"},
        {"CLOSE > OPEN", "收阳线"},
        {"CLOSE>OPEN*1.01", "收盘价>开盘价*1.01"},
        {"CLOSE>=OPEN", "收盘价>=开盘价"},
        {"CLOSE>HIGH", "收盘价>最高价"},
    });
}

// Bad input is marked and the explanation goes on: a name made of digits gets an error note, a
// missing formula is flagged inside its dotted reference, and an unknown word is copied unchanged.
TEST_F(Explain, StatementsNamesAndOperators) {
    Check({
        {"ENTERLONG:CROSS(C,O)", "多头买入:收盘价上穿开盘价"},
        {"EXITSHORT:C", "空头买入:收盘价"},
        {"X:C,COLORRED,LINETHICK2", "输出X:收盘价,红色,线宽为2"},
        {"X:C,DRAWABOVE,NOFRAME", "输出X:收盘价,显示在位置之上,不显示边框"},
        {"123:=C", "123赋值:[变量名错误]收盘价"},
        {"123:C", "123[输出名错误]:收盘价"},
        {"C>O&&H>L||V!=0", "收阳线并且最高价>最低价或者成交量不等于0"},
        {"C<>O", "收盘价不等于开盘价"},
        {"X:C{a comment, not explained}+1", "输出X:收盘价+1"},
        {"CLOSE#WEEK", "收盘价#周线"},
        {"MACD.DIF", "平滑异同平均的DIF值"},
        {"MACD.XYZ", "平滑异同平均的XYZ"},
        {"KDJ.K", "KDJ的K值"},  // classic names keep their code name
        {"BOLL", "BOLL"},
        {"EMV", "EMV"},
        {"ADTM", "动态买卖气指标"},
        {"SYSTEM.NOSUCH.ENTERLONG", "SYSTEM.NOSUCH[!无此指标].ENTERLONG"},
        {"UNKNOWNWORD+1", "UNKNOWNWORD+1"},
    });
    // Statement by statement, with the names defined so far.
    const char* psz = m_engine.ExplainFormula("A:=CLOSE;\r\nB:A*2;\nMA(A,5);");
    // This must be an ASSERT, because the next line hands the pointer to Readable.
    ASSERT_NE(psz, nullptr);
    // The input ends its statements with ";" followed by CR LF, LF or nothing, yet each explained
    // line ends in CR LF. A stays A in the later statements because it is a defined name by then.
    EXPECT_EQ(Readable(psz), "A赋值:收盘价\r\n输出B:A*2\r\nA的5日简单移动平均\r\n");
    EXPECT_EQ(m_engine.ExplainFormula(nullptr), nullptr);
}

// The returned number carries the class as an offset: functions give their plain table index,
// formulas start at 10000, periods at 80000 and colours at 85000. 1000000 means the word has no
// index.
TEST_F(Explain, WordLookupClassifies) {
    CExpLain explain;
    // The distance from entry 0 is the table index, so the expected values follow the table if
    // functions are added or moved.
    auto index = [](const char* pszName) {
        return static_cast<int>(FmlFindFunction(pszName) - FmlGetFunction(0));
    };
    int nKdj = m_engine.FindFormula(0, "KDJ")->nIndexNo;
    struct Case {
        const char* pszWord;
        bool bPeriod;
        int nClass;
        int nValue;
        std::string strDesc;
    };
    // WEEK appears twice because only the bPeriod flag makes it a period. LINETHICK3 shows that a
    // word can return 1000000 and still receive a proper description.
    const Case cases[] = {
        {"ma", false, 1, index("MA"), "简单移动平均"},
        {"KDJ", false, 2, 10000 + nKdj, "KDJ"},
        {"WEEK", true, 8, 80000 + FmlFindPeriodName("WEEK"), "周线"},
        {"WEEK", false, 12, 1000000, "WEEK"},
        {"COLORRED", false, 9, 85000 + FmlFindColorName("COLORRED"), "红色"},
        {"LINETHICK3", false, 12, 1000000, "线宽为3"},
        {"EXPLORER", false, 3, 20000, "EXPLORER"},
        {"SYSTEM", false, 4, 30000, "SYSTEM"},
        {"NOSUCH", false, 12, 1000000, "NOSUCH"},
    };
    for (const Case& c : cases) {
        char acDesc[64];
        // This call also sets the class that GetLastKind reports and fills acDesc, so it has to
        // come before the two checks below.
        EXPECT_EQ(explain.LookupWord(c.pszWord, acDesc, sizeof(acDesc), c.bPeriod), c.nValue)
            << c.pszWord;
        EXPECT_EQ(explain.GetLastKind(), c.nClass) << c.pszWord;
        EXPECT_EQ(Readable(acDesc), c.strDesc) << c.pszWord;
    }
    EXPECT_EQ(explain.LookupFormula(0, "macd"), 10000 + m_engine.FindFormula(0, "MACD")->nIndexNo);
    EXPECT_EQ(explain.GetLastKind(), 2);
    // MACD exists in group 0 but not in group 2, so the group number takes part in the search.
    EXPECT_EQ(explain.LookupFormula(2, "MACD"), 1000000);
    EXPECT_EQ(explain.GetLastKind(), 12);
}

TEST_F(Explain, EveryBufferIsBounded) {
    // The working size: 16000 characters or more are refused.
    std::string longest = "X:C;" + std::string(15995, ' ');
    // 4 + 15995 = 15999 characters, the longest text accepted; the added space below makes 16000.
    EXPECT_NE(m_engine.ExplainFormula(longest.c_str()), nullptr);
    EXPECT_EQ(m_engine.ExplainFormula((longest + " ").c_str()), nullptr);

    // 400 names: the list stops at 300.
    std::string names;
    for (int i = 0; i < 400; ++i)
        names += "V" + std::to_string(i) + ":=C;";
    // Explained on its own object so that GetNameCount can be read afterwards. The result must not
    // be null: a full name list does not stop the explanation.
    CExpLain explain;
    ASSERT_NE(explain.Explain(names.c_str()), nullptr);
    EXPECT_EQ(explain.GetNameCount(), kFmlExplainNames);

    // Twelve arguments: those after the ninth are not worded.
    EXPECT_EQ(Readable(One("MAX(1,2,3,4,5,6,7,8,9,10,11,12)+1")), "1和2的最大值+1");

    // An argument of 300 characters is cut at 159.
    std::string arg = "C";
    // The length grows from 1 in steps of 2, so the loop ends at 301 characters.
    while (arg.size() < 300)
        arg += "+C";
    std::string cut = One("ABS(" + arg + ")");
    size_t nCloses = 0;
    for (size_t at = cut.find(Gbk("收盘价")); at != std::string::npos;
         at = cut.find(Gbk("收盘价"), at + 1))
        ++nCloses;
    // 159 characters hold 80 times C and 79 plus signs, and each C is worded as the close price.
    EXPECT_EQ(nCloses, 80u);  // the first 159 characters: C+C+...+C
    // The ending is four Chinese characters of two GBK bytes each, hence 8. It shows that the
    // outer call is still worded in full around the cut argument.
    EXPECT_EQ(cut.compare(cut.size() - 8, 8, Gbk("的绝对值")), 0) << Readable(cut);

    // 200 levels of nesting: the deep ones are copied as they stand.
    std::string nested = "C";
    // Each level adds 5 characters, giving 1 + 200 * 5 = 1001, far below the 16000 limit, so it is
    // the depth that is tested here.
    for (int i = 0; i < 200; ++i)
        nested = "ABS(" + nested + ")";
    std::string deep = One(nested);
    EXPECT_NE(deep, "<null>");
    // Unworded ABS calls in the result show where wording stopped, while the ending checked next
    // comes from the outermost call.
    EXPECT_NE(deep.find("ABS(ABS("), std::string::npos);
    EXPECT_EQ(deep.compare(deep.size() - 8, 8, Gbk("的绝对值")), 0);
}

}  // namespace
