/*
 * Turns formula source text into a readable Chinese description, one output line per statement.
 * Explain strips the comments, splits the text at ";" and passes each statement to
 * ExplainStatement, which copies delimiters and sends words to HandleWord. Calls are rendered from
 * kTemplates, and their arguments go back through ExplainStatement one depth lower, so nested
 * calls are explained from the inside out. The lookups report through m_nLastKind as well as their
 * return value, so it must be read before the next lookup. Names defined in the text are collected
 * along the way, so a definition affects just the words after it.
 */
#include "formula/ExpLain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formula/FormulaGroups.h"
#include "formula/FormulaText.h"
#include "formula/FuncTable.h"
#include "formula/KeywordTables.h"

namespace {

constexpr int kDescBytes = 256;
// Longest word in bytes; word buffers add one more for the terminator.
constexpr int kWordBytes = 15;
constexpr int kOutputPrefixLimit = 159;  // "输出" goes before at most this much
// Number of the last template; entry 0 stands for no template. Adding an entry without raising
// this does not compile, while raising it without adding one leaves a null pointer at the end that
// HandleCall would read.
constexpr int kTemplateCount = 66;

// LookupWord and LookupFormula return a base plus a table index: index 12 in group 1 gives 20012,
// and HandleWord subtracts 20000 to get 12 back. Functions have no base, so their value is the
// table index itself.
constexpr int kBaseFormula[kFmlGroupCount] = {10000, 20000, 30000, 40000, 50000};
constexpr int kBasePeriod = 80000;
constexpr int kBaseColor = 85000;
constexpr int kBaseFinance = 90000;
constexpr int kBaseDynaInfo = 100000;
// Value for a word with no table entry behind it, such as a number, a name defined in the text or
// a drawing word like NOFRAME.
constexpr int kBaseOther = 1000000;

// The wording of each explanation template: %1 to %9 the explained
// arguments ("?" when missing), %S the function's short text, %P and %Q the
// price reading of the first argument, %H and %I the period reading of the
// second, %Y the first argument with its currency word, %% a "%".
// clang-format off
const char* const kTemplates[kTemplateCount + 1] = {
    "",
    "%1" "\xb5\xc4" "%S",  // 1 %1的%S
    "\xb5\xda" "%1" "\xb8\xf6" "%S",  // 2 第%1个%S
    "\xb5\xda" "%1" "\xd7\xe9" "%S",  // 3 第%1组%S
    "%1" "\xba\xcd" "%2" "\xb5\xc4" "%S",  // 4 %1和%2的%S
    "%1" "\xb5\xc4" "%2%S",  // 5 %1的%2%S
    "%1" "\xb5\xc4" "%H%S",  // 6 %1的%H%S
    "%1%S%2",  // 7 %1%S%2
    "%1%S%2" "\xb8\xf6\xd6\xdc\xc6\xda",  // 8 %1%S%2个周期
    "\xd7\xee\xbd\xfc" "%2" "\xc8\xd5" "%S%1",  // 9 最近%2日%S%1
    "%2%S%1",  // 10 %2%S%1
    "\xca\xc7\xb7\xf1" "%S",  // 11 是否%S
    "%S%2" "\xc8\xd5\xd6\xd0\xc2\xfa\xd7\xe3" "%1" "\xb5\xc4\xcc\xec\xca\xfd",  // 12 %S%2日中满足%1的天数
    "\xc8\xf4" "%1" "\xd4\xf2\xbd\xab\xd7\xee\xbd\xfc" "%2" "\xd6\xdc\xc6\xda\xd6\xc3\xce\xaa" "1",  // 13 若%1则将最近%2周期置为1
    "\xd2\xd4" "%2" "\xce\xaa\xc8\xa8\xd6\xd8" "%1" "\xb5\xc4" "%S",  // 14 以%2为权重%1的%S
    "%2" "\xc8\xd5\xc4\xda" "%1" "\xb5\xc4" "%S",  // 15 %2日内%1的%S
    "%I%1" "\xbe\xe0\xbd\xf1\xcc\xec\xca\xfd",  // 16 %I%1距今天数
    "\xbb\xf1\xc0\xfb\xc5\xcc\xce\xaa" "%1%%" "\xb5\xc4" "%S",  // 17 获利盘为%1%%的%S
    "%P%2%%" "\xb5\xc4" "%S",  // 18 %P%2%%的%S
    "%P%2%%" "\xd6\xae\xd7\xd6\xd7\xaa\xcf\xf2\xb5\xc4\xc7\xb0" "%3" "\xb8\xf6" "%S",  // 19 %P%2%%之字转向的前%3个%S
    "\xd2\xd4" "%Y" "\xbc\xc6\xcb\xe3\xb5\xc4" "%S",  // 20 以%Y计算的%S
    "\xb2\xbd\xb3\xa4\xce\xaa" "%2" "\xbc\xab\xcf\xde\xd6\xb5\xce\xaa" "%3" "\xb5\xc4" "%1" "\xc8\xd5" "%S",  // 21 步长为%2极限值为%3的%1日%S
    "\xc8\xe7\xb9\xfb" "%1," "\xb7\xb5\xbb\xd8" "%2," "\xb7\xf1\xd4\xf2\xb7\xb5\xbb\xd8" "%3",  // 22 如果%1,返回%2,否则返回%3
    "\xc8\xe7\xb9\xfb" "%1," "\xb7\xb5\xbb\xd8" "%3," "\xb7\xf1\xd4\xf2\xb7\xb5\xbb\xd8" "%2",  // 23 如果%1,返回%3,否则返回%2
    "\xd7\xee\xbd\xfc" "%3" "\xc8\xd5" "%1" "\xd2\xbb\xd6\xb1\xb4\xf3\xd3\xda" "%2",  // 24 最近%3日%1一直大于%2
    "\xd7\xee\xbd\xfc" "%2" "\xc8\xd5" "%1%S",  // 25 最近%2日%1%S
    "\xc9\xcf\xb4\xce" "%1" "\xbe\xe0\xbd\xf1\xcc\xec\xca\xfd",  // 26 上次%1距今天数
    "\xca\xd7\xb4\xce" "%1" "\xbe\xe0\xbd\xf1\xcc\xec\xca\xfd",  // 27 首次%1距今天数
    "%1" "\xc0\xdb\xbc\xd3\xd6\xc1" "%2" "\xb5\xc4\xcc\xec\xca\xfd",  // 28 %1累加至%2的天数
    "\xb4\xd3\xc7\xb0" "%2" "\xc8\xd5\xb5\xbd\xc7\xb0" "%3" "\xc8\xd5\xb3\xd6\xd0\xf8" "%1",  // 29 从前%2日到前%3日持续%1
    "%1" "\xb5\xc4" "%2" "\xc8\xd5" "[%3" "\xc8\xd5\xc8\xa8\xd6\xd8" "]%S",  // 30 %1的%2日[%3日权重]%S
    "\xce\xbb\xd3\xda\xbc\xdb\xb8\xf1" "%1" "\xba\xcd" "%2" "\xbc\xe4\xb5\xc4\xb3\xc9\xb1\xbe",  // 31 位于价格%1和%2间的成本
    "%1" "\xd0\xa1\xd3\xda" "%2" "\xb1\xa3\xb3\xd6" "%3" "\xb8\xf6\xbd\xbb\xd2\xd7\xc8\xd5\xba\xf3\xbd\xbb\xb2\xe6\xc9\xcf\xb4\xa9",  // 32 %1小于%2保持%3个交易日后交叉上穿
    "\xb5\xb1\xc2\xfa\xd7\xe3\xcc\xf5\xbc\xfe" "%1" "\xca\xb1\xd2\xd4" "%2" "\xce\xbb\xd6\xc3\xce\xaa\xb6\xa5\xb5\xe3\xbb\xad\xd5\xdb\xcf\xdf\xc1\xac\xbd\xd3",  // 33 当满足条件%1时以%2位置为顶点画折线连接
    "\xb5\xb1\xc2\xfa\xd7\xe3\xcc\xf5\xbc\xfe" "%1" "\xca\xb1" "," "\xd4\xda" "%2" "\xce\xbb\xd6\xc3\xbb\xad\xd6\xb1\xcf\xdf\xc6\xf0\xb5\xe3\xa3\xac\xb5\xb1\xc2\xfa\xd7\xe3\xcc\xf5\xbc\xfe" "%3" "\xca\xb1" "," "\xd4\xda" "%4" "\xce\xbb\xd6\xc3\xbb\xad\xd6\xb1\xcf\xdf\xd6\xd5\xb5\xe3" ",%5" "\xb1\xed\xca\xbe\xca\xc7\xb7\xf1\xd1\xd3\xb3\xa4" ".",  // 34 当满足条件%1时,在%2位置画直线起点，当满足条件%3时,在%4位置画直线终点,%5表示是否延长.
    "\xb5\xb1\xc2\xfa\xd7\xe3\xcc\xf5\xbc\xfe" "%1" "\xca\xb1" "," "\xd4\xda" "%2" "\xba\xcd" "%3" "\xce\xbb\xd6\xc3\xd6\xae\xbc\xe4\xbb\xad\xd6\xf9\xd7\xb4\xcf\xdf" "," "\xbf\xed\xb6\xc8\xce\xaa" "%4,%5" "\xb2\xbb\xce\xaa" "0" "\xd4\xf2\xbb\xad\xbf\xd5\xd0\xc4\xd6\xf9" ".",  // 35 当满足条件%1时,在%2和%3位置之间画柱状线,宽度为%4,%5不为0则画空心柱.
    "\xb5\xb1\xc2\xfa\xd7\xe3\xcc\xf5\xbc\xfe" "%1" "\xca\xb1" "," "\xd4\xda" "%2" "\xce\xbb\xd6\xc3\xbb\xad" "%3" "\xba\xc5\xcd\xbc\xb1\xea",  // 36 当满足条件%1时,在%2位置画%3号图标
    "\xb5\xb1\xc2\xfa\xd7\xe3\xcc\xf5\xbc\xfe" "%1" "\xca\xb1" "," "\xd4\xda" "%2" "\xce\xbb\xd6\xc3\xca\xe9\xd0\xb4\xce\xc4\xd7\xd6",  // 37 当满足条件%1时,在%2位置书写文字
    "\xd7\xee\xbd\xfc" "%1" "\xc8\xd5\xc4\xc7\xb2\xbf\xb7\xd6\xb3\xc9\xb1\xbe\xd2\xd4" "%2" "\xbc\xdb\xb8\xf1\xc2\xf4\xb3\xf6\xb5\xc4\xbb\xf1\xc0\xfb\xc5\xcc\xb1\xc8\xc0\xfd",  // 38 最近%1日那部分成本以%2价格卖出的获利盘比例
    "%1" "\xc8\xd5\xc7\xb0\xc4\xc7\xb2\xbf\xb7\xd6\xb3\xc9\xb1\xbe\xd2\xd4" "%2" "\xbc\xdb\xb8\xf1\xc2\xf4\xb3\xf6\xb5\xc4\xbb\xf1\xc0\xfb\xc5\xcc\xb1\xc8\xc0\xfd",  // 39 %1日前那部分成本以%2价格卖出的获利盘比例
    "%1" "\xc8\xd5\xc7\xb0\xc4\xc7\xb2\xbf\xb7\xd6\xb3\xc9\xb1\xbe\xd5\xbc\xd7\xdc\xb3\xc9\xb1\xbe\xb5\xc4\xb1\xc8\xc0\xfd",  // 40 %1日前那部分成本占总成本的比例
    "%1" "\xce\xbb\xd3\xda" "%2" "\xba\xcd" "%3" "\xd6\xae\xbc\xe4",  // 41 %1位于%2和%3之间
    "%1" "\xb5\xc4\xcf\xe0\xb7\xb4\xca\xfd",  // 42 %1的相反数
    "\xc8\xe7\xb9\xfb\xb2\xbb\xc2\xfa\xd7\xe3\xcc\xf5\xbc\xfe" "%1," "\xb9\xab\xca\xbd\xb7\xb5\xbb\xd8",  // 43 如果不满足条件%1,公式返回
    "\xb5\xb1\xc7\xb0\xd6\xb5\xca\xc7\xbd\xfc" "%1" "\xd6\xdc\xc6\xda\xb5\xc4\xd7\xee\xb4\xf3\xd6\xb5",  // 44 当前值是近%1周期的最大值
    "\xb5\xb1\xc7\xb0\xd6\xb5\xca\xc7\xbd\xfc" "%1" "\xd6\xdc\xc6\xda\xb5\xc4\xd7\xee\xd0\xa1\xd6\xb5",  // 45 当前值是近%1周期的最小值
    "%1" "\xb6\xd4\xd3\xa6\xb5\xc4" "%S",  // 46 %1对应的%S
    "\xb6\xd4" "%1(" "\xbd\xf8\xd0\xd0" ")%S",  // 47 对%1(进行)%S
    "%1" "\xb9\xd8\xd3\xda" "%2" "\xb5\xc4" "%S",  // 48 %1关于%2的%S
    "%1" "\xba\xcd" "%2%3" "\xd6\xdc\xc6\xda\xb5\xc4" "%S",  // 49 %1和%2%3周期的%S
    "%1" "\xcf\xe0\xb6\xd4\xd3\xda" "%2%3" "\xd6\xdc\xc6\xda\xb5\xc4" "%S",  // 50 %1相对于%2%3周期的%S
    "%1" "\xd4\xda" "%2" "\xc8\xd5\xc7\xb0\xb5\xc4" "%3" "\xcc\xec\xc4\xda\xb5\xda" "%4" "\xb8\xf6\xd7\xee\xb8\xdf\xbc\xdb",  // 51 %1在%2日前的%3天内第%4个最高价
    "%1" "\xd4\xda" "%2" "\xc8\xd5\xc7\xb0\xb5\xc4" "%3" "\xcc\xec\xc4\xda\xb5\xda" "%4" "\xb8\xf6\xd7\xee\xb5\xcd\xbc\xdb",  // 52 %1在%2日前的%3天内第%4个最低价
    "\xb5\xb1\xc2\xfa\xd7\xe3\xcc\xf5\xbc\xfe" "%1" "\xca\xb1" "," "\xd4\xda" "%2" "\xce\xbb\xd6\xc3\xca\xe9\xd0\xb4\xca\xfd\xd7\xd6",  // 53 当满足条件%1时,在%2位置书写数字
    "\xd4\xda" "%2" "\xd6\xdc\xc6\xda\xc4\xda\xca\xd7\xb4\xce" "%1" "\xbe\xe0\xbd\xf1\xcc\xec\xca\xfd",  // 54 在%2周期内首次%1距今天数
    "%1" "\xd4\xda" "%2" "\xc8\xd5\xc7\xb0\xb5\xc4" "%3" "\xcc\xec\xc4\xda\xb5\xda" "%4" "\xb8\xf6\xd7\xee\xb8\xdf\xbc\xdb\xb5\xbd\xb5\xb1\xc7\xb0\xd6\xdc\xc6\xda\xb5\xc4\xd6\xdc\xc6\xda\xca\xfd",  // 55 %1在%2日前的%3天内第%4个最高价到当前周期的周期数
    "%1" "\xd4\xda" "%2" "\xc8\xd5\xc7\xb0\xb5\xc4" "%3" "\xcc\xec\xc4\xda\xb5\xda" "%4" "\xb8\xf6\xd7\xee\xb5\xcd\xbc\xdb\xb5\xbd\xb5\xb1\xc7\xb0\xd6\xdc\xc6\xda\xb5\xc4\xd6\xdc\xc6\xda\xca\xfd",  // 56 %1在%2日前的%3天内第%4个最低价到当前周期的周期数
    "\xcf\xc2\xb4\xce" "%1" "\xbe\xe0\xbd\xf1\xcc\xec\xca\xfd",  // 57 下次%1距今天数
    "\xd2\xfd\xd3\xc3" "%2" "\xba\xc5\xbc\xc7\xc2\xbc\xb5\xc4\xd7\xd6\xb7\xfb\xb4\xae",  // 58 引用%2号记录的字符串
    "\xd2\xfd\xd3\xc3" "%2" "\xba\xc5\xbc\xc7\xc2\xbc\xb5\xc4\xca\xfd\xd6\xb5",  // 59 引用%2号记录的数值
    "\xd2\xfd\xd3\xc3" "%1" "\xba\xc5" "ID" "\xb5\xc4\xd0\xf2\xc1\xd0\xca\xfd\xbe\xdd",  // 60 引用%1号ID的序列数据
    "\xb5\xb1\xc2\xfa\xd7\xe3\xcc\xf5\xbc\xfe" "%1" "\xca\xb1" "," "\xd4\xda\xba\xe1\xd6\xe1" "%2" "\xd7\xdd\xd6\xe1" "%3" "\xce\xbb\xd6\xc3\xca\xe9\xd0\xb4\xce\xc4\xd7\xd6",  // 61 当满足条件%1时,在横轴%2纵轴%3位置书写文字
    "\xb5\xb1\xc2\xfa\xd7\xe3\xcc\xf5\xbc\xfe" "%1" "\xca\xb1" "," "\xd4\xda\xba\xe1\xd6\xe1" "%2" "\xd7\xdd\xd6\xe1" "%3" "\xce\xbb\xd6\xc3\xca\xe9\xd0\xb4\xca\xfd\xd7\xd6",  // 62 当满足条件%1时,在横轴%2纵轴%3位置书写数字
    "%1" "\xb5\xc4\xd7\xee\xba\xf3\xd2\xbb\xc8\xd5" "%S",  // 63 %1的最后一日%S
    "\xc8\xe7\xb9\xfb" "%1," "\xb7\xb5\xbb\xd8" "%2," "\xb7\xf1\xd4\xf2\xb7\xb5\xbb\xd8\xc9\xcf\xb8\xf6\xca\xe4\xb3\xf6\xd6\xb5",  // 64 如果%1,返回%2,否则返回上个输出值
    "%Q%2" "\xd4\xaa\xb5\xc4" "%S",  // 65 %Q%2元的%S
    "%S",  // 66 %S
};
// clang-format on

const char* const kPriceNames[4] = {
    "\xbf\xaa\xc5\xcc\xbc\xdb",  // 开盘价
    "\xd7\xee\xb8\xdf\xbc\xdb",  // 最高价
    "\xd7\xee\xb5\xcd\xbc\xdb",  // 最低价
    "\xca\xd5\xc5\xcc\xbc\xdb",  // 收盘价
};
// Same order as kPriceNames, because one index from 0 to 3 (open, high, low, close) picks from
// either table: %P reads the names and %Q reads the changes.
const char* const kPriceChanges[4] = {
    "\xbf\xaa\xc5\xcc\xbc\xdb\xb1\xe4\xbb\xaf",  // 开盘价变化
    "\xd7\xee\xb8\xdf\xbc\xdb\xb1\xe4\xbb\xaf",  // 最高价变化
    "\xd7\xee\xb5\xcd\xbc\xdb\xb1\xe4\xbb\xaf",  // 最低价变化
    "\xca\xd5\xc5\xcc\xbc\xdb\xb1\xe4\xbb\xaf",  // 收盘价变化
};
// Replaces the whole period when the second argument is exactly "0"; any other period is followed
// by kDay for %H or kWithinDays for %I.
const char kHistory[] = "\xc0\xfa\xca\xb7";            // 历史
const char kDay[] = "\xc8\xd5";                        // 日
const char kWithinDays[] = "\xc8\xd5\xc4\xda";         // 日内
const char kYuanPrice[] = "\xd4\xaa\xbc\xdb\xb8\xf1";  // 元价格
const char kAssign[] = "\xb8\xb3\xd6\xb5";             // 赋值
const char kOutput[] = "\xca\xe4\xb3\xf6";             // 输出
const char kBadVariable[] =
    "["
    "\xb1\xe4\xc1\xbf\xc3\xfb\xb4\xed\xce\xf3"
    "]";  // [变量名错误]
const char kBadOutput[] =
    "["
    "\xca\xe4\xb3\xf6\xc3\xfb\xb4\xed\xce\xf3"
    "]";                                              // [输出名错误]
const char kAnd[] = "\xb2\xa2\xc7\xd2";               // 并且
const char kOr[] = "\xbb\xf2\xd5\xdf";                // 或者
const char kNotEqual[] = "\xb2\xbb\xb5\xc8\xd3\xda";  // 不等于
const char kOf[] = "\xb5\xc4";                        // 的
const char kValue[] = "\xd6\xb5";                     // 值
// Follows a formula name that was not found in the group given by SYSTEM or EXPLORER; the name
// itself is still printed before it.
const char kNoSuchFormula[] =
    "[!"
    "\xce\xde\xb4\xcb\xd6\xb8\xb1\xea"
    "]";  // [!无此指标]
// A format for snprintf, filled with the number that follows LINETHICK.
const char kLineThick[] =
    "\xcf\xdf\xbf\xed\xce\xaa"
    "%d";  // 线宽为%d
const char kDrawAbove[] =
    "\xcf\xd4\xca\xbe\xd4\xda\xce\xbb\xd6\xc3\xd6\xae\xc9\xcf";      // 显示在位置之上
const char kNoFrame[] = "\xb2\xbb\xcf\xd4\xca\xbe\xb1\xdf\xbf\xf2";  // 不显示边框

// Comparisons of two price words that read as one phrase.
struct Phrase {
    // Function ids (nId) of the operands, not indexes into the function table.
    int32_t nLeft;
    int32_t nRight;
    // Up to two operator characters and the terminator.
    char acOp[3];
    const char* pszPhrase;
};
const char kFallingBar[] = "\xca\xd5\xd2\xf5\xcf\xdf";  // 收阴线
const char kRisingBar[] = "\xca\xd5\xd1\xf4\xcf\xdf";   // 收阳线
const char kLevelBar[] = "\xc6\xbd\xc5\xcc";            // 平盘
// Matching is literal, so each phrase is listed for both operand orders and for both "=" and "==".
// CLOSE>OPEN and OPEN<CLOSE both read as a rising bar. Operators without an entry, such as "<=",
// are written out piece by piece instead.
const Phrase kPhrases[] = {
    {kFmlFuncOpen, kFmlFuncClose, ">", kFallingBar},
    {kFmlFuncClose, kFmlFuncOpen, "<", kFallingBar},
    {kFmlFuncClose, kFmlFuncOpen, ">", kRisingBar},
    {kFmlFuncOpen, kFmlFuncClose, "<", kRisingBar},
    {kFmlFuncClose, kFmlFuncOpen, "=", kLevelBar},
    {kFmlFuncOpen, kFmlFuncClose, "=", kLevelBar},
    {kFmlFuncClose, kFmlFuncOpen, "==", kLevelBar},
    {kFmlFuncOpen, kFmlFuncClose, "==", kLevelBar},
};

bool IsHelpDelimiter(char c) {
    for (char d : g_acFmlHelpDelimiter) {
        if (d == c) return true;
    }
    return false;
}

// Skips spaces and tabs, but not line breaks. Returns nLen when nothing else is left, so callers
// must compare the result with nLen before reading there.
int SkipBlanks(const char* p, int nLen, int i) {
    while (i < nLen && (p[i] == ' ' || p[i] == '\t'))
        ++i;
    return i;
}

// The word starting at i (characters that are not delimiters, at most
// kWordBytes bytes, never splitting a double-byte character); returns its end.
int ReadWord(const char* p, int nLen, int i, char (&acWord)[kWordBytes + 1]) {
    int n = 0;
    while (i < nLen && !IsHelpDelimiter(p[i])) {
        int c = FmlCharLen(p + i, static_cast<size_t>(nLen - i));
        // A longer word ends here, and the returned position then lies inside it rather than at a
        // delimiter. If i already stands on a delimiter, acWord is empty and i comes back
        // unchanged.
        if (n + c > kWordBytes) break;
        std::memcpy(acWord + n, p + i, static_cast<size_t>(c));
        n += c;
        i += c;
    }
    acWord[n] = '\0';
    return i;
}

// Made only of digits, "-" and ".": no name at all.
bool IsNumberLike(const char* psz) {
    for (; *psz != '\0'; ++psz) {
        if (!FmlIsAsciiDigit(*psz) && *psz != '-' && *psz != '.') return false;
    }
    // An empty string also ends up here and counts as number-like. "3.14" gives true, "MA5" gives
    // false.
    return true;
}

bool StartsNoCase(const char* psz, const char* pszPrefix) {
    // The length test comes first so that a word shorter than the prefix is rejected before n
    // characters are compared.
    size_t n = std::strlen(pszPrefix);
    return std::strlen(psz) >= n && FmlNameEqual(psz, pszPrefix, n, n);
}

}  // namespace

