#!/usr/bin/env python3
"""Writes formula/BuiltinFormulasData.inc, the engine's built-in indicator formulas.

The records are kept here in readable form, one kind table after another in
the order group 0 holds them; the generated file holds the Chinese texts as
GBK byte escapes with the readable text in a comment beside them.
Run from the repository root:  python3 formula/tools/gen_builtin_formulas.py
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from gbk_literal import literal  # noqa: E402

# nDelStatus bits.
NAME_MAY_BE_FUNC = 0x1
PROTECTED = 0x4
NATIVE = 0x8
TEXT_ARGS = 0x40000

# Drawing attributes: nDrawMode, nAxisType, extra axis lines, axis values.
SUB = (0, 0, [], [])                         # own pane
MAIN = (1, 0, [], [])                        # over the price bars
BAND = (10, 0, [], [])                       # price band over the bars
OSC = (2, 5, [], [0, 20, 50, 80, 100])       # oscillator between 0 and 100
ZERO = (0, 0, [0], [])                       # own pane with a line at 0
VOLUME = (128, 0, [], [])                    # volume pane

MAX_LINES = 16


class Record:
    def __init__(self, code, name, params=(), text=None, draw=SUB, caption=None, help="",
                 lines=None, flags=0):
        self.code = code
        self.name = name
        self.params = list(params)
        self.text = text
        self.draw = draw
        self.caption = caption
        self.help = help
        self.flags = NAME_MAY_BE_FUNC | flags
        self.lines = lines if lines is not None else output_lines(text)
        if self.text is None and not (self.flags & NATIVE):
            raise SystemExit("%s: a record without a text must be native" % code)


def output_lines(statements):
    """The output-line names the compiler gives a text: "" for unnamed ones."""
    names = []
    for statement in statements or []:
        m = re.match(r"\s*([^:=,()]+?)\s*:(?!=)", statement)
        if m:
            names.append(m.group(1))
        elif ":=" not in statement:
            names.append("")
    return names


def P(name, lo, hi, step, default):
    return (name, lo, hi, step, default)


def native(code, name, params, lines, help, draw=SUB):
    return Record(code, name, params, None, draw, None, help, lines, PROTECTED | NATIVE)


KINDS = [
    # kind 0
    [],
    # kind 1: overbought and oversold
    [
        Record("ACCER", "幅度涨速", [P("N", 1, 100, 1, 8)],
               ["ACCER:SLOPE(CLOSE,N)/CLOSE"],
               help="收盘价N日线性回归斜率与收盘价之比,反映价格上涨的速度."),
        Record("ADTM", "动态买卖气指标", [P("N", 1, 100, 1, 23), P("M", 1, 100, 1, 8)],
               ["DTM:=IF(OPEN<=REF(OPEN,1),0,MAX((HIGH-OPEN),(OPEN-REF(OPEN,1))))",
                "DBM:=IF(OPEN>=REF(OPEN,1),0,MAX((OPEN-LOW),(OPEN-REF(OPEN,1))))",
                "STM:=SUM(DTM,N)",
                "SBM:=SUM(DBM,N)",
                "ADTM:IF(STM>SBM,(STM-SBM)/STM,IF(STM=SBM,0,(STM-SBM)/SBM))",
                "MAADTM:MA(ADTM,M)"],
               help="以开盘价比较多空力量,ADTM在1和-1之间,向上越过0为多方占优."),
        Record("ATR", "真实波幅", [P("N", 1, 100, 1, 14)],
               ["MTR:MAX(MAX((HIGH-LOW),ABS(REF(CLOSE,1)-HIGH)),ABS(REF(CLOSE,1)-LOW))",
                "ATR:MA(MTR,N)"],
               help="真实波幅的N日平均,衡量价格波动的幅度."),
        native("BB", "布林极限", [P("M", 2, 60, 1, 6)], ["BB", "MA"],
               "收盘价相对布林通道的位置,0以下为超卖,100以上为超买."),
        Record("BIAS", "乖离率",
               [P("N1", 2, 250, 1, 6), P("N2", 2, 250, 1, 12), P("N3", 2, 250, 1, 24)],
               ["BIAS1:(CLOSE-MA(CLOSE,N1))/MA(CLOSE,N1)*100",
                "BIAS2:(CLOSE-MA(CLOSE,N2))/MA(CLOSE,N2)*100",
                "BIAS3:(CLOSE-MA(CLOSE,N3))/MA(CLOSE,N3)*100"],
               caption=["Param#1日乖离率;", "Param#2日乖离率;", "Param#3日乖离率;"],
               help="收盘价偏离移动平均的百分比,偏离过大时有回归平均的倾向."),
        Record("BIAS36", "三六乖离", [P("M", 1, 100, 1, 6)],
               ["BIAS36:MA(CLOSE,3)-MA(CLOSE,6)",
                "BIAS612:MA(CLOSE,6)-MA(CLOSE,12)",
                "MABIAS:MA(BIAS36,M)"],
               help="3日与6日、6日与12日平均的差,反映短期乖离."),
        Record("BIAS-QL", "乖离率-传统版", [P("N", 1, 100, 1, 6), P("M", 1, 100, 1, 6)],
               ["BIAS:(CLOSE-MA(CLOSE,N))/MA(CLOSE,N)*100",
                "BIASMA:MA(BIAS,M)"],
               help="N日乖离率及其M日平均."),
        Record("CCI", "商品路径指标", [P("N", 2, 100, 1, 14)],
               ["TYP:=(HIGH+LOW+CLOSE)/3",
                "CCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N))"],
               help="典型价偏离其平均的程度,100以上为超买,-100以下为超卖."),
        Record("DKX", "多空线", [P("M", 1, 100, 1, 10)],
               ["MID:=(3*CLOSE+LOW+OPEN+HIGH)/6",
                "DKX:(20*MID+19*REF(MID,1)+18*REF(MID,2)+17*REF(MID,3)+16*REF(MID,4)"
                "+15*REF(MID,5)+14*REF(MID,6)+13*REF(MID,7)+12*REF(MID,8)+11*REF(MID,9)"
                "+10*REF(MID,10)+9*REF(MID,11)+8*REF(MID,12)+7*REF(MID,13)+6*REF(MID,14)"
                "+5*REF(MID,15)+4*REF(MID,16)+3*REF(MID,17)+2*REF(MID,18)+REF(MID,19))/210",
                "MADKX:MA(DKX,M)"],
               help="20日加权平均的多空线,DKX上穿其平均为多头信号."),
        Record("KD", "随机指标KD",
               [P("N", 1, 100, 1, 9), P("M1", 2, 40, 1, 3), P("M2", 2, 40, 1, 3)],
               ["RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100",
                "K:SMA(RSV,M1,1)",
                "D:SMA(K,M2,1)"],
               draw=OSC, help="随机指标的K、D两线."),
        Record("KDJ", "随机指标",
               [P("N", 2, 90, 2, 9), P("M1", 2, 30, 1, 3), P("M2", 2, 30, 1, 3)],
               ["RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100",
                "K:SMA(RSV,M1,1)",
                "D:SMA(K,M2,1)",
                "J:3*K-2*D"],
               draw=OSC, caption=["天数:Param#1天;", "天数:Param#2天;", "天数:Param#3天;"],
               help="收盘价在N日高低区间中的位置经平滑而得,K上穿D为买入信号,"
                    "80以上超买,20以下超卖."),
        native("KDJ-QIM", "随机指标-传统版", [P("N", 2, 90, 1, 9), P("M", 2, 30, 1, 3)],
               ["K", "D", "J"], "以传统递推方式计算的随机指标.", draw=OSC),
        Record("LWR", "威廉指标LWR",
               [P("N", 1, 100, 1, 9), P("M1", 2, 40, 1, 3), P("M2", 2, 40, 1, 3)],
               ["RSV:=(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N))*100",
                "LWR1:SMA(RSV,M1,1)",
                "LWR2:SMA(LWR1,M2,1)"],
               draw=OSC, help="经平滑的威廉指标,数值越大越超卖."),
        Record("MARSI", "相对强弱平均线", [P("M1", 2, 100, 1, 10), P("M2", 2, 100, 1, 6)],
               ["DIF:=CLOSE-REF(CLOSE,1)",
                "VU:=IF(DIF>=0,DIF,0)",
                "VD:=IF(DIF<0,-DIF,0)",
                "MAU1:=MEMA(VU,M1)",
                "MAD1:=MEMA(VD,M1)",
                "MAU2:=MEMA(VU,M2)",
                "MAD2:=MEMA(VD,M2)",
                "RSI10:MA(100*MAU1/(MAU1+MAD1),M1)",
                "RSI6:MA(100*MAU2/(MAU2+MAD2),M2)"],
               draw=OSC, help="两条相对强弱指标的移动平均."),
        Record("MFI", "资金流量指标", [P("N", 2, 100, 1, 14)],
               ["TYP:=(HIGH+LOW+CLOSE)/3",
                "V1:=SUM(IF(TYP>REF(TYP,1),TYP*VOL,0),N)/SUM(IF(TYP<REF(TYP,1),TYP*VOL,0),N)",
                "MFI:100-(100/(1+V1))"],
               draw=OSC, help="以成交量加权的相对强弱,80以上超买,20以下超卖."),
        Record("MTM", "动量线", [P("N", 2, 120, 1, 12), P("M", 2, 60, 1, 6)],
               ["MTM:CLOSE-REF(CLOSE,N)",
                "MTMMA:MA(MTM,M)"],
               draw=ZERO, help="收盘价与N日前收盘价之差及其平均."),
        Record("OSC", "变动速率线", [P("N", 2, 100, 1, 20), P("M", 2, 100, 1, 6)],
               ["OSC:100*(CLOSE-MA(CLOSE,N))",
                "MAOSC:EXPMEMA(OSC,M)"],
               draw=ZERO, help="收盘价与其N日平均之差."),
        Record("ROC", "变动率指标", [P("N", 2, 120, 1, 12), P("M", 2, 60, 1, 6)],
               ["ROC:100*(CLOSE-REF(CLOSE,N))/REF(CLOSE,N)",
                "MAROC:MA(ROC,M)"],
               draw=ZERO, help="收盘价相对N日前的变动百分比."),
        Record("RSI", "相对强弱指标",
               [P("N1", 2, 120, 2, 6), P("N2", 2, 250, 2, 12), P("N3", 2, 500, 2, 24)],
               ["LC:=REF(CLOSE,1)",
                "RSI1:SMA(MAX(CLOSE-LC,0),N1,1)/SMA(ABS(CLOSE-LC),N1,1)*100",
                "RSI2:SMA(MAX(CLOSE-LC,0),N2,1)/SMA(ABS(CLOSE-LC),N2,1)*100",
                "RSI3:SMA(MAX(CLOSE-LC,0),N3,1)/SMA(ABS(CLOSE-LC),N3,1)*100"],
               draw=OSC, caption=["Param#1日RSI;", "Param#2日RSI;", "Param#3日RSI;"],
               help="上涨幅度在涨跌幅度中的比例,80以上超买,20以下超卖."),
        Record("SKDJ", "慢速随机指标", [P("N", 2, 90, 1, 9), P("M", 2, 30, 1, 3)],
               ["LOWV:=LLV(LOW,N)",
                "HIGHV:=HHV(HIGH,N)",
                "RSV:=EMA((CLOSE-LOWV)/(HIGHV-LOWV)*100,M)",
                "K:EMA(RSV,M)",
                "D:MA(K,M)"],
               draw=OSC, help="再经一次平滑的随机指标."),
        Record("UDL", "引力线",
               [P("N1", 1, 100, 1, 3), P("N2", 1, 100, 1, 5), P("N3", 1, 100, 1, 10),
                P("N4", 1, 100, 1, 20), P("M", 1, 100, 1, 6)],
               ["UDL:(MA(CLOSE,N1)+MA(CLOSE,N2)+MA(CLOSE,N3)+MA(CLOSE,N4))/4",
                "MAUDL:MA(UDL,M)"],
               help="四条均线的平均及其平均."),
        native("WIDTH", "极限宽", [P("M", 1, 60, 1, 6)], ["WIDTH", "MA"],
               "布林通道的宽度与中轨之比."),
        Record("WR", "威廉指标", [P("N", 2, 100, 1, 10), P("N1", 2, 100, 1, 6)],
               ["WR1:100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N))",
                "WR2:100*(HHV(HIGH,N1)-CLOSE)/(HHV(HIGH,N1)-LLV(LOW,N1))"],
               draw=OSC, help="收盘价离N日最高价的距离占N日波幅的比例,80以上超卖."),
    ],
    # kind 2: trend
    [
        native("ASI", "振动升降指标", [P("M", 2, 60, 1, 6)], ["ASI", "MA"],
               "以开高低收的关系累计的实际市场方向."),
        Record("CHO", "佳庆指标",
               [P("N1", 1, 100, 1, 10), P("N2", 1, 100, 1, 20), P("M", 1, 100, 1, 6)],
               ["MID:=SUM(VOL*(2*CLOSE-HIGH-LOW)/(HIGH+LOW),0)",
                "CHO:MA(MID,N1)-MA(MID,N2)",
                "MACHO:MA(CHO,M)"],
               draw=ZERO, help="累积派发线的快慢平均之差."),
        Record("CYE", "市场趋势", [],
               ["MAL:=MA(CLOSE,5)",
                "MAS:=MA(MA(CLOSE,20),5)",
                "CYEL:(MAL-REF(MAL,1))/REF(MAL,1)*100",
                "CYES:(MAS-REF(MAS,1))/REF(MAS,1)*100"],
               draw=ZERO, help="短期与长期均线的变化率."),
        Record("DMA", "平均差",
               [P("N1", 2, 60, 1, 10), P("N2", 2, 250, 1, 50), P("M", 2, 100, 1, 10)],
               ["DIF:MA(CLOSE,N1)-MA(CLOSE,N2)",
                "DIFMA:MA(DIF,M)"],
               draw=ZERO, help="短期与长期均线之差及其平均."),
        Record("DMI", "趋向指标", [P("N", 2, 90, 1, 14), P("M", 2, 60, 1, 6)],
               ["MTR:=SUM(MAX(MAX(HIGH-LOW,ABS(HIGH-REF(CLOSE,1))),ABS(LOW-REF(CLOSE,1))),N)",
                "HD:=HIGH-REF(HIGH,1)",
                "LD:=REF(LOW,1)-LOW",
                "DMP:=SUM(IF(HD>0&&HD>LD,HD,0),N)",
                "DMM:=SUM(IF(LD>0&&LD>HD,LD,0),N)",
                "PDI:DMP*100/MTR",
                "MDI:DMM*100/MTR",
                "ADX:MA(ABS(MDI-PDI)/(MDI+PDI)*100,M)",
                "ADXR:(ADX+REF(ADX,M))/2"],
               help="上升与下降动向的比较,PDI上穿MDI为买入信号,ADX表示趋势强度."),
        Record("DPO", "区间震荡线", [P("N", 1, 100, 1, 20), P("M", 1, 100, 1, 6)],
               ["DPO:CLOSE-REF(MA(CLOSE,N),N/2+1)",
                "MADPO:MA(DPO,M)"],
               draw=ZERO, help="收盘价与前移均线之差,去除长期趋势后的震荡."),
        Record("EMV", "简易波动指标", [P("N", 2, 90, 1, 14), P("M", 2, 60, 1, 9)],
               ["VOLUME:=MA(VOL,N)/VOL",
                "MID:=100*(HIGH+LOW-REF(HIGH+LOW,1))/(HIGH+LOW)",
                "EMV:MA(MID*VOLUME*(HIGH-LOW)/MA(HIGH-LOW,N),N)",
                "MAEMV:MA(EMV,M)"],
               draw=ZERO, help="以成交量衡量价格移动的难易."),
        Record("GDX", "轨道线", [P("N", 1, 100, 1, 30), P("M", 1, 100, 1, 9)],
               ["AA:=ABS((2*CLOSE+HIGH+LOW)/4-MA(CLOSE,N))/MA(CLOSE,N)",
                "JAX:DMA(CLOSE,AA)",
                "压力线:(1+M/100)*JAX",
                "支撑线:(1-M/100)*JAX"],
               draw=MAIN, help="以动态平均为中轴、上下M%为压力和支撑的轨道."),
        Record("JLHB", "绝路航标", [P("N", 1, 100, 1, 7), P("M", 1, 100, 1, 5)],
               ["VAR1:=(CLOSE-LLV(LOW,60))/(HHV(HIGH,60)-LLV(LOW,60))*80",
                "B:SMA(VAR1,N,1)",
                "VAR2:SMA(B,M,1)",
                "绝路航标:IF(CROSS(B,VAR2) AND B<40,50,0)"],
               help="低位金叉时给出航标信号."),
        Record("JS", "加速线",
               [P("N", 1, 100, 1, 5), P("M1", 1, 100, 1, 5), P("M2", 1, 100, 1, 10),
                P("M3", 1, 100, 1, 20)],
               ["JS:100*(CLOSE-REF(CLOSE,N))/(N*REF(CLOSE,N))",
                "MAJS1:MA(JS,M1)",
                "MAJS2:MA(JS,M2)",
                "MAJS3:MA(JS,M3)"],
               draw=ZERO, help="N日内每日平均涨幅及其平均."),
        Record("MACD", "平滑异同平均",
               [P("SHORT", 2, 200, 1, 12), P("LONG", 2, 200, 2, 26), P("MID", 2, 200, 1, 9)],
               ["DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG)",
                "DEA:EMA(DIF,MID)",
                "MACD:(DIF-DEA)*2,COLORSTICK"],
               draw=ZERO,
               caption=["Param#1日快线移动平均;", "Param#2日慢线移动平均;", "Param#3日移动平均;"],
               help="快慢指数平均之差DIF与其平均DEA,DIF上穿DEA为买入信号,"
                    "柱线为两者之差的两倍."),
        Record("QACD", "快速异同平均",
               [P("N1", 1, 100, 1, 12), P("N2", 1, 100, 1, 26), P("M", 1, 100, 1, 9)],
               ["DIF:EMA(CLOSE,N1)-EMA(CLOSE,N2)",
                "MACD:EMA(DIF,M)",
                "DDIF:DIF-MACD"],
               draw=ZERO, help="平滑异同平均的快速形式."),
        Record("TRIX", "三重指数平均线", [P("N", 3, 100, 1, 12), P("M", 1, 100, 1, 9)],
               ["MTR:=EMA(EMA(EMA(CLOSE,N),N),N)",
                "TRIX:(MTR-REF(MTR,1))/REF(MTR,1)*100",
                "MATRIX:MA(TRIX,M)"],
               draw=ZERO, help="三重指数平均的变化率,过滤短期波动."),
        Record("UOS", "终极指标",
               [P("N1", 1, 100, 1, 7), P("N2", 1, 100, 1, 14), P("N3", 1, 100, 1, 28),
                P("M", 1, 100, 1, 6)],
               ["TH:=MAX(HIGH,REF(CLOSE,1))",
                "TL:=MIN(LOW,REF(CLOSE,1))",
                "ACC1:=SUM(CLOSE-TL,N1)/SUM(TH-TL,N1)",
                "ACC2:=SUM(CLOSE-TL,N2)/SUM(TH-TL,N2)",
                "ACC3:=SUM(CLOSE-TL,N3)/SUM(TH-TL,N3)",
                "UOS:(ACC1*N2*N3+ACC2*N1*N3+ACC3*N1*N2)*100/(N1*N2+N1*N3+N2*N3)",
                "MAUOS:EXPMEMA(UOS,M)"],
               draw=OSC, help="三个周期的买盘力量加权平均."),
        Record("VMACD", "量平滑异同平均",
               [P("SHORT", 1, 100, 1, 12), P("LONG", 1, 100, 1, 26), P("MID", 1, 100, 1, 9)],
               ["DIF:EMA(VOL,SHORT)-EMA(VOL,LONG)",
                "DEA:EMA(DIF,MID)",
                "MACD:DIF-DEA,COLORSTICK"],
               draw=ZERO, help="成交量的平滑异同平均."),
        Record("VPT", "量价曲线", [P("N", 1, 100, 1, 51), P("M", 1, 100, 1, 6)],
               ["VPT:SUM(VOL*(CLOSE-REF(CLOSE,1))/REF(CLOSE,1),N)",
                "MAVPT:MA(VPT,M)"],
               help="成交量乘以涨跌幅的累计."),
        Record("WVAD", "威廉变异离散量", [P("N", 2, 100, 1, 24), P("M", 2, 100, 1, 6)],
               ["WVAD:SUM((CLOSE-OPEN)/(HIGH-LOW)*VOL,N)/10000",
                "MAWVAD:MA(WVAD,M)"],
               draw=ZERO, help="以收开价差在波幅中的比例加权的成交量累计."),
    ],
    # kind 3: energy
    [
        Record("BRAR", "情绪指标", [P("N", 2, 120, 1, 26)],
               ["BR:SUM(MAX(0,HIGH-REF(CLOSE,1)),N)/SUM(MAX(0,REF(CLOSE,1)-LOW),N)*100",
                "AR:SUM(HIGH-OPEN,N)/SUM(OPEN-LOW,N)*100"],
               help="AR为人气指标,BR为意愿指标,均以100为多空平衡."),
        Record("CR", "带状能量线",
               [P("N", 5, 300, 1, 26), P("M1", 1, 100, 1, 10), P("M2", 1, 100, 1, 20),
                P("M3", 1, 100, 1, 40), P("M4", 1, 100, 1, 62)],
               ["MID:=REF(HIGH+LOW,1)/2",
                "CR:SUM(MAX(0,HIGH-MID),N)/SUM(MAX(0,MID-LOW),N)*100",
                "MA1:REF(MA(CR,M1),M1/2.5+1)",
                "MA2:REF(MA(CR,M2),M2/2.5+1)",
                "MA3:REF(MA(CR,M3),M3/2.5+1)",
                "MA4:REF(MA(CR,M4),M4/2.5+1)"],
               help="以前一日中间价为基准的多空力量比及其前移平均."),
        Record("MASS", "梅斯线",
               [P("N1", 2, 100, 1, 9), P("N2", 2, 100, 1, 25), P("M", 1, 100, 1, 6)],
               ["MASS:SUM(MA(HIGH-LOW,N1)/MA(MA(HIGH-LOW,N1),N1),N2)",
                "MAMASS:MA(MASS,M)"],
               help="波幅的平均比值之和,判断趋势反转."),
        native("NVI", "负成交量", [P("平均线参数", 2, 120, 1, 72)], ["NVI", "MA"],
               "成交量减少时价格的累计变化."),
        Record("PCNT", "幅度比", [P("M", 1, 100, 1, 5)],
               ["PCNT:(CLOSE-REF(CLOSE,1))/CLOSE*100",
                "MAPCNT:EXPMEMA(PCNT,M)"],
               draw=ZERO, help="每日涨跌幅占收盘价的百分比."),
        Record("PSY", "心理线", [P("N", 2, 100, 1, 12), P("M", 2, 100, 1, 6)],
               ["PSY:COUNT(CLOSE>REF(CLOSE,1),N)/N*100",
                "PSYMA:MA(PSY,M)"],
               draw=OSC, help="N日内上涨天数的百分比."),
        native("PVI", "正成交量", [P("平均线参数", 2, 250, 1, 72)], ["PVI", "MA"],
               "成交量增加时价格的累计变化."),
        Record("VR", "成交量变异率", [P("N", 2, 100, 1, 26), P("M", 2, 100, 1, 6)],
               ["TH:=SUM(IF(CLOSE>REF(CLOSE,1),VOL,0),N)",
                "TL:=SUM(IF(CLOSE<REF(CLOSE,1),VOL,0),N)",
                "TQ:=SUM(IF(CLOSE=REF(CLOSE,1),VOL,0),N)",
                "VR:100*(TH*2+TQ)/(TL*2+TQ)",
                "MAVR:MA(VR,M)"],
               help="上涨日与下跌日成交量之比."),
        Record("WAD", "威廉多空力度线", [P("M", 1, 100, 1, 30)],
               ["MIDA:=CLOSE-MIN(REF(CLOSE,1),LOW)",
                "MIDB:=IF(CLOSE<REF(CLOSE,1),CLOSE-MAX(REF(CLOSE,1),HIGH),0)",
                "WAD:SUM(IF(CLOSE>REF(CLOSE,1),MIDA,MIDB),0)",
                "MAWAD:MA(WAD,M)"],
               help="累计的多空力度."),
    ],
    # kind 4: volume
    [
        Record("AMO", "成交金额", [P("M1", 2, 500, 1, 5), P("M2", 2, 500, 1, 10)],
               ["AMOW:AMOUNT/10000.0,VOLSTICK",
                "AMO1:MA(AMOW,M1)",
                "AMO2:MA(AMOW,M2)"],
               draw=VOLUME, help="成交金额(万元)及其平均."),
        Record("HSL", "换手率", [P("N", 1, 100, 1, 5)],
               ["HSL:100*VOL/CAPITAL,VOLSTICK",
                "MAHSL:MA(HSL,N)"],
               draw=VOLUME, help="成交量占流通股本的百分比及其平均."),
        Record("OBV", "累积能量线", [P("M", 2, 100, 1, 30)],
               ["VA:=IF(CLOSE>REF(CLOSE,1),VOL,-VOL)",
                "OBV:SUM(IF(CLOSE=REF(CLOSE,1),0,VA),0)",
                "MAOBV:MA(OBV,M)"],
               help="上涨日加、下跌日减成交量的累计."),
        Record("VOL", "成交量", [P("M1", 2, 500, 1, 5), P("M2", 2, 500, 1, 10)],
               ["VOLUME:VOL,VOLSTICK",
                "MAVOL1:MA(VOLUME,M1)",
                "MAVOL2:MA(VOLUME,M2)"],
               draw=VOLUME, caption=["Param#1日均量;", "Param#2日均量;"],
               help="成交量柱线及其两条平均线."),
        Record("VRSI", "相对强弱量",
               [P("N1", 2, 100, 1, 6), P("N2", 2, 100, 1, 12), P("N3", 2, 100, 1, 24)],
               ["LV:=REF(VOL,1)",
                "RSI1:SMA(MAX(VOL-LV,0),N1,1)/SMA(ABS(VOL-LV),N1,1)*100",
                "RSI2:SMA(MAX(VOL-LV,0),N2,1)/SMA(ABS(VOL-LV),N2,1)*100",
                "RSI3:SMA(MAX(VOL-LV,0),N3,1)/SMA(ABS(VOL-LV),N3,1)*100"],
               draw=OSC, help="成交量的相对强弱指标."),
    ],
    # kind 5: moving averages
    [
        Record("分时图", "分时走势", [],
               ["分时线:CLOSE,COLORWHITE",
                "均价线:ZSTJJ,COLORYELLOW"],
               draw=MAIN, help="分时走势的价格线与均价线."),
        Record("裸K线", "K线(不叠加指标)", [],
               ["收盘价:CLOSE,NODRAW"],
               draw=MAIN, help="只显示K线,不叠加任何指标线."),
        Record("ACD", "升降线", [P("M", 1, 100, 1, 20)],
               ["LC:=REF(CLOSE,1)",
                "DIF:=CLOSE-IF(CLOSE>LC,MIN(LOW,LC),MAX(HIGH,LC))",
                "ACD:SUM(IF(CLOSE=LC,0,DIF),0)",
                "MAACD:EXPMEMA(ACD,M)"],
               help="收盘价相对真实高低点的累计升降."),
        Record("AMV", "成本价均线",
               [P("M1", 1, 100, 1, 5), P("M2", 1, 100, 1, 13), P("M3", 1, 100, 1, 34),
                P("M4", 1, 200, 1, 60)],
               ["AMOV:=VOL*(OPEN+CLOSE)/2",
                "AMV1:SUM(AMOV,M1)/SUM(VOL,M1)",
                "AMV2:SUM(AMOV,M2)/SUM(VOL,M2)",
                "AMV3:SUM(AMOV,M3)/SUM(VOL,M3)",
                "AMV4:SUM(AMOV,M4)/SUM(VOL,M4)"],
               draw=MAIN, help="以成交量加权的成本价均线."),
        Record("BBI", "多空指标",
               [P("M1", 1, 100, 1, 3), P("M2", 1, 100, 1, 6), P("M3", 1, 100, 1, 12),
                P("M4", 1, 100, 1, 24)],
               ["BBI:(MA(CLOSE,M1)+MA(CLOSE,M2)+MA(CLOSE,M3)+MA(CLOSE,M4))/4"],
               draw=MAIN, help="四条均线的平均,收盘价在其上为多头."),
        Record("BBIBOLL", "多空布林线", [P("N", 1, 100, 1, 11), P("M", 1, 100, 1, 6)],
               ["CV:=CLOSE",
                "BBIBOLL:(MA(CV,3)+MA(CV,6)+MA(CV,12)+MA(CV,24))/4",
                "UPR:BBIBOLL+M*STD(BBIBOLL,N)",
                "DWN:BBIBOLL-M*STD(BBIBOLL,N)"],
               draw=MAIN, help="以多空指标为中轨的布林通道."),
        Record("EXPMA", "指数平均线", [P("M1", 1, 1000, 1, 12), P("M2", 1, 1000, 1, 50)],
               ["EXP1:EMA(CLOSE,M1)",
                "EXP2:EMA(CLOSE,M2)"],
               draw=MAIN, caption=["Param#1日指数平均;", "Param#2日指数平均;"],
               help="收盘价的两条指数平均线."),
        Record("EXPMA_S", "指数平均线-副图", [P("M1", 1, 1000, 1, 12), P("M2", 1, 1000, 1, 50)],
               ["EXP1:EMA(CLOSE,M1)",
                "EXP2:EMA(CLOSE,M2)"],
               caption=["Param#1日指数平均;", "Param#2日指数平均;"],
               help="指数平均线,画在单独的窗口中."),
        Record("GMMA", "顾比均线", [],
               ["MA3:EMA(CLOSE,3)", "MA5:EMA(CLOSE,5)", "MA8:EMA(CLOSE,8)",
                "MA10:EMA(CLOSE,10)", "MA12:EMA(CLOSE,12)", "MA15:EMA(CLOSE,15)",
                "MA30:EMA(CLOSE,30)", "MA35:EMA(CLOSE,35)", "MA40:EMA(CLOSE,40)",
                "MA45:EMA(CLOSE,45)", "MA50:EMA(CLOSE,50)", "MA60:EMA(CLOSE,60)"],
               draw=MAIN, help="六条短期与六条长期指数平均线."),
        Record("HMA", "高价平均线", [P("M", 1, 1000, 1, 6)],
               ["HMA:MA(HIGH,M)"],
               draw=MAIN, help="最高价的M日平均."),
        Record("LMA", "低价平均线", [P("M", 1, 1000, 1, 6)],
               ["LMA:MA(LOW,M)"],
               draw=MAIN, help="最低价的M日平均."),
        Record("MA", "均线",
               [P("M1", 0, 1000, 1, 5), P("M2", 0, 1000, 1, 10), P("M3", 0, 1000, 1, 20),
                P("M4", 0, 1000, 1, 60), P("M5", 0, 1000, 1, 0), P("M6", 0, 1000, 1, 0),
                P("M7", 0, 1000, 1, 0)],
               ["MA1:MA(CLOSE,M1)", "MA2:MA(CLOSE,M2)", "MA3:MA(CLOSE,M3)",
                "MA4:MA(CLOSE,M4)", "MA5:MA(CLOSE,M5)", "MA6:MA(CLOSE,M6)",
                "MA7:MA(CLOSE,M7)"],
               draw=MAIN,
               caption=["Param#%d日均线;" % k for k in range(1, 8)],
               help="收盘价的简单移动平均线,参数为0的线不画."),
        Record("VMA", "变异平均线",
               [P("M1", 1, 1000, 1, 6), P("M2", 1, 1000, 1, 12), P("M3", 1, 1000, 1, 30),
                P("M4", 1, 1000, 1, 72), P("M5", 1, 1000, 1, 144), P("M6", 1, 1000, 1, 288)],
               ["VV:=(HIGH+OPEN+LOW+CLOSE)/4",
                "MA1:MA(VV,M1)", "MA2:MA(VV,M2)", "MA3:MA(VV,M3)",
                "MA4:MA(VV,M4)", "MA5:MA(VV,M5)", "MA6:MA(VV,M6)"],
               draw=MAIN, help="开高低收平均价的移动平均."),
    ],
    # kind 6: charts
    [
        Record("PUCU", "普通K线", [],
               ["DRAWKLINE(HIGH,OPEN,LOW,CLOSE)"],
               draw=MAIN, help="按开高低收画出普通K线."),
        native("ZXNH", "直线拟合", [], ["ZXNH"],
               "在停损转向线两侧的走势中标出转折点.", draw=MAIN),
    ],
    # kind 7: paths
    [
        Record("BOLL", "布林线", [P("M", 2, 999, 2, 20)],
               ["BOLL:MA(CLOSE,M)",
                "UB:BOLL+2*STD(CLOSE,M)",
                "LB:BOLL-2*STD(CLOSE,M)"],
               draw=BAND, caption=["Param#1日布林线;"],
               help="以M日均线为中轨、上下两倍标准差为轨道,价格多在轨道内运行."),
        native("BOLL-M", "布林线-传统版", [P("M", 2, 999, 1, 20)], ["BOLL", "UB", "LB"],
               "以传统递推方式计算的布林线.", draw=BAND),
        Record("ENE", "轨道线",
               [P("N", 2, 120, 1, 25), P("M1", 2, 120, 1, 6), P("M2", 2, 120, 1, 6)],
               ["UPPER:(1+M1/100)*MA(CLOSE,N)",
                "LOWER:(1-M2/100)*MA(CLOSE,N)",
                "ENE:(UPPER+LOWER)/2"],
               draw=MAIN, help="均线上下各偏离一定比例的轨道."),
        Record("MIKE", "麦克支撑压力", [P("N", 2, 200, 1, 10)],
               ["HLC:=REF(MA((HIGH+LOW+CLOSE)/3,N),1)",
                "HV:=EMA(HHV(HIGH,N),3)",
                "LV:=EMA(LLV(LOW,N),3)",
                "STOR:EMA(2*HV-LV,3)",
                "MIDR:EMA(HLC+HV-LV,3)",
                "WEKR:EMA(HLC*2-LV,3)",
                "WEKS:EMA(HLC*2-HV,3)",
                "MIDS:EMA(HLC-HV+LV,3)",
                "STOS:EMA(2*LV-HV,3)"],
               draw=MAIN, help="三条压力线与三条支撑线."),
        Record("PBX", "瀑布线",
               [P("M1", 1, 100, 1, 4), P("M2", 1, 100, 1, 6), P("M3", 1, 100, 1, 9),
                P("M4", 1, 100, 1, 13), P("M5", 1, 100, 1, 18), P("M6", 1, 100, 1, 24)],
               ["PBX1:(EMA(CLOSE,M1)+MA(CLOSE,M1*2)+MA(CLOSE,M1*4))/3",
                "PBX2:(EMA(CLOSE,M2)+MA(CLOSE,M2*2)+MA(CLOSE,M2*4))/3",
                "PBX3:(EMA(CLOSE,M3)+MA(CLOSE,M3*2)+MA(CLOSE,M3*4))/3",
                "PBX4:(EMA(CLOSE,M4)+MA(CLOSE,M4*2)+MA(CLOSE,M4*4))/3",
                "PBX5:(EMA(CLOSE,M5)+MA(CLOSE,M5*2)+MA(CLOSE,M5*4))/3",
                "PBX6:(EMA(CLOSE,M6)+MA(CLOSE,M6*2)+MA(CLOSE,M6*4))/3"],
               draw=MAIN, help="六条非线性均线,发散时趋势明确."),
        Record("XS", "薛斯通道", [P("N", 1, 100, 1, 13)],
               ["VAR2:=CLOSE*VOL",
                "VAR3:=EMA((EMA(VAR2,3)/EMA(VOL,3)+EMA(VAR2,6)/EMA(VOL,6)"
                "+EMA(VAR2,12)/EMA(VOL,12)+EMA(VAR2,24)/EMA(VOL,24))/4,N)",
                "SUP:1.06*VAR3",
                "SDN:VAR3*0.94",
                "VAR4:=EMA(CLOSE,9)",
                "LUP:EMA(VAR4*1.14,5)",
                "LDN:EMA(VAR4*0.86,5)"],
               draw=MAIN, flags=PROTECTED,
               help="短期通道与长期通道,短期通道在长期通道下沿时为低吸区域."),
        Record("XS2", "薛斯通道II", [P("N", 1, 200, 1, 102), P("M", 1, 100, 1, 7)],
               ["AA:=MA((2*CLOSE+HIGH+LOW)/4,5)",
                "通道1:AA*N/100",
                "通道2:AA*(200-N)/100",
                "CC:=ABS((2*CLOSE+HIGH+LOW)/4-MA(CLOSE,20))/MA(CLOSE,20)",
                "DD:=DMA(CLOSE,CC)",
                "通道3:(1+M/100)*DD",
                "通道4:(1-M/100)*DD"],
               draw=MAIN, help="以均价为基础的两组通道."),
        Record("ENE-S", "轨道线-短线",
               [P("N", 2, 120, 1, 10), P("M1", 2, 120, 1, 3), P("M2", 2, 120, 1, 3)],
               ["UPPER:(1+M1/100)*MA(CLOSE,N)",
                "LOWER:(1-M2/100)*MA(CLOSE,N)",
                "ENE:(UPPER+LOWER)/2"],
               draw=MAIN, help="短周期、窄幅的轨道线."),
    ],
    # kind 8: stops
    [
        native("SAR", "抛物线指标",
               [P("天数参数", 2, 120, 1, 4), P("加速因子参数", 1, 120, 1, 2),
                P("加速因子增量", 1, 120, 1, 2), P("反向临界参数", 1, 120, 1, 20)],
               ["SAR"], "随价格加速移动的停损转向点.", draw=MAIN),
        native("VTY", "价格变异率",
               [P("天数参数", 2, 120, 1, 4), P("反向临界参数", 1, 120, 1, 20)],
               ["VTY"], "以真实波幅的一定比例跟随收盘价的停损线.", draw=MAIN),
    ],
    # kind 9
    [],
    # kind 10
    [
        Record("SG-NDB", "神系脑电波", [P("M1", 2, 120, 1, 5), P("M2", 2, 120, 1, 10)],
               ["X:=SUM(2*CLOSE-HIGH-LOW,0)",
                "SGNDB:X",
                "MA1:MA(X,M1)",
                "MA2:MA(X,M2)"],
               help="收盘价相对最高价与最低价的累计位置及其两条平均."),
    ],
    # kind 11
    [
        Record("ADVOL", "龙系离散量", [P("M", 1, 100, 1, 30)],
               ["ADVOL:SUM(((CLOSE-LOW)-(HIGH-CLOSE))/(HIGH-LOW)*VOL/10000,0)",
                "MAADVOL:MA(ADVOL,M)"],
               help="按收盘价在当日波幅中的位置分配成交量的累计."),
        Record("LON", "龙系长线", [P("N", 1, 100, 1, 10)],
               ["LC:=REF(CLOSE,1)",
                "VID:=SUM(VOL,2)/(((HHV(HIGH,2)-LLV(LOW,2)))*100)",
                "RC:=(CLOSE-LC)*VID",
                "LONG:=SUM(RC,0)",
                "DIFF:=SMA(LONG,10,1)",
                "DEA:=SMA(LONG,20,1)",
                "LON:DIFF-DEA",
                "LONMA:MA(LON,N)",
                "LONT:LON,COLORSTICK"],
               draw=ZERO, help="量价累计的长线趋势,LON上穿其平均为中长线买入信号."),
        Record("SHT", "龙系短线", [P("N", 1, 100, 1, 5)],
               ["VAR1:=MA((VOL-REF(VOL,1))/REF(VOL,1),5)",
                "VAR2:=(CLOSE-MA(CLOSE,24))/MA(CLOSE,24)*100",
                "MY:=SMA(VAR2*(1+VAR1),2,1)",
                "SHT:MY,COLORSTICK",
                "SHTMA:MA(SHT,N)"],
               draw=ZERO, help="量增加权的短线乖离."),
        Record("SLZT", "神龙在天", [P("N", 2, 200, 1, 20)],
               ["MID:=EMA(CLOSE,N)",
                "龙头:MID+2*STD(CLOSE,N)",
                "龙身:MID",
                "龙尾:MID-2*STD(CLOSE,N)"],
               draw=MAIN, help="以指数平均为龙身、上下两倍标准差为龙头与龙尾的通道."),
        Record("ZLJC", "主力进出", [],
               ["VAR1:=(CLOSE+LOW+HIGH)/3",
                "VAR2:=SUM(((VAR1-REF(LOW,1))-(HIGH-VAR1))*VOL/100000/(HIGH-LOW),0)",
                "VAR3:=EMA(VAR2,1)",
                "JCS:VAR3",
                "JCM:MA(VAR3,12)",
                "JCL:MA(VAR3,26)"],
               help="主力资金的进出,三线向上为主力进场."),
        Record("ZLMM", "主力买卖", [],
               ["LC:=REF(CLOSE,1)",
                "RSI2:=SMA(MAX(CLOSE-LC,0),12,1)/SMA(ABS(CLOSE-LC),12,1)*100",
                "RSI3:=SMA(MAX(CLOSE-LC,0),18,1)/SMA(ABS(CLOSE-LC),18,1)*100",
                "MMS:MA(3*RSI2-2*SMA(MAX(CLOSE-LC,0),16,1)/SMA(ABS(CLOSE-LC),16,1)*100,3)",
                "MMM:EMA(MMS,8)",
                "MML:MA(3*RSI3-2*SMA(MAX(CLOSE-LC,0),12,1)/SMA(ABS(CLOSE-LC),12,1)*100,5)"],
               draw=OSC, help="短、中、长三条主力买卖线."),
    ],
    # kind 12
    [
        Record("CYW", "主力控盘", [],
               ["VAR1:=CLOSE-LOW",
                "VAR2:=HIGH-LOW",
                "VAR3:=CLOSE-HIGH",
                "VAR4:=IF(HIGH>LOW,(VAR1/VAR2+VAR3/VAR2)*VOL,0)",
                "CYW:SUM(VAR4,10)/10000,COLORSTICK"],
               draw=ZERO, help="10日内按收盘位置分配的成交量之和,红柱为主力控盘."),
    ],
    # kind 13: others
    [
        Record("CDP-STD", "逆势操作-标准版", [],
               ["CH:=REF(HIGH,1)",
                "CL:=REF(LOW,1)",
                "CC:=REF(CLOSE,1)",
                "CDP:(CH+CL+CC)/3",
                "AH:2*CDP+CH-2*CL",
                "NH:CDP+CDP-CL",
                "NL:CDP+CDP-CH",
                "AL:2*CDP-2*CH+CL"],
               draw=MAIN, help="以前一日价格算出的最高值、近高值、近低值与最低值."),
        Record("CJDX", "超级短线", [],
               ["VAR1:=(2*CLOSE+HIGH+LOW)/4",
                "VAR2:=EMA(EMA(EMA(VAR1,4),4),4)",
                "J:(VAR2-REF(VAR2,1))/REF(VAR2,1)*100,COLORSTICK",
                "D:MA(J,3)",
                "X:MA(J,1)"],
               draw=ZERO, help="三重平滑均价的变化率,用于短线进出."),
        Record("HISV", "历史波动率", [P("N", 2, 250, 1, 60), P("M", 1, 100, 1, 10)],
               ["HISV:STDP(LN(CLOSE/REF(CLOSE,1)),N)*SQRT(250)*100",
                "MAHISV:MA(HISV,M)"],
               help="N日对数收益率的标准差按250个交易日年化的百分比."),
        Record("JAX", "济安线", [P("N", 1, 100, 1, 30), P("M", 1, 100, 1, 10)],
               ["AA:=ABS((2*CLOSE+HIGH+LOW)/4-MA(CLOSE,N))/MA(CLOSE,N)",
                "JAX:DMA((2*CLOSE+LOW+HIGH)/4,AA)",
                "MAJAX:MA(JAX,M)"],
               draw=MAIN, help="以偏离程度为权重的动态平均线."),
        Record("JFZX", "价峰走向", [P("N", 2, 250, 1, 20)],
               ["上峰:HHV(HIGH,N)",
                "下谷:LLV(LOW,N)",
                "中轴:(上峰+下谷)/2"],
               draw=MAIN, help="N日最高价、最低价及其中轴."),
        Record("LHXJ", "猎狐先觉", [P("N", 1, 100, 1, 10)],
               ["VAR1:=(CLOSE+LOW+HIGH)/3",
                "VAR2:=SUM(((VAR1-REF(LOW,1))-(HIGH-VAR1))*VOL/100000/(HIGH-LOW),0)",
                "VAR3:=EMA(VAR2,1)",
                "LHXJ:VAR3-MA(VAR3,N),COLORSTICK"],
               draw=ZERO, help="资金累计线与其平均之差,红柱为资金流入."),
        Record("LYJH", "猎鹰歼狐", [P("N", 2, 100, 1, 36), P("M", 2, 100, 1, 9)],
               ["VAR1:=(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N))*100",
                "做空能量:SMA(VAR1,2,1)",
                "VAR2:=(CLOSE-LLV(LOW,M))/(HHV(HIGH,M)-LLV(LOW,M))*100",
                "做多能量:SMA(VAR2,5,1)"],
               draw=OSC, help="做多与做空两条能量线,做多能量上穿做空能量为买入信号."),
        native("NDB", "脑电波", [P("M1", 2, 120, 1, 5), P("M2", 2, 120, 1, 10)],
               ["NDB", "MA1", "MA2"], "按涨跌停修正的收盘价相对高低点的累计."),
        Record("PRICEV", "价格波动率", [P("N", 2, 250, 1, 20), P("M", 1, 100, 1, 6)],
               ["PRICEV:STD(CLOSE,N)/MA(CLOSE,N)*100",
                "MAPV:MA(PRICEV,M)"],
               help="N日收盘价标准差占平均的百分比."),
        native("SC", "三叉", [], ["SC"], "均线、均量与平滑异同平均交叉的加权计分."),
        Record("TBP-STD", "趋势平衡点-标准版", [],
               ["MTM1:=CLOSE-REF(CLOSE,2)",
                "TBP:REF(CLOSE,1)+IF(MTM1>0,MIN(REF(MTM1,1),REF(MTM1,2)),"
                "MAX(REF(MTM1,1),REF(MTM1,2)))",
                "多头止损:(HIGH+LOW+CLOSE)/3-(HIGH-LOW)",
                "空头止损:(HIGH+LOW+CLOSE)/3+(HIGH-LOW)"],
               draw=MAIN, help="以两日动量算出的趋势平衡点及多空止损价."),
        Record("XT", "相对强度", [P("N", 1, 100, 1, 10)],
               ["XT:CLOSE/INDEXC*1000",
                "MAXT:MA(XT,N)"],
               help="收盘价与大盘收盘价之比,向上表示强于大盘."),
    ],
    # kind 14: featured
    [
        Record("AROON", "阿隆指标", [P("N", 1, 100, 1, 25)],
               ["上轨:(N-HHVBARS(HIGH,N))/N*100",
                "下轨:(N-LLVBARS(LOW,N))/N*100"],
               draw=OSC, help="N日内创新高与创新低距今的时间,上轨在下轨之上为上升趋势."),
        Record("CFJT", "财富阶梯", [P("N1", 1, 100, 1, 10), P("N2", 1, 100, 1, 21)],
               ["A1:=EMA(CLOSE,N1)",
                "A2:=EMA(CLOSE,N2)",
                "STICKLINE(A1>=A2,A1,A2,8,0),COLORRED",
                "STICKLINE(A1<A2,A1,A2,8,0),COLORGREEN"],
               draw=MAIN, help="快慢指数平均之间画出阶梯,红色为多头,绿色为空头."),
        Record("CPBS", "操盘BS点", [],
               ["BU:=CROSS(HIGH,SAR(3,1,20))",
                "SEL:=CROSS(SAR(3,1,20),LOW)",
                "DRAWTEXT(BU,LOW,'B'),COLORYELLOW,LINETHICK2",
                "DRAWTEXT(SEL,1.01*HIGH,'S'),COLORGREEN,LINETHICK2"],
               draw=MAIN, flags=TEXT_ARGS,
               help="价格上穿抛物转向线处标B,下穿处标S."),
        Record("DKCOL", "多空彩色K线", [P("N", 1, 250, 1, 20)],
               ["MA1:=MA(CLOSE,N)",
                "STICKLINE(CLOSE>=MA1,OPEN,CLOSE,2,0),COLORRED",
                "STICKLINE(CLOSE<MA1,OPEN,CLOSE,2,0),COLORCYAN"],
               draw=MAIN, help="收盘价在N日均线之上的K线画红色,之下画青色."),
        Record("FKX", "风控线", [P("N", 2, 100, 1, 22), P("M", 1, 10, 1, 3)],
               ["TR1:=MAX(MAX(HIGH-LOW,ABS(REF(CLOSE,1)-HIGH)),ABS(REF(CLOSE,1)-LOW))",
                "FKX:HHV(CLOSE,N)-M*MA(TR1,N)"],
               draw=MAIN, help="N日最高收盘价减去M倍平均真实波幅,收盘价跌破为离场信号."),
        Record("GSTQ", "股市天气", [],
               ["MA5:=MA(CLOSE,5)",
                "MA10:=MA(CLOSE,10)",
                "MA20:=MA(CLOSE,20)",
                "TTT1:=IF(CLOSE>MA5,1,0)",
                "TTT2:=IF(CLOSE>MA10,1,0)",
                "TTT3:=IF(CLOSE>MA20,1,0)",
                "MMM1:=IF(CLOSE>SAR.SAR,1,0)",
                "MMM2:=IF(MA5>MA10,1,0)",
                "MMM3:=IF(MA10>MA20,1,0)",
                "仓位策略:TTT1+TTT2+TTT3,NODRAW,COLORYELLOW",
                "安全分析:MMM1+MMM2+MMM3,NODRAW,COLORWHITE",
                "股市天气:仓位策略*0.5+安全分析*0.5"],
               flags=PROTECTED,
               help="以均线与抛物转向线计出仓位策略与安全分析,两者的平均为股市天气."),
        Record("WAVE", "波浪线", [P("N", 1, 100, 1, 10)],
               ["WAVE:ZIG(3,N)"],
               draw=MAIN, help="收盘价变动超过N%时转向的之字线,标出波浪的高低点."),
        Record("ZJFZ", "资金峰值", [P("N", 1, 100, 1, 10), P("M", 1, 100, 1, 6)],
               ["ZJ:=AMOUNT*(2*CLOSE-HIGH-LOW)/(HIGH-LOW)/10000",
                "ZJFZ:SUM(ZJ,N),COLORSTICK",
                "MAZJ:MA(ZJFZ,M)"],
               draw=ZERO, help="按收盘价位置分配的成交金额N日之和,红柱为资金净流入."),
    ],
]

COUNTS = [0, 23, 17, 9, 5, 13, 2, 8, 2, 0, 1, 6, 1, 12, 8]


def c_float(f):
    return repr(float(f)) + "f"


def lit(text):
    """A C literal of the text's GBK bytes; line breaks become escapes."""
    return literal(text).replace("\r", "\\r").replace("\n", "\\n")


