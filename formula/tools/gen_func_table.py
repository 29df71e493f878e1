#!/usr/bin/env python3
"""Writes formula/FuncTableData.inc, the rows of the formula function table.

The rows are kept here in readable form; the generated file holds the Chinese
texts as GBK byte escapes with the readable text in a comment beside them.
Run from the repository root:  python3 formula/tools/gen_func_table.py [output]
(the output defaults to formula/FuncTableData.inc).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from gbk_literal import literal  # noqa: E402

# Dispatch bytes of the interpreter that differ from "3 + argument count".
SPECIAL_DISPATCH = {
    "TESTSKIP": 10, "IFC": 11, "DRAWKLINE": 12, "STICKLINE": 13, "DRAWICON": 14,
    "DRAWTEXT": 15, "DRAWTEXT_FIX": 16, "DRAWBAND": 17, "DRAWBMP": 18, "DRAWGBK": 19,
    "DRAWRECTREL": 20, "DRAWNUMBER": 21, "DRAWNUMBER_FIX": 22, "BUY": 23, "SELL": 24,
    "SELLSHORT": 25, "BUYSHORT": 26, "BUYSHORT_BUY": 27, "SELL_SELLSHORT": 28,
    "CLOSEALLD": 29, "CLOSEALLK": 30, "DRAWSL": 31,
}

# Explanation template of each function that has one.
TEMPLATES = {}
for number, names in {
    1: "ALIGNRIGHT BARSCOUNT ACOS ASIN ATAN COS SIN TAN EXP LN LOG SQRT ABS CEILING FLOOR "
       "INTPART FRACPART SIGN",
    4: "MAX MIN", 5: "POW",
    6: "SUM FILTER FILTERX MA MEMA EMA EXPMA EXPMEMA WMA XMA CON2STR VAR2STR AVEDEV DEVSQ "
       "FORCAST SLOPE STD STDP STDDEV VAR VARP",
    7: "CROSS", 9: "EXIST EVERY", 10: "REF REFX REFV REFXV REFDATE",
    11: "SELLVOL BUYVOL ISBUYORDER", 12: "COUNT", 13: "BACKSET", 14: "DMA AMA",
    15: "HHV HOD LLV LOD", 16: "HHVBARS LLVBARS", 17: "COST", 18: "ZIG",
    19: "PEAK PEAKBARS TROUGH TROUGHBARS", 20: "WINNER", 21: "SAR SARTURN",
    22: "IF IFF IFC", 23: "IFN", 24: "NDAY", 25: "UPNDAY DOWNNDAY", 26: "BARSLAST",
    27: "BARSSINCE", 28: "SUMBARS", 29: "LAST", 30: "SMA TMA", 31: "COSTEX",
    32: "LONGCROSS", 33: "PLOYLINE", 34: "DRAWLINE", 35: "STICKLINE", 36: "DRAWICON",
    37: "DRAWTEXT", 38: "LWINNER", 39: "PWINNER", 40: "PPART", 41: "RANGE BETWEEN",
    42: "REVERSE", 43: "TESTSKIP", 44: "TOPRANGE", 45: "LOWRANGE",
    46: "DATETODAY DAYTODATE TIMETOSEC SECTOTIME", 47: "ROUND ROUND2", 48: "MOD",
    49: "COVAR RELATE", 50: "BETAEX", 51: "FINDHIGH", 52: "FINDLOW", 53: "DRAWNUMBER",
    54: "BARSSINCEN", 55: "FINDHIGHBARS", 56: "FINDLOWBARS", 57: "BARSNEXT", 60: "FINVALUE",
    61: "DRAWTEXT_FIX", 62: "DRAWNUMBER_FIX", 63: "CONST", 64: "VALUEWHEN", 65: "ZIGA",
    66: "DRAWSL",
}.items():
    for n in names.split():
        TEMPLATES[n] = number

# Rows: name, id, argument classes (one character per argument: 6 series,
# 2 number, 0 any), result class, short text, call form with its meaning.
# A call form of None means the bare name.
CATEGORIES = [
    (1, [
        ("HIGH", 1002, "", "6", "最高价", None),
        ("H", 1002, "", "6", "最高价", None),
        ("LOW", 1003, "", "6", "最低价", None),
        ("L", 1003, "", "6", "最低价", None),
        ("CLOSE", 1004, "", "6", "收盘价", None),
        ("C", 1004, "", "6", "收盘价", None),
        ("VOL", 1005, "", "6", "成交量", None),
        ("V", 1005, "", "6", "成交量", None),
        ("OPEN", 1001, "", "6", "开盘价", None),
        ("O", 1001, "", "6", "开盘价", None),
        ("ADVANCE", 1009, "", "6", "上涨家数", "ADVANCE,只对大盘指数有效"),
        ("DECLINE", 1010, "", "6", "下跌家数", "DECLINE,只对大盘指数有效"),
        ("AMOUNT", 1006, "", "6", "成交额", None),
        ("AMO", 1006, "", "6", "成交额", None),
        ("ZSTJJ", 1328, "", "6", "分时均价", None),
        ("VOLINSTK", 1007, "", "6", "持仓量", "VOLINSTK,只对期货期权有效"),
        ("QHJSJ", 1008, "", "6", "结算价", "QHJSJ,只对期货期权有效"),
        ("HKSHORTVOL", 1314, "", "6", "沽空量", "HKSHORTVOL,只对港股有效"),
        ("DHIGH", 1304, "", "6", "不定周期最高价", None),
        ("DOPEN", 1305, "", "6", "不定周期开盘价", None),
        ("DLOW", 1306, "", "6", "不定周期最低价", None),
        ("DCLOSE", 1307, "", "6", "不定周期收盘价", None),
        ("DVOL", 1308, "", "6", "不定周期成交量", None),
    ]),
    (2, [
        ("PERIOD", 1064, "", "2", "周期类型", "PERIOD,0为1分钟,1为5分钟,5为日线,6为周线"),
        ("DATE", 1065, "", "6", "日期", "DATE,形如1040101表示2004年1月1日"),
        ("TIME", 1066, "", "6", "时间", "TIME,形如0930表示9点30分"),
        ("TIME2", 1248, "", "6", "时分秒", "TIME2,形如093000"),
        ("YEAR", 1067, "", "6", "年份", None),
        ("MONTH", 1068, "", "6", "月份", None),
        ("WEEKOFYEAR", 1069, "", "6", "年内周数", None),
        ("WEEKDAY", 1070, "", "6", "星期", "WEEKDAY,0为星期日"),
        ("DAYSTOTODAY", 1323, "", "6", "距今天数", None),
        ("DAY", 1071, "", "6", "日", None),
        ("HOUR", 1072, "", "6", "小时", None),
        ("MINUTE", 1073, "", "6", "分钟", None),
        ("FROMOPEN", 1074, "", "2", "开盘后分钟数", None),
        ("TOTALFZNUM", 1075, "", "2", "交易分钟总数", None),
        ("DATETODAY", 1077, "6", "6", "日期转天数", "DATETODAY(D),日期D距1990年12月19日的天数"),
        ("DAYTODATE", 1078, "6", "6", "天数转日期", "DAYTODATE(N),1990年12月19日之后第N天的日期"),
        ("TIMETOSEC", 1079, "6", "6", "时间转秒数", "TIMETOSEC(T),时间T距零点的秒数"),
        ("SECTOTIME", 1080, "6", "6", "秒数转时间", "SECTOTIME(N),零点之后N秒的时间"),
        ("MACHINEDATE", 1329, "", "2", "机器日期", None),
        ("MACHINETIME", 1330, "", "2", "机器时间", None),
        ("MACHINEWEEK", 1331, "", "2", "机器星期", None),
    ]),
    (4, [
        ("DRAWNULL", 1116, "", "6", "无效数", "IF(C>O,C,DRAWNULL)"),
        ("BACKSET", 1117, "02", "6", "向前赋值", "BACKSET(X,N),若X非0则将当前及之前共N周期置为1"),
        ("ALIGNRIGHT", 1118, "6", "6", "右对齐", "ALIGNRIGHT(X),把X的有效值移到最右边"),
        ("BARSCOUNT", 1119, "6", "6", "有效周期数", "BARSCOUNT(X),第一个有效数据到当前的周期数"),
        ("BARSTATUS", 1120, "", "6", "数据位置", "BARSTATUS,1为第一根,2为最后一根,0为其它"),
        ("CURRBARSCOUNT", 1121, "", "6", "到最后的周期数", None),
        ("TOTALBARSCOUNT", 1122, "", "2", "总周期数", None),
        ("ISLASTBAR", 1123, "", "6", "是否最后周期", None),
        ("BARSLAST", 1124, "0", "6", "上次条件成立距今", "BARSLAST(X),上一次X不为0到现在的周期数"),
        ("BARSNEXT", 1125, "0", "6", "下次条件成立距今", "BARSNEXT(X),到下一次X不为0的周期数"),
        ("BARSSINCEN", 1126, "02", "6", "N周期内首次条件成立距今", "BARSSINCEN(X,N),N周期内第一次X不为0到现在的周期数"),
        ("BARSSINCE", 1127, "0", "6", "首次条件成立距今", "BARSSINCE(X),第一次X不为0到现在的周期数"),
        ("COUNT", 1128, "02", "6", "统计", "COUNT(X,N),统计N周期中满足X条件的周期数,N为0时从第一个有效值开始"),
        ("BARSLASTCOUNT", 1129, "0", "6", "条件连续成立周期数", "BARSLASTCOUNT(X),统计连续满足X条件的周期数"),
        ("HHV", 1110, "62", "6", "最高值", "HHV(X,N),求N周期内X最高值,N=0则从第一个有效值开始"),
        ("HHVBARS", 1111, "62", "6", "最高值距今", "HHVBARS(X,N),求N周期内X最高值到当前周期数"),
        ("HOD", 1112, "62", "6", "最高值名次", "HOD(X,N),求当前X在N周期内的名次"),
        ("LLV", 1113, "62", "6", "最低值", "LLV(X,N),求N周期内X最低值,N=0则从第一个有效值开始"),
        ("LLVBARS", 1114, "62", "6", "最低值距今", "LLVBARS(X,N),求N周期内X最低值到当前周期数"),
        ("LOD", 1115, "62", "6", "最低值名次", "LOD(X,N),求当前X在N周期内的倒数名次"),
        ("REVERSE", 1103, "6", "6", "相反数", "REVERSE(X),返回-X"),
        ("REF", 1104, "62", "6", "日前的", "REF(X,A),引用A周期前的X值"),
        ("REFX", 1106, "62", "6", "日后的", "REFX(X,A),引用A周期后的X值"),
        ("REFV", 1105, "62", "6", "日前的(不补齐)", "REFV(X,A),引用A周期前的X值,不足A周期则无效"),
        ("REFXV", 1107, "62", "6", "日后的(补齐)", "REFXV(X,A),引用A周期后的X值,不足A周期取最后的值"),
        ("REFDATE", 1108, "62", "6", "指定日期的值", "REFDATE(X,A),引用A所指定日期的X值"),
        ("SUM", 1082, "62", "6", "总和", "SUM(X,N),统计N周期中X的总和,N=0则从第一个有效值开始"),
        ("MULAR", 1083, "62", "6", "累乘", "MULAR(X,N),统计N周期中X的乘积"),
        ("FILTER", 1084, "02", "6", "信号过滤", "FILTER(X,N),X满足条件后,删除其后N周期内的数据置为0"),
        ("FILTERX", 1085, "02", "6", "反向信号过滤", "FILTERX(X,N),X满足条件后,删除其前N周期内的数据置为0"),
        ("TFILT", 1076, "02222", "6", "时段过滤", "TFILT(X,D1,M1,D2,M2)"),
        ("TFILTER", 1086, "002", "6", "交易信号过滤", "TFILTER(买入条件,卖出条件,N)"),
        ("TTFILTER", 1087, "00002", "6", "多空信号过滤", "TTFILTER(开多,平多,开空,平空,N)"),
        ("TR", 1088, "", "6", "真实波幅", None),
        ("SUMBARS", 1137, "62", "6", "累加到指定值的周期数", "SUMBARS(X,A),将X向前累加直到大于等于A,返回这个区间的周期数"),
        ("MA", 1132, "62", "6", "简单移动平均", "MA(X,N),求X的N日简单移动平均值"),
        ("SMA", 1130, "622", "6", "移动平均", "SMA(X,N,M),求X的N日移动平均,M为权重"),
        ("TMA", 1131, "622", "6", "递归移动平均", "TMA(X,A,B),A和B必须小于1"),
        ("MEMA", 1135, "62", "6", "平滑移动平均", "MEMA(X,N),求X的N日平滑移动平均"),
        ("EMA", 1134, "62", "6", "指数移动平均", "EMA(X,N),求X的N日指数移动平均"),
        ("EXPMA", 1138, "62", "6", "指数移动平均", "EXPMA(X,N),求X的N日指数移动平均"),
        ("EXPMEMA", 1139, "62", "6", "指数平滑移动平均", "EXPMEMA(X,N),求X的N日指数平滑移动平均"),
        ("WMA", 1133, "62", "6", "加权移动平均", "WMA(X,N),求X的N日加权移动平均"),
        ("DMA", 1136, "66", "6", "动态移动平均", "DMA(X,A),求X的动态移动平均,A为平滑因子"),
        ("AMA", 1297, "62", "6", "自适应均线", "AMA(X,A),求X的自适应均线,A为平滑因子"),
        ("XMA", 1140, "62", "6", "偏移移动平均", "XMA(X,N),求X的N日偏移移动平均"),
        ("RANGE", 1021, "666", "6", "介于", "RANGE(A,B,C),A在B和C之间时返回1"),
        ("CONST", 1022, "6", "6", "取值设为常数", "CONST(A),取A最后的值为常量"),
        ("TOPRANGE", 1023, "6", "6", "最大值周期数", "TOPRANGE(X),X是近多少周期的最大值"),
        ("LOWRANGE", 1024, "6", "6", "最小值周期数", "LOWRANGE(X),X是近多少周期的最小值"),
        ("FINDHIGH", 1025, "6222", "6", "区间第T大值", "FINDHIGH(X,N,M,T),X在N周期前的M周期内的第T个最大值"),
        ("FINDHIGHBARS", 1026, "6222", "6", "区间第T大值距今", "FINDHIGHBARS(X,N,M,T),X在N周期前的M周期内的第T个最大值到当前周期的周期数"),
        ("FINDLOW", 1027, "6222", "6", "区间第T小值", "FINDLOW(X,N,M,T),X在N周期前的M周期内的第T个最小值"),
        ("FINDLOWBARS", 1028, "6222", "6", "区间第T小值距今", "FINDLOWBARS(X,N,M,T),X在N周期前的M周期内的第T个最小值到当前周期的周期数"),
        ("ZTPRICE", 1299, "62", "6", "涨停价", "ZTPRICE(X,R),以X为基准按比例R计算的涨停价"),
        ("DTPRICE", 1300, "62", "6", "跌停价", "DTPRICE(X,R),以X为基准按比例R计算的跌停价"),
    ]),
    (5, [
        ("CODE", 1049, "", "2", "证券代码", None),
        ("STKNAME", 1050, "", "2", "证券名称", None),
        ("HYBLOCK", 1051, "", "2", "所属行业", None),
        ("DYBLOCK", 1052, "", "2", "所属地域", None),
        ("GNBLOCK", 1053, "", "2", "所属概念", None),
        ("FGBLOCK", 1054, "", "2", "所属风格", None),
        ("ZSBLOCK", 1055, "", "2", "所属指数", None),
        ("ZHBLOCK", 1056, "", "2", "所属组合", None),
        ("ZDBLOCK", 1057, "", "2", "所属自定义板块", None),
        ("GNBLOCKNUM", 1058, "", "2", "所属概念个数", None),
        ("FGBLOCKNUM", 1059, "", "2", "所属风格个数", None),
        ("ZSBLOCKNUM", 1060, "", "2", "所属指数个数", None),
        ("ZHBLOCKNUM", 1061, "", "2", "所属组合个数", None),
        ("ZDBLOCKNUM", 1062, "", "2", "所属自定义板块个数", None),
        ("HYZSCODE", 1321, "", "2", "行业指数代码", None),
        ("HYSYL", 1327, "", "2", "行业市盈率", None),
        ("INBLOCK", 1048, "2", "6", "属于板块", "INBLOCK('板块名'),属于该板块时返回1"),
        ("NAMELIKE", 1046, "2", "6", "名称前缀", "NAMELIKE('ST'),名称以ST开头时返回1"),
        ("CODELIKE", 1047, "2", "6", "代码前缀", "CODELIKE('600'),代码以600开头时返回1"),
        ("NAMEINCLUDE", 1326, "2", "6", "名称包含", "NAMEINCLUDE('ST'),名称中含有ST时返回1"),
        ("CON2STR", 1033, "62", "6", "数值转字符串", "CON2STR(A,N),取A最后的值转为字符串,保留N位小数"),
        ("VAR2STR", 1034, "62", "6", "序列转字符串", "VAR2STR(A,N),取A的每个值转为字符串,保留N位小数"),
        ("STR2CON", 1035, "2", "6", "字符串转数值", "STR2CON('2365.02')"),
        ("STRCAT", 1036, "22", "6", "字符串相加", "STRCAT('AB','CD')"),
        ("STRSPACE", 1303, "2", "6", "字符串加空格", "STRSPACE('AB')"),
        ("VARCAT", 1037, "66", "6", "序列字符串相加", "VARCAT(A,B)"),
        ("STRCMP", 1038, "22", "6", "字符串比较", "STRCMP('AB','AB'),相等时返回1"),
        ("FINDSTR", 1039, "22", "6", "查找字符串", "FINDSTR('ABCD','BC'),找到时返回1"),
    ]),
    (6, [
        ("CROSS", 1148, "00", "6", "上穿", "CROSS(A,B),A从下方向上穿过B时返回1,否则返回0"),
        ("LONGCROSS", 1147, "002", "6", "维持交叉", "LONGCROSS(A,B,N),A在N周期内都小于B,本周期A从下方向上穿过B时返回1"),
        ("UPNDAY", 1015, "62", "6", "连涨", "UPNDAY(X,M),X连涨M周期时返回1"),
        ("DOWNNDAY", 1016, "62", "6", "连跌", "DOWNNDAY(X,M),X连跌M周期时返回1"),
        ("NDAY", 1017, "662", "6", "连大", "NDAY(X,Y,N),X连续N周期大于Y时返回1"),
        ("EXIST", 1018, "02", "6", "存在", "EXIST(X,N),N周期内存在满足X条件的周期时返回1"),
        ("EVERY", 1019, "02", "6", "一直存在", "EVERY(X,N),N周期内一直满足X条件时返回1"),
        ("LAST", 1020, "022", "6", "持续存在", "LAST(X,A,B),从A周期前到B周期前一直满足X条件时返回1"),
        ("NOT", 1141, "0", "6", "求逻辑非", "NOT(X),X为0时返回1,否则返回0"),
    ]),
    (7, [
        ("IF", 1143, "000", "0", "条件判断", "IF(X,A,B),若X不为0则返回A,否则返回B"),
        ("IFF", 1143, "000", "0", "条件判断", "IFF(X,A,B),若X不为0则返回A,否则返回B"),
        ("IFN", 1144, "000", "0", "条件判断取反", "IFN(X,A,B),若X不为0则返回B,否则返回A"),
        ("IFC", 1142, "000", "0", "条件判断,可中止", "IFC(X,A,B),若X不为0则返回A,否则返回B,只计算被选中的一边"),
        ("VALUEWHEN", 1249, "00", "6", "条件跟随", "VALUEWHEN(COND,X),COND成立时取X的值,否则取上一个值"),
        ("TESTSKIP", 1149, "0", "6", "条件不满足则返回", "TESTSKIP(A),A不为0时公式到此结束"),
    ]),
    (8, [
        ("MAX", 1145, "00", "6", "最大值", "MAX(A,B),返回A和B中的较大值"),
        ("MIN", 1146, "00", "6", "最小值", "MIN(A,B),返回A和B中的较小值"),
        ("ACOS", 1161, "0", "6", "反余弦", "ACOS(X)"),
        ("ASIN", 1162, "0", "6", "反正弦", "ASIN(X)"),
        ("ATAN", 1163, "0", "6", "反正切", "ATAN(X)"),
        ("COS", 1164, "0", "6", "余弦", "COS(X)"),
        ("SIN", 1165, "0", "6", "正弦", "SIN(X)"),
        ("TAN", 1166, "0", "6", "正切", "TAN(X)"),
        ("EXP", 1167, "0", "6", "指数", "EXP(X),e的X次幂"),
        ("LN", 1168, "0", "6", "自然对数", "LN(X),以e为底的对数"),
        ("LOG", 1169, "0", "6", "常用对数", "LOG(X),以10为底的对数"),
        ("SQRT", 1170, "0", "6", "开平方", "SQRT(X)"),
        ("ABS", 1172, "0", "6", "绝对值", "ABS(X)"),
        ("POW", 1171, "00", "6", "乘幂", "POW(A,B),A的B次幂"),
        ("CEILING", 1173, "0", "6", "向上舍入", "CEILING(2.5)等于3"),
        ("FLOOR", 1174, "0", "6", "向下舍入", "FLOOR(2.5)等于2"),
        ("INTPART", 1175, "0", "6", "取整", "INTPART(-2.7)等于-2"),
        ("BETWEEN", 1176, "000", "6", "介于", "BETWEEN(A,B,C),A处于B和C之间时返回1"),
        ("FRACPART", 1177, "0", "6", "取小数", "FRACPART(-2.7)等于-0.7"),
        ("ROUND", 1178, "0", "6", "四舍五入", "ROUND(2.5)等于3"),
        ("ROUND2", 1318, "02", "6", "指定位数四舍五入", "ROUND2(X,N),保留N位小数"),
        ("SIGN", 1179, "0", "6", "取符号", "SIGN(X),X大于0返回1,小于0返回-1,否则返回0"),
        ("MOD", 1180, "00", "6", "求模", "MOD(A,B),A对B求模"),
        ("RAND", 1181, "2", "6", "随机数", "RAND(N),返回1到N之间的随机整数"),
        ("SGN", 1256, "0", "6", "取符号", "SGN(X),X大于0返回1,小于0返回-1,否则返回0"),
    ]),
    (9, [
        ("AVEDEV", 1182, "62", "6", "平均绝对偏差", "AVEDEV(X,N)"),
        ("DEVSQ", 1183, "62", "6", "偏差平方和", "DEVSQ(X,N)"),
        ("FORCAST", 1184, "62", "6", "线性回归预测值", "FORCAST(X,N)"),
        ("SLOPE", 1185, "62", "6", "线性回归斜率", "SLOPE(X,N)"),
        ("STD", 1186, "62", "6", "估算标准差", "STD(X,N)"),
        ("STDP", 1187, "62", "6", "总体标准差", "STDP(X,N)"),
        ("STDDEV", 1188, "62", "6", "对数收益标准差", "STDDEV(X,N)"),
        ("VAR", 1189, "62", "6", "估算样本方差", "VAR(X,N)"),
        ("VARP", 1190, "62", "6", "总体样本方差", "VARP(X,N)"),
        ("COVAR", 1191, "662", "6", "协方差", "COVAR(X,Y,N)"),
        ("RELATE", 1192, "662", "6", "相关系数", "RELATE(X,Y,N)"),
        ("BETA", 1193, "2", "6", "贝塔系数", "BETA(N),N周期内相对于大盘的贝塔系数"),
        ("BETAEX", 1194, "662", "6", "相关放大系数", "BETAEX(X,Y,N)"),
        ("IVOLAT", 1195, "22", "6", "隐含波动率", "IVOLAT(N,M)"),
        ("BLOCKSETNUM", 1244, "2", "6", "板块股票个数", "BLOCKSETNUM('板块名')"),
        ("HORCALC", 1245, "2222", "6", "多股统计", "HORCALC('板块名',数据项,计算方式,权重)"),
        ("INSORT", 1246, "2222", "6", "板块排序位置", "INSORT('板块名','指标名',指标线,排序方式)"),
        ("INSUM", 1247, "2222", "6", "板块统计", "INSUM('板块名','指标名',指标线,计算方式)"),
    ]),
    (10, [
        ("COST", 1196, "2", "6", "成本分布", "COST(N),有N%获利盘的价格"),
        ("PEAK", 1197, "622", "6", "波峰值", "PEAK(K,N,M),前M个ZIG转向波峰值"),
        ("PEAKBARS", 1198, "622", "6", "波峰位置", "PEAKBARS(K,N,M),前M个ZIG转向波峰到当前的周期数"),
        ("SAR", 1199, "222", "6", "抛物转向", "SAR(N,S,M),N为计算周期,S为步长,M为极值"),
        ("SARTURN", 1200, "222", "6", "抛物转向点", "SARTURN(N,S,M),向上转向返回1,向下转向返回-1"),
        ("TROUGH", 1201, "622", "6", "波谷值", "TROUGH(K,N,M),前M个ZIG转向波谷值"),
        ("TROUGHBARS", 1202, "622", "6", "波谷位置", "TROUGHBARS(K,N,M),前M个ZIG转向波谷到当前的周期数"),
        ("WINNER", 1203, "6", "6", "获利盘比例", "WINNER(CLOSE),以收盘价计算的获利盘比例"),
        ("LWINNER", 1204, "26", "6", "近期获利盘比例", "LWINNER(N,P),最近N周期那部分成本以P价格卖出的获利盘比例"),
        ("PWINNER", 1205, "26", "6", "远期获利盘比例", "PWINNER(N,P),N周期前那部分成本以P价格卖出的获利盘比例"),
        ("COSTEX", 1206, "66", "6", "区间成本", "COSTEX(X,Y),位于价格X和Y之间的成本"),
        ("PPART", 1207, "2", "6", "远期成本比例", "PPART(N),N周期前那部分成本占总成本的比例"),
        ("ZIG", 1208, "62", "6", "之字转向", "ZIG(K,N),价格变化量超过N%时转向,K为0开盘价,1最高价,2最低价,3收盘价"),
        ("ZIGA", 1209, "62", "6", "绝对值之字转向", "ZIGA(K,X),价格变化超过X时转向"),
        ("NEWSAR", 1210, "22", "6", "逐周期抛物转向", "NEWSAR(N,S),S为步长(千分比)"),
        ("LFS", 1211, "", "6", "锁定因子", None),
    ]),
    (11, [
        ("INDEXA", 1212, "", "6", "大盘成交额", None),
        ("INDEXADV", 1213, "", "6", "大盘上涨家数", None),
        ("INDEXDEC", 1214, "", "6", "大盘下跌家数", None),
        ("INDEXC", 1215, "", "6", "大盘收盘价", None),
        ("INDEXH", 1216, "", "6", "大盘最高价", None),
        ("INDEXL", 1217, "", "6", "大盘最低价", None),
        ("INDEXO", 1218, "", "6", "大盘开盘价", None),
        ("INDEXV", 1219, "", "6", "大盘成交量", None),
        ("HY_INDEXA", 1220, "", "6", "行业指数成交额", None),
        ("HY_INDEXADV", 1221, "", "6", "行业指数上涨家数", None),
        ("HY_INDEXDEC", 1222, "", "6", "行业指数下跌家数", None),
        ("HY_INDEXC", 1223, "", "6", "行业指数收盘价", None),
        ("HY_INDEXH", 1224, "", "6", "行业指数最高价", None),
        ("HY_INDEXL", 1225, "", "6", "行业指数最低价", None),
        ("HY_INDEXO", 1226, "", "6", "行业指数开盘价", None),
        ("HY_INDEXV", 1227, "", "6", "行业指数成交量", None),
        ("DPZSCODE", 1322, "", "2", "大盘指数代码", None),
        ("UNDERLYC", 1228, "", "6", "标的证券收盘价", None),
    ]),
    (12, [
        ("TRADENUM", 1229, "", "6", "成交笔数", None),
        ("TRADEINNUM", 1230, "", "6", "买入成交笔数", None),
        ("TRADEOUTNUM", 1231, "", "6", "卖出成交笔数", None),
        ("LARGETRDINNUM", 1232, "", "6", "大单买入笔数", None),
        ("LARGETRDOUTNUM", 1233, "", "6", "大单卖出笔数", None),
        ("L2_VOLNUM", 1234, "22", "6", "分类成交笔数", "L2_VOLNUM(N,M),N为0大单1小单,M为0买1卖"),
        ("L2_VOL", 1235, "22", "6", "分类成交量", "L2_VOL(N,M),N为0特大单1大单2中单3小单,M为0买1卖2主动买3主动卖"),
        ("L2_AMO", 1236, "22", "6", "分类成交额", "L2_AMO(N,M),N为0特大单1大单2中单3小单,M为0买1卖2主动买3主动卖"),
        ("CUR_BUYORDER", 1237, "", "6", "当前委买总量", None),
        ("CUR_SELLORDER", 1238, "", "6", "当前委卖总量", None),
        ("ACTINVOL", 1239, "", "6", "主动买入量", None),
        ("ACTOUTVOL", 1309, "", "6", "主动卖出量", None),
        ("LARGEINTRDVOL", 1310, "", "6", "大单买入量", None),
        ("LARGEOUTTRDVOL", 1311, "", "6", "大单卖出量", None),
        ("BIDORDERVOL", 1312, "", "6", "有效委买量", None),
        ("BIDCANCELVOL", 1313, "", "6", "委买撤单量", None),
        ("AVGBIDPX", 1315, "", "6", "委买均价", None),
        ("OFFERORDERVOL", 1316, "", "6", "有效委卖量", None),
        ("OFFERCANCELVOL", 1317, "", "6", "委卖撤单量", None),
        ("AVGOFFERPX", 1319, "", "6", "委卖均价", None),
    ]),
    (13, [
        ("PLOYLINE", 1089, "06", "6", "折线", "PLOYLINE(COND,PRICE),条件成立时以PRICE为顶点画折线"),
        ("DRAWLINE", 1090, "06060", "6", "画直线", "DRAWLINE(COND1,PRICE1,COND2,PRICE2,EXPAND)"),
        ("DRAWSL", 1333, "06662", "6", "画斜线", "DRAWSL(COND,PRICE,SLOPE,LEN,DIRECT)"),
        ("DRAWKLINE", 1091, "6666", "6", "画K线", "DRAWKLINE(HIGH,OPEN,LOW,CLOSE)"),
        ("STICKLINE", 1092, "06622", "6", "画柱线", "STICKLINE(COND,PRICE1,PRICE2,WIDTH,EMPTY)"),
        ("DRAWICON", 1093, "062", "6", "画图标", "DRAWICON(COND,PRICE,TYPE)"),
        ("DRAWTEXT", 1094, "262", "6", "文字", "DRAWTEXT(COND,PRICE,'文字')"),
        ("DRAWTEXT_FIX", 1095, "02222", "6", "固定位置文字", "DRAWTEXT_FIX(COND,X,Y,TYPE,'文字')"),
        ("DRAWNUMBER", 1096, "066", "6", "画数字", "DRAWNUMBER(COND,PRICE,NUMBER)"),
        ("DRAWNUMBER_FIX", 1097, "02226", "6", "固定位置数字", "DRAWNUMBER_FIX(COND,X,Y,TYPE,NUMBER)"),
        ("RGB", 1098, "222", "2", "自定色", "RGB(R,G,B)"),
        ("DRAWBAND", 1099, "6262", "6", "画带状线", "DRAWBAND(VAL1,COLOR1,VAL2,COLOR2)"),
        ("DRAWBMP", 1100, "062", "6", "画位图", "DRAWBMP(COND,PRICE,'文件名')"),
        ("DRAWGBK", 1101, "022222", "6", "填充背景", "DRAWGBK(COND,COLOR1,COLOR2,HORIZONTAL,'文件名',STRETCH)"),
        ("DRAWRECTREL", 1102, "22222", "6", "相对位置画矩形", "DRAWRECTREL(LEFT,TOP,RIGHT,BOTTOM,COLOR)"),
    ]),
    (14, [
        ("SETCODE", 1250, "", "2", "市场类型", None),
        ("MINDIFF", 1251, "", "2", "最小变动价位", None),
        ("MULTIPLIER", 1252, "", "2", "合约乘数", None),
        ("TQFLAG", 1253, "", "2", "复权标志", "TQFLAG,0不复权,1前复权,2后复权"),
        ("USEDDATANUM", 1254, "", "2", "已用数据个数", None),
        ("TOTALCAPITAL", 1242, "", "2", "总股本", "TOTALCAPITAL,单位为手"),
        ("CAPITAL", 1241, "", "2", "流通盘", "CAPITAL,单位为手"),
    ]),
    (15, []),
    (16, [
        ("BUY", 1257, "26", "6", "买入开仓", "BUY(COND,PRICE)"),
        ("SELL", 1258, "26", "6", "卖出平仓", "SELL(COND,PRICE)"),
        ("SELLSHORT", 1259, "26", "6", "卖出开仓", "SELLSHORT(COND,PRICE)"),
        ("BUYSHORT", 1260, "26", "6", "买入平仓", "BUYSHORT(COND,PRICE)"),
        ("BUYSHORT_BUY", 1261, "26", "6", "买入平仓并买入开仓", "BUYSHORT_BUY(COND,PRICE)"),
        ("SELL_SELLSHORT", 1262, "26", "6", "卖出平仓并卖出开仓", "SELL_SELLSHORT(COND,PRICE)"),
        ("CLOSEALLD", 1263, "26", "6", "多头全平", "CLOSEALLD(COND,PRICE)"),
        ("CLOSEALLK", 1264, "26", "6", "空头全平", "CLOSEALLK(COND,PRICE)"),
        ("AUTOFILTER", 1265, "", "6", "信号自动过滤", None),
        ("ISLASTBUY", 1266, "", "6", "上一信号是否买入开仓", None),
        ("ISLASTSELL", 1267, "", "6", "上一信号是否卖出平仓", None),
        ("ISLASTSELLSHORT", 1268, "", "6", "上一信号是否卖出开仓", None),
        ("ISLASTBUYSHORT", 1269, "", "6", "上一信号是否买入平仓", None),
        ("LASTSIGNAL", 1270, "", "6", "上一信号", None),
        ("BUYPRICE", 1271, "", "6", "上次买入开仓价", None),
        ("BUYBARS", 1272, "", "6", "上次买入开仓距今", None),
        ("SELLSHORTPRICE", 1273, "", "6", "上次卖出开仓价", None),
        ("SELLSHORTBARS", 1274, "", "6", "上次卖出开仓距今", None),
        ("SELLPRICE", 1275, "", "6", "上次卖出平仓价", None),
        ("SELLBARS", 1276, "", "6", "上次卖出平仓距今", None),
        ("BUYSHORTPRICE", 1277, "", "6", "上次买入平仓价", None),
        ("BUYSHORTBARS", 1278, "", "6", "上次买入平仓距今", None),
    ]),
    (17, [
        ("BUYPOSITION", 1279, "", "2", "多头持仓", None),
        ("TODAYBUY", 1280, "", "2", "今日多头持仓", None),
        ("BUYAVGPRICE", 1281, "", "2", "多头持仓均价", None),
        ("BUYPROFITLOSS", 1282, "", "2", "多头持仓盈亏", None),
        ("SELLPOSITION", 1283, "", "2", "空头持仓", None),
        ("TODAYSELL", 1284, "", "2", "今日空头持仓", None),
        ("SELLAVGPRICE", 1285, "", "2", "空头持仓均价", None),
        ("SELLPROFITLOSS", 1286, "", "2", "空头持仓盈亏", None),
        ("TOTALPOSITION", 1287, "", "2", "总持仓", None),
        ("CANUSEPOSITION", 1288, "", "2", "可用持仓", None),
        ("TOTALAVGPRICE", 1289, "", "2", "持仓均价", None),
        ("FREEMONEY", 1290, "", "2", "可用资金", None),
        ("CURRENTEQUITY", 1291, "", "2", "当前权益", None),
        ("PREVIOUSEQUITY", 1292, "", "2", "昨日权益", None),
        ("PROFITLOSS", 1293, "", "2", "持仓盈亏", None),
        ("CLOSEPROFIT", 1320, "", "2", "平仓盈亏", None),
        ("TOTALMARGIN", 1294, "", "2", "保证金", None),
        ("FEERATE", 1295, "", "2", "手续费率", None),
        ("MARGINRATE", 1296, "", "2", "保证金率", None),
    ]),
    (18, [
        ("FINVALUE", 1324, "2", "6", "专业财务数据", "FINVALUE(ID),ID号专业财务数据的序列"),
        ("FINONE", 1325, "222", "6", "指定报告期财务数据", "FINONE(ID,Y,MMDD),ID号专业财务数据在Y年MMDD报告期的值"),
    ]),
]

FINANCE_ITEMS = [
    (1, "总股本(股)"), (2, "市场类型"), (3, "证券类型"), (4, "所属行业"), (5, "B股(股)"),
    (6, "H股(股)"), (7, "流通股本(股)"), (8, "股东人数"), (9, "资产负债率(%)"),
    (10, "总资产"), (11, "流动资产"), (12, "固定资产"), (13, "无形资产"), (15, "流动负债"),
    (16, "少数股东权益"), (17, "资本公积金"), (18, "每股公积金"), (19, "净资产"),
    (20, "主营收入"), (21, "营业成本"), (22, "应收帐款"), (23, "营业利润"), (24, "投资收益"),
    (25, "经营现金流量"), (26, "总现金流量"), (27, "存货"), (28, "利润总额"), (29, "税后利润"),
    (30, "净利润"), (31, "未分配利润"), (32, "每股未分配利润"), (33, "每股收益(折算为全年)"),
    (34, "每股净资产"), (35, "调整后每股净资产"), (36, "股东权益比"), (37, "财报季度"),
    (38, "每股收益"), (40, "流通市值"), (41, "AB股总市值"), (42, "保留"),
    (43, "净利润同比增长率"), (44, "收入同比增长率"), (49, "除权除息标志"),
    (50, "是否沪深300成份股"), (51, "是否有可转债"), (52, "是否融资融券标的"),
    (53, "每股派息"), (60, "行权比例"), (61, "行权价"), (62, "杠杆比率"), (63, "内在价值"),
    (64, "溢价率"), (65, "时间价值"), (66, "剩余天数"), (67, "合约乘数"), (68, "Delta值"),
    (69, "是否认沽"),
]

DYNAINFO_ITEMS = [
    (3, "昨收"), (4, "今开"), (5, "最高"), (6, "最低"), (7, "现价"), (8, "总量"), (9, "现量"),
    (10, "总金额"), (11, "均价"), (12, "涨跌"), (13, "振幅"), (14, "涨幅"), (16, "分钟均量"),
    (17, "量比"), (18, "上涨家数"), (19, "下跌家数"), (20, "买一价"), (21, "卖一价"),
    (22, "内盘"), "SELLVOL", (23, "外盘"), "BUYVOL", (24, "涨速"), (25, "N分钟前价格"),
    (37, "换手率"), (38, "保留"), (39, "市盈率(动)"), (40, "最新成交方向"), "ISBUYORDER",
    (41, "保留"), (50, "成交笔数"), (51, "内外比"), (52, "资金流向"), (57, "笔涨跌"),
    (58, "买一量"), (59, "卖一量"), (60, "保留"), (61, "保留"), (62, "保留"), "BETAVALUE",
]
DYNAINFO_NAMED = {
    "SELLVOL": ("SELLVOL", 1301, "", "6", "内盘", None),
    "BUYVOL": ("BUYVOL", 1302, "", "6", "外盘", None),
    "ISBUYORDER": ("ISBUYORDER", 1255, "", "6", "主动性买单", "ISBUYORDER,最近一笔为主动性买单时返回1"),
    "BETAVALUE": ("BETAVALUE", 1332, "", "2", "贝塔值", None),
}

OPERATORS = [
    ("+", 43, 2, "加"), ("-", 45, 2, "减"), ("*", 42, 2, "乘"), ("/", 47, 2, "除"),
    ("<", 60, 2, "小于"), (">", 62, 2, "大于"), ("<=", 120, 2, "小于等于"),
    (">=", 100, 2, "大于等于"), ("=", 61, 2, "等于"), ("!=", 110, 2, "不等于"),
    ("<>", 110, 2, "不等于"), ("{", 123, 1, "注释符号"), ("AND", 38, 1, "并且"),
    ("OR", 124, 1, "或者"), ("&&", 38, 1, "并且"), ("||", 124, 1, "或者"),
    ("$", 36, 1, "引用特定数据"), ("(", 40, 1, "括号"), (")", 41, 1, "反括号"),
    (",", 44, 1, "逗号"), (":", 58, 2, "输出"), (":=", 108, 2, "赋值"),
    ('"', 34, 2, "双引号"), (".", 46, 2, "引用指标输出"), (";", 35, 2, "分号"),
]


def expand_category_15():
    rows = []
    for item in DYNAINFO_ITEMS:
        if isinstance(item, str):
            rows.append(DYNAINFO_NAMED[item])
        else:
            n, short = item
            rows.append(("DYNAINFO(%d)" % n, 1243, "2", "6", short, "DYNAINFO(%d)" % n))
    return rows


def expand_category_14(rows):
    rows = list(rows)
    for n, short in FINANCE_ITEMS:
        rows.append(("FINANCE(%d)" % n, 1240, "2", "6", short, "FINANCE(%d)" % n))
    return rows


def c_bytes(text):
    """A C string literal holding the GBK bytes of text, line breaks escaped."""
    if not text:
        return '""'
    return literal(text).replace("\r", "\\r").replace("\n", "\\n")


def comment(text):
    return text.replace("\r\n", " ").replace("*/", "* /")


def main():
    out_rows = []
    seen_names = set()
    for category, rows in CATEGORIES:
        if category == 14:
            rows = expand_category_14(rows)
        if category == 15:
            rows = expand_category_15()
        for name, fid, args, result, short, usage in rows:
            assert name not in seen_names, name
            assert len(name) <= 16, name
            assert len(args) <= 6, name
            seen_names.add(name)
            dispatch = SPECIAL_DISPATCH.get(name, 3 + len(args))
            help_text = "返回%s.\r\n用法:\r\n %s" % (short, usage if usage else name)
            out_rows.append((category, category + 5, dispatch << 8, fid, name, short,
                             len(args), result, args, help_text,
                             TEMPLATES.get(name, 0)))
    counts = {}
    for row in out_rows:
        counts[row[0]] = counts.get(row[0], 0) + 1
    expected = {1: 23, 2: 21, 4: 56, 5: 28, 6: 9, 7: 6, 8: 25, 9: 18, 10: 16, 11: 18, 12: 20,
                13: 15, 14: 64, 15: 40, 16: 22, 17: 19, 18: 2}
    assert counts == expected, counts
    assert len(out_rows) == 402
    for template_name in TEMPLATES:
        assert template_name in seen_names, template_name
    ids = {}
    for row in out_rows:
        ids.setdefault(row[3], set()).add(row[5])
    for name, fid, argc, short in OPERATORS:
        help_text = "%s\r\n用法:\r\n %s" % (short, name)
        out_rows.append((100, -1, 1 << 8, fid, name, short, argc, "", "", help_text, 0))
    assert len(out_rows) == 427

    lines = [
        "// Generated by formula/tools/gen_func_table.py; edit the rows there.",
        "// One initializer per function-table record, in table order.",
        "// clang-format off",
    ]
    for (cat, sub, dispatch, fid, name, short, argc, result, args, help_text,
         template) in out_rows:
        classes = ", ".join("'%s'" % a if a != "0" else "0" for a in args)
        result_c = "'%s'" % result if result and result != "0" else "0"
        lines.append(
            "{%d, %d, 0x%04X, %d, %s, %s, %d, %s, {%s}, nullptr, nullptr, %s, 0, %d},"
            "  // %s %s" % (cat, sub, dispatch, fid, c_bytes(name), c_bytes(short), argc,
                            result_c, classes, c_bytes(help_text), template, name,
                            comment(short)))
    # The table runs to the end of the file with formatting off: a closing
    # "clang-format on" would itself be indented by the formatter.
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "FuncTableData.inc")
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote %d records to %s" % (len(out_rows), os.path.normpath(target)))


if __name__ == "__main__":
    sys.exit(main())