// A bounded output: appends are cut at a character boundary once the buffer
// is full; the text is always terminated.
struct CExpLain::Sink {
    // The buffer belongs to the caller and must hold at least one byte, since the constructor
    // writes the terminator at once. That write also clears whatever an earlier use left in the
    // buffer.
    char* p;
    int nCap;
    // Bytes written so far, without the terminator; stays at or below nCap - 1.
    int nLen = 0;

    Sink(char* pBuffer, int nCapacity) : p(pBuffer), nCap(nCapacity) { p[0] = '\0'; }

    void Append(const char* s, int n) {
        // One byte is kept back for the terminator. With nCap 8 and nLen 6 there is room for 1
        // byte, so a single-byte character still fits but a double-byte one is left out whole.
        int nRoom = nCap - 1 - nLen;
        if (n <= 0 || nRoom <= 0) return;
        int nTake = 0;
        while (nTake < n) {
            int c = FmlCharLen(s + nTake, static_cast<size_t>(n - nTake));
            if (nTake + c > nRoom) break;
            nTake += c;
        }
        std::memcpy(p + nLen, s, static_cast<size_t>(nTake));
        nLen += nTake;
        p[nLen] = '\0';
    }
    void Append(const char* s) { Append(s, static_cast<int>(std::strlen(s))); }
    void Prepend(const char* s) {
        int n = static_cast<int>(std::strlen(s));
        // Unlike Append, this is all or nothing: a prefix that does not fit leaves the text
        // unchanged.
        if (nLen + n > nCap - 1) return;
        // The extra byte moves the terminator along with the text.
        std::memmove(p + n, p, static_cast<size_t>(nLen) + 1);
        std::memcpy(p, s, static_cast<size_t>(n));
        nLen += n;
    }
};