def text_literal(text):
    return lit(text) if text else "nullptr"


def emit(out, kind, rec):
    mode, axis, addx, values = rec.draw
    lines = rec.lines
    if len(lines) > MAX_LINES:
        raise SystemExit("%s: too many lines" % rec.code)
    params = []
    for (name, lo, hi, step, default) in rec.params:
        params.append("{%s, %s, %s, %s, %s}" % (lit(name), c_float(lo), c_float(hi),
                                                c_float(step), c_float(default)))
    text = ";\r\n".join(rec.text) + ";" if rec.text else None
    if rec.caption is not None:
        caption = "\r\n".join(rec.caption)
    elif rec.params:
        caption = "\r\n".join("%s:Param#%d;" % (p[0], k + 1) for k, p in enumerate(rec.params))
    else:
        caption = None
    helptext = "%s(%s)\r\n%s" % (rec.code, rec.name, rec.help)
    fields = [
        lit(rec.code),
        lit(rec.name),
        str(kind),
        str(mode),
        str(axis),
        str(len(addx)),
        "{%s}" % ", ".join(c_float(f) for f in addx),
        "{%s}" % ", ".join(c_float(f) for f in values),
        str(len(rec.params)),
        "{%s}" % ", ".join(params),
        str(len(lines)),
        "{%s}" % ", ".join(lit(n) if n else '""' for n in lines),
        "0x%x" % rec.flags,
        text_literal(text),
        text_literal(caption),
        lit(helptext),
    ]
    out.append("{%s},  // %s %s" % (", ".join(fields), rec.code, rec.name))


def main():
    if [len(k) for k in KINDS] != COUNTS:
        raise SystemExit("kind counts %s" % [len(k) for k in KINDS])
    codes = [r.code for k in KINDS for r in k]
    if len(set(codes)) != len(codes):
        raise SystemExit("duplicate code names")
    out = [
        "// Generated by formula/tools/gen_builtin_formulas.py; edit the records there.",
        "// One initializer per built-in formula, kind 0 to kind 14 in group 0 order.",
        "// clang-format off",
    ]
    for kind, records in enumerate(KINDS):
        for rec in records:
            emit(out, kind, rec)
    # The output path may be given (the tree check writes elsewhere).
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "BuiltinFormulasData.inc")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