// The explained arguments of the calls at one depth.
struct CExpLain::Level {
    // Calls at the same depth share these slots one after another. In MA(CLOSE,5)+MA(CLOSE,10) the
    // second call overwrites the first call's arguments, which works because HandleCall has copied
    // them into its output before it returns.
    char aacArg[kFmlExplainMaxArgs][kFmlExplainArgBytes];
};

// Sizes below 1 are raised to 1. A failed allocation is not reported here; Explain tests the three
// buffers and returns nullptr if one is missing.
CExpLain::CExpLain(int nWorkSize) : m_nWorkSize(nWorkSize > 1 ? nWorkSize : 1) {
    // Explanations are longer than the source, so the output buffers get ten times the work size.
    // Text beyond that is cut by Sink, not treated as an error.
    size_t nResult = static_cast<size_t>(m_nWorkSize) * 10;
    m_pszResult = static_cast<char*>(std::calloc(nResult, 1));
    m_pszStmtResult = static_cast<char*>(std::calloc(nResult, 1));
    m_pszStmtWork = static_cast<char*>(std::calloc(static_cast<size_t>(m_nWorkSize) + 1, 1));
}

CExpLain::~CExpLain() {
    std::free(m_pszResult);
    std::free(m_pszStmtResult);
    std::free(m_pszStmtWork);
    for (Level* pLevel : m_apLevels)
        std::free(pLevel);
}

// Allocates a level the first time its depth is reached and keeps it until the destructor, so
// later texts reuse it. Returns nullptr for a depth out of range or when the allocation fails.
CExpLain::Level* CExpLain::GetLevel(int nDepth) {
    if (nDepth < 0 || nDepth >= kFmlExplainMaxDepth) return nullptr;
    if (m_apLevels[nDepth] == nullptr) {
        m_apLevels[nDepth] = static_cast<Level*>(std::calloc(1, sizeof(Level)));
    }
    return m_apLevels[nDepth];
}

bool CExpLain::IsName(const char* pszWord) const {
    for (int i = 0; i < m_nNames; ++i) {
        if (FmlNameEqual(m_aacNames[i], pszWord, kFmlExplainNameBytes)) return true;
    }
    return false;
}

void CExpLain::AddName(const char* pszWord) {
    // A full table drops further names without notice, and a repeated name takes no second slot.
    if (m_nNames >= kFmlExplainNames || IsName(pszWord)) return;
    FmlCopyText(m_aacNames[m_nNames++], kFmlExplainNameBytes, pszWord);
}

// Finds a formula by name within one group. Failure shows in m_nLastKind as kFmlWordClassOther,
// which is what HandleWord checks before it subtracts the group base.
int CExpLain::LookupFormula(int nGroup, const char* pszWord) {
    int n = FmlFindFormulaNoCase(nGroup, pszWord);
    if (n < 0 || nGroup < 0 || nGroup >= kFmlGroupCount) {
        m_nLastKind = kFmlWordClassOther;
        return kBaseOther;
    }
    // Relies on the formula word classes being numbered in the same order as the groups, starting
    // at kFmlWordClassFormula.
    m_nLastKind = static_cast<int16_t>(nGroup + kFmlWordClassFormula);
    return kBaseFormula[nGroup] + n;
}

// Classifies one word: the return value is base plus index, m_nLastKind holds the class and
// pszDesc receives the wording. pszDesc may be null when the wording is not needed, and a null
// pszWord is taken as an empty word.
int CExpLain::LookupWord(const char* pszWord, char* pszDesc, int nDescSize, bool bPeriod) {
    char acWord[kWordBytes + 1];
    FmlCopyText(acWord, sizeof(acWord), pszWord != nullptr ? pszWord : "");
    char acDesc[kDescBytes];
    // The word is its own description until a branch below replaces it, so numbers, unknown words
    // and names from the text pass through as written.
    FmlCopyText(acDesc, sizeof(acDesc), acWord);
    int nValue = kBaseOther;
    m_nLastKind = kFmlWordClassOther;
    int n = -1;
    const tag_FuncEntry* pFunc = nullptr;
    // The order of the tests decides between equal names. A period counts just after "#", a
    // function wins over a name defined in the text, and such a name wins over an indicator
    // formula, so a variable that shares an indicator's name is not replaced by it.
    if (bPeriod && (n = FmlFindPeriodName(acWord)) >= 0) {
        FmlCopyText(acDesc, sizeof(acDesc), g_aFmlPeriod[n].acDisplay);
        m_nLastKind = kFmlWordClassPeriod;
        nValue = kBasePeriod + n;
    } else if ((pFunc = FmlFindFunction(acWord)) != nullptr) {
        FmlCopyText(acDesc, sizeof(acDesc), pFunc->pszShort);
        m_nLastKind = kFmlWordClassFunction;
        nValue = static_cast<int>(pFunc - FmlGetFunction(0));
    } else if (IsName(acWord)) {
        // A name of the text stands for itself.
    } else if ((n = FmlFindFormulaNoCase(kFmlGroupIndicator, acWord)) >= 0) {
        const tag_INDEXINFO* pFormula = FmlGetFormula(kFmlGroupIndicator, n);
        // Classic names keep the spelling used in the text; other indicators are shown with the
        // spelling stored in the formula.
        if (FmlFindClassicName(acWord) < 0) {
            FmlCopyText(acDesc, sizeof(acDesc), pFormula->acName, sizeof(pFormula->acName));
        }
        m_nLastKind = kFmlWordClassFormula;
        nValue = kBaseFormula[kFmlGroupIndicator] + n;
    } else if (StartsNoCase(acWord, "COLOR") && (n = FmlFindColorName(acWord)) >= 0) {
        FmlCopyText(acDesc, sizeof(acDesc), g_aacFmlColorDisplay[n]);
        m_nLastKind = kFmlWordClassColor;
        nValue = kBaseColor + n;
    } else if (StartsNoCase(acWord, "LINETHICK")) {
        // "LINETHICK" has 9 letters, so the number starts at offset 9: LINETHICK3 gives 3. Without
        // digits atoi returns 0.
        std::snprintf(acDesc, sizeof(acDesc), kLineThick, std::atoi(acWord + 9));
    } else if (FmlNameEqual(acWord, "DRAWABOVE")) {
        FmlCopyText(acDesc, sizeof(acDesc), kDrawAbove);
    } else if (FmlNameEqual(acWord, "NOFRAME")) {
        FmlCopyText(acDesc, sizeof(acDesc), kNoFrame);
    } else if (FmlNameEqual(acWord, "FINANCE")) {
        // No description is set here, so the word itself is printed; the same holds for DYNAINFO,
        // SYSTEM and EXPLORER.
        m_nLastKind = kFmlWordClassFinance;
        nValue = kBaseFinance;
    } else if (FmlNameEqual(acWord, "DYNAINFO")) {
        m_nLastKind = kFmlWordClassDynaInfo;
        nValue = kBaseDynaInfo;
    } else if (FmlNameEqual(acWord, "SYSTEM")) {
        m_nLastKind = kFmlWordClassExpert;
        nValue = kBaseFormula[kFmlGroupExpert];
    } else if (FmlNameEqual(acWord, "EXPLORER")) {
        m_nLastKind = kFmlWordClassSelect;
        nValue = kBaseFormula[kFmlGroupSelect];
    }
    if (pszDesc != nullptr && nDescSize > 0) {
        FmlCopyText(pszDesc, static_cast<size_t>(nDescSize), acDesc);
    }
    return nValue;
}

// Returns a buffer owned by this object, which the next call overwrites. Returns nullptr for null
// text, missing buffers, or text that does not fit the work buffer once its comments are removed.
const char* CExpLain::Explain(const char* pszText) {
    if (pszText == nullptr || m_pszResult == nullptr || m_pszStmtResult == nullptr ||
        m_pszStmtWork == nullptr) {
        return nullptr;
    }
    // The text without its comments: "{" up to and including the next "}".
    int nLen = 0;
    bool bComment = false;
    for (const char* p = pszText; *p != '\0';) {
        // Steps by whole characters, since the second byte of a GBK character can equal "{" or
        // "}". The look at p[1] keeps the step from passing the terminator when the text ends in
        // half a character.
        int c = FmlCharLen(p, p[1] != '\0' ? 2 : 1);
        // Comments do not nest: a "{" inside one is skipped like any other character. A comment
        // that is never closed swallows the rest of the text.
        if (bComment) {
            if (*p == '}') bComment = false;
        } else if (*p == '{') {
            bComment = true;
        } else {
            // Text without comments may take at most m_nWorkSize - 1 bytes: with a size of 100, 99
            // bytes pass and the 100th returns nullptr.
            if (nLen + c >= m_nWorkSize) return nullptr;
            std::memcpy(m_pszStmtWork + nLen, p, static_cast<size_t>(c));
            nLen += c;
        }
        p += c;
    }
    m_pszStmtWork[nLen] = '\0';

    // Names belong to a single text, so those of the previous call are forgotten.
    m_nNames = 0;
    Sink result(m_pszResult, m_nWorkSize * 10);
    int nStart = 0;
    while (nStart < nLen) {
        int nEnd = nStart;
        while (nEnd < nLen && m_pszStmtWork[nEnd] != ';')
            nEnd += FmlCharLen(m_pszStmtWork + nEnd, static_cast<size_t>(nLen - nEnd));
        if (nEnd > nLen) nEnd = nLen;
        bool bLast = nEnd >= nLen;
        // Blanks after the final ";" produce no line. An empty statement between two ";" is still
        // explained and gives an empty line.
        if (bLast && SkipBlanks(m_pszStmtWork, nLen, nStart) >= nLen) break;
        // Each statement gets a fresh Sink over the same buffer, so the "输出" that HandleName
        // prepends lands at the start of its own statement and not of the whole result.
        Sink statement(m_pszStmtResult, m_nWorkSize * 10);
        ExplainStatement(m_pszStmtWork + nStart, nEnd - nStart, statement, 0);
        result.Append(statement.p, statement.nLen);
        result.Append("\r\n");
        // Steps over the ";". After the last statement this goes past nLen, which ends the loop.
        nStart = nEnd + 1;
    }
    return m_pszResult;
}

// Explains a whole statement or, from HandleCall, a single argument; nDepth is the level that
// calls found here will use for their own arguments.
void CExpLain::ExplainStatement(const char* pText, int nLen, Sink& out, int nDepth) {
    char acWord[kWordBytes + 1];
    int nWord = 0;
    bool bHash = false;
    int i = 0;
    // The second condition gives one more pass at the end of the text, so a word that runs up to
    // nLen is still handled.
    while (i < nLen || nWord > 0) {
        if (i < nLen && !IsHelpDelimiter(pText[i])) {
            int c = FmlCharLen(pText + i, static_cast<size_t>(nLen - i));
            if (nWord + c > kWordBytes) {
                // A word too long for any name is copied in pieces.
                out.Append(acWord, nWord);
                nWord = 0;
            }
            std::memcpy(acWord + nWord, pText + i, static_cast<size_t>(c));
            nWord += c;
            i += c;
            continue;
        }
        if (nWord > 0) {
            acWord[nWord] = '\0';
            nWord = 0;
            // HandleWord returns the position to go on from. An unchanged i means it used just the
            // word, so the delimiter at i is still to be copied below; otherwise reading resumes
            // at the new position.
            int nNext = HandleWord(pText, nLen, i, acWord, bHash, out, nDepth);
            bHash = false;
            if (nNext != i) {
                i = nNext;
                continue;
            }
        }
        if (i >= nLen) break;
        char c = pText[i];
        char cNext = i + 1 < nLen ? pText[i + 1] : '\0';
        // Each delimiter sets this anew, so "#" marks the next word as a period just when it
        // stands directly before it. A blank in between clears the mark.
        bHash = c == '#';
        if (c == '&' && cNext == '&') {
            out.Append(kAnd);
            i += 2;
        } else if (c == '|' && cNext == '|') {
            out.Append(kOr);
            i += 2;
        } else if ((c == '!' && cNext == '=') || (c == '<' && cNext == '>')) {
            out.Append(kNotEqual);
            i += 2;
        } else {
            out.Append(pText + i, 1);
            ++i;
        }
    }
}

// Writes the explanation of one word and whatever it pulls in after it: a colon, an argument list,
// a comparison or an output name. nPos is the position right behind the word, and returning it
// means nothing further was used.
int CExpLain::HandleWord(const char* pText, int nLen, int nPos, const char* pszWord, bool bPeriod,
                         Sink& out, int nDepth) {
    int j = SkipBlanks(pText, nLen, nPos);
    // Tested before any lookup, so a word in front of ":" or ":=" is treated as being defined even
    // if a function or formula has the same name.
    if (j < nLen && pText[j] == ':') return HandleName(pText, nLen, j, pszWord, out);
    char acDesc[kDescBytes];
    int nValue = LookupWord(pszWord, acDesc, sizeof(acDesc), bPeriod);
    switch (m_nLastKind) {
        case kFmlWordClassFunction: {
            const tag_FuncEntry* pFunc = FmlGetFunction(nValue);
            // A function without a usable template, or without "(", is not handled as a call. It
            // is tried as the left side of a comparison phrase and otherwise written as its short
            // text, with any parentheses copied as they stand.
            if (j < nLen && pText[j] == '(' && pFunc->nTemplate > 0 &&
                pFunc->nTemplate <= kTemplateCount) {
                return HandleCall(pText, nLen, j, nValue, out, nDepth);
            }
            int nNext = HandleComparison(pText, nLen, nPos, nValue, out);
            if (nNext >= 0) return nNext;
            out.Append(acDesc);
            return nPos;
        }
        case kFmlWordClassFormula:
            out.Append(acDesc);
            if (nPos < nLen && pText[nPos] == '.') {
                return HandleOutputLine(pText, nLen, nPos, kFmlGroupIndicator,
                                        nValue - kBaseFormula[kFmlGroupIndicator], out);
            }
            return nPos;
        case kFmlWordClassSelect:
        case kFmlWordClassExpert: {
            // Without a directly following "." the word is not a prefix, and its description is
            // written after the switch.
            if (nPos >= nLen || pText[nPos] != '.') break;
            // The group has to be taken from m_nLastKind here, because LookupFormula below
            // overwrites it.
            int nGroup = m_nLastKind == kFmlWordClassExpert ? kFmlGroupExpert : kFmlGroupSelect;
            char acName[kWordBytes + 1];
            int nEnd = ReadWord(pText, nLen, nPos + 1, acName);
            int nFormula = LookupFormula(nGroup, acName);
            if (m_nLastKind == kFmlWordClassOther) {
                out.Append(acDesc);
                out.Append(".");
                out.Append(acName);
                out.Append(kNoSuchFormula);
                return nEnd;
            }
            const tag_INDEXINFO* pFormula = FmlGetFormula(nGroup, nFormula - kBaseFormula[nGroup]);
            // Copied by field length, not as a plain string, so the copy stays within the
            // fixed-size name field.
            out.Append(pFormula->acName,
                       static_cast<int>(FmlFieldLen(pFormula->acName, sizeof(pFormula->acName))));
            if (nEnd < nLen && pText[nEnd] == '.') {
                return HandleOutputLine(pText, nLen, nEnd, nGroup, nFormula - kBaseFormula[nGroup],
                                        out);
            }
            return nEnd;
        }
        default:
            break;
    }
    out.Append(acDesc);
    return nPos;
}

// Handles "NAME:=" and "NAME:", with nColon at the colon, and returns the position behind the
// operator. Valid names are remembered, so that later uses stand for themselves.
int CExpLain::HandleName(const char* pText, int nLen, int nColon, const char* pszWord, Sink& out) {
    bool bAssign = nColon + 1 < nLen && pText[nColon + 1] == '=';
    bool bBad = IsNumberLike(pszWord);
    if (bAssign) {
        out.Append(pszWord);
        out.Append(kAssign);
        out.Append(":");
        if (bBad) {
            out.Append(kBadVariable);
        } else {
            AddName(pszWord);
        }
        return nColon + 2;
    }
    // Words with a fixed expert meaning are replaced by their own text and are not stored as
    // names.
    int nExpert = FmlFindExpertName(pszWord);
    if (nExpert >= 0) {
        out.Append(g_apszFmlExpertText[nExpert]);
    } else if (bBad) {
        out.Append(pszWord);
        out.Append(kBadOutput);
    } else {
        // The word goes to the front of everything written so far in this output, not next to the
        // name. A longer text before the name is left without it.
        if (out.nLen <= kOutputPrefixLimit) out.Prepend(kOutput);
        out.Append(pszWord);
        AddName(pszWord);
    }
    out.Append(":");
    return nColon + 1;
}

// Handles the part after the dot, as in MACD.DIF, with nDot at the "."; it writes 的DIF, and adds 值
// when the formula really has an output of that name.
int CExpLain::HandleOutputLine(const char* pText, int nLen, int nDot, int nGroup, int nIndex,
                               Sink& out) {
    char acLine[kWordBytes + 1];
    int nEnd = ReadWord(pText, nLen, nDot + 1, acLine);
    out.Append(kOf);
    out.Append(acLine);
    const tag_INDEXINFO* pFormula = FmlGetFormula(nGroup, nIndex);
    if (pFormula != nullptr && acLine[0] != '\0') {
        // A stored line count above kFmlMaxLines is cut to it, so the loop does not run past that
        // many entries of aLine.
        int nLines = pFormula->nLineNum < kFmlMaxLines ? pFormula->nLineNum : kFmlMaxLines;
        for (int k = 0; k < nLines; ++k) {
            if (FmlNameEqual(pFormula->aLine[k].acName, acLine, kFmlNameBytes)) {
                out.Append(kValue);
                break;
            }
        }
    }
    return nEnd;
}

// Tries to read a comparison of two price words as one phrase. Returns the position behind the
// right word, or -1 with nothing written, so the caller can fall back to the plain wording.
int CExpLain::HandleComparison(const char* pText, int nLen, int nPos, int nFunc, Sink& out) {
    int i = SkipBlanks(pText, nLen, nPos);
    char acOp[3] = {};
    int nOp = 0;
    // strchr also finds the terminating null of its search string, so a null character in the text
    // needs its own test.
    while (i < nLen && nOp < 2 && std::strchr("<>=!", pText[i]) != nullptr && pText[i] != '\0')
        acOp[nOp++] = pText[i++];
    if (nOp == 0) return -1;
    char acWord[kWordBytes + 1];
    int nEnd = ReadWord(pText, nLen, SkipBlanks(pText, nLen, i), acWord);
    const tag_FuncEntry* pRight = acWord[0] != '\0' ? FmlFindFunction(acWord) : nullptr;
    if (pRight == nullptr) return -1;
    int nAfter = SkipBlanks(pText, nLen, nEnd);
    // An arithmetic sign after the right word means that it is part of a longer expression: in
    // CLOSE>OPEN*2 the comparison is not with OPEN itself, so no phrase applies.
    if (nAfter < nLen && std::strchr("+-*/", pText[nAfter]) != nullptr) return -1;
    int32_t nLeftId = FmlGetFunction(nFunc)->nId;
    for (const Phrase& phrase : kPhrases) {
        if (phrase.nLeft == nLeftId && phrase.nRight == pRight->nId &&
            std::strcmp(phrase.acOp, acOp) == 0) {
            out.Append(phrase.pszPhrase);
            return nEnd;
        }
    }
    return -1;
}

// Renders a call whose "(" is at nOpen: splits the arguments, explains each into a slot of this
// depth's level, then fills the function's template. Returns the position behind the closing
// parenthesis.
int CExpLain::HandleCall(const char* pText, int nLen, int nOpen, int nFunc, Sink& out, int nDepth) {
    const tag_FuncEntry* pFunc = FmlGetFunction(nFunc);
    Level* pLevel = GetLevel(nDepth);
    // Arguments at the deepest level are not explained further, so calls from this code stay
    // within the depth range and this covers a failed allocation. Returning nOpen lets the caller
    // copy the parenthesis and go on through the arguments as ordinary text.
    if (pLevel == nullptr) {
        out.Append(pFunc->pszShort);
        return nOpen;
    }
    // Split the arguments at the commas of the call's own level.
    int anStart[kFmlExplainMaxArgs], anLen[kFmlExplainMaxArgs];
    int nArgs = 0;
    int nParen = 0;
    bool bQuote = false;
    int nArgStart = nOpen + 1;
    int nClose = -1;  // the call's ")"; a call left open runs to the end
    // Arguments beyond kFmlExplainMaxArgs are dropped, though the scan still runs on to find the
    // closing parenthesis.
    auto take = [&](int nStop) {
        if (nArgs < kFmlExplainMaxArgs) {
            anStart[nArgs] = nArgStart;
            anLen[nArgs] = nStop - nArgStart;
            ++nArgs;
        }
    };
    // Commas and parentheses inside single quotes or nested calls do not split: MA(REF(CLOSE,1),5)
    // gives "REF(CLOSE,1)" and "5". Going byte by byte is enough, because the second byte of a GBK
    // character is 0x40 or higher, above the quote, parentheses and comma.
    for (int k = nOpen + 1; k < nLen; ++k) {
        char c = pText[k];
        if (bQuote) {
            if (c == '\'') bQuote = false;
        } else if (c == '\'') {
            bQuote = true;
        } else if (c == '(') {
            ++nParen;
        } else if (c == ')') {
            if (nParen == 0) {
                nClose = k;
                break;
            }
            --nParen;
        } else if (c == ',' && nParen == 0) {
            take(k);
            nArgStart = k + 1;
        }
    }
    // The last argument has no comma behind it and is taken here. F() therefore counts as one
    // empty argument, which later reads as "?".
    take(nClose >= 0 ? nClose : nLen);
    int nEnd = nClose >= 0 ? nClose + 1 : nLen;

    const char* apszArg[kFmlExplainMaxArgs];
    for (int a = 0; a < nArgs; ++a) {
        // Opening the Sink empties the slot, which may still hold text from an earlier call at
        // this depth.
        Sink slot(pLevel->aacArg[a], kFmlExplainArgBytes);
        // A long argument is cut at a character boundary.
        int nArgLen = 0;
        while (nArgLen < anLen[a]) {
            int c =
                FmlCharLen(pText + anStart[a] + nArgLen, static_cast<size_t>(anLen[a] - nArgLen));
            // This limits the source text of the argument; its explanation, which can be longer,
            // is limited separately by the slot size.
            if (nArgLen + c > kFmlExplainArgChars) break;
            nArgLen += c;
        }
        // At the depth limit the argument is copied as source text, which ends the recursion.
        if (nDepth + 1 >= kFmlExplainMaxDepth) {
            slot.Append(pText + anStart[a], nArgLen);
        } else {
            ExplainStatement(pText + anStart[a], nArgLen, slot, nDepth + 1);
        }
        // Points into the level and not into the Sink, so it stays valid after slot goes out of
        // scope.
        apszArg[a] = slot.p;
    }

    auto arg = [&](int k) -> const char* {
        // A template may use more arguments than the call supplies. Those that are absent, empty
        // or all spaces show as "?", and other arguments lose their leading spaces.
        if (k >= nArgs) return "?";
        const char* psz = apszArg[k];
        while (*psz == ' ')
            ++psz;
        return *psz != '\0' ? psz : "?";
    };
    auto priceIndex = [&](const char* psz) {
        // Accepts a single character from "0" to "3"; anything else, such as "10" or an explained
        // expression, gives -1 and is printed as it is.
        return psz[0] >= '0' && psz[0] <= '3' && psz[1] == '\0' ? psz[0] - '0' : -1;
    };
    // For example, template 18 with the arguments 3 and 5 gives 收盘价5%的 followed by the short text:
    // %P turns 3 into the closing price, %2 copies 5 and %% writes the percent sign.
    for (const char* t = kTemplates[pFunc->nTemplate]; *t != '\0';) {
        if (*t != '%') {
            int c = FmlCharLen(t, t[1] != '\0' ? 2 : 1);
            out.Append(t, c);
            t += c;
            continue;
        }
        char cCode = t[1];
        // A lone "%" at the end of a template moves on by one byte, so the loop still meets the
        // terminator. Unknown codes write nothing.
        t += cCode != '\0' ? 2 : 1;
        if (cCode >= '1' && cCode <= '9') {
            out.Append(arg(cCode - '1'));
        } else if (cCode == 'S') {
            out.Append(pFunc->pszShort);
        } else if (cCode == 'P' || cCode == 'Q') {
            int n = priceIndex(arg(0));
            out.Append(n < 0 ? arg(0) : (cCode == 'P' ? kPriceNames[n] : kPriceChanges[n]));
        } else if (cCode == 'H' || cCode == 'I') {
            // The test is on the exact text "0". With template 6, a second argument of 0 gives 历史
            // and 20 gives 20日.
            if (std::strcmp(arg(1), "0") == 0) {
                out.Append(kHistory);
            } else {
                out.Append(arg(1));
                out.Append(cCode == 'H' ? kDay : kWithinDays);
            }
        } else if (cCode == 'Y') {
            out.Append(arg(0));
            // The currency word is added after an argument that starts with a digit from 1 to 9,
            // so 10 becomes 10元价格 while a price word such as 收盘价 stays as it is.
            if (arg(0)[0] >= '1' && arg(0)[0] <= '9') out.Append(kYuanPrice);
        } else if (cCode == '%') {
            out.Append("%");
        }
    }
    return nEnd;
}
