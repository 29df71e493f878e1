// The texts of the built-in indicator formulas that the engine carries in the
// standard public forms, with their parameters, as a test fixture. GBK.
#pragma once

#include <string>
#include <vector>

struct BuiltinText {
    const char* pszCode;
    std::vector<std::string> params;
    const char* pszText;
    std::vector<std::string> lines;  // expected output-line names ("" unnamed)
};

inline const std::vector<BuiltinText>& BuiltinTexts() {
    static const std::vector<BuiltinText> s_texts = {
        {"MA",
         {"M1", "M2", "M3", "M4", "M5", "M6", "M7"},
         "MA1:MA(CLOSE,M1);\r\nMA2:MA(CLOSE,M2);\r\nMA3:MA(CLOSE,M3);\r\nMA4:MA(CLOSE,M4);\r\n"
         "MA5:MA(CLOSE,M5);\r\nMA6:MA(CLOSE,M6);\r\nMA7:MA(CLOSE,M7);",
         {"MA1", "MA2", "MA3", "MA4", "MA5", "MA6", "MA7"}},
        {"VOL",
         {"M1", "M2"},
         "VOLUME:VOL,VOLSTICK;\r\nMAVOL1:MA(VOLUME,M1);\r\nMAVOL2:MA(VOLUME,M2);",
         {"VOLUME", "MAVOL1", "MAVOL2"}},
        {"MACD",
         {"SHORT", "LONG", "MID"},
         "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:EMA(DIF,MID);\r\n"
         "MACD:(DIF-DEA)*2,COLORSTICK;",
         {"DIF", "DEA", "MACD"}},
        {"KDJ",
         {"N", "M1", "M2"},
         "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;\r\nK:SMA(RSV,M1,1);\r\n"
         "D:SMA(K,M2,1);\r\nJ:3*K-2*D;",
         {"K", "D", "J"}},
        {"RSI",
         {"N1", "N2", "N3"},
         "LC:=REF(CLOSE,1);\r\n"
         "RSI1:SMA(MAX(CLOSE-LC,0),N1,1)/SMA(ABS(CLOSE-LC),N1,1)*100;\r\n"
         "RSI2:SMA(MAX(CLOSE-LC,0),N2,1)/SMA(ABS(CLOSE-LC),N2,1)*100;\r\n"
         "RSI3:SMA(MAX(CLOSE-LC,0),N3,1)/SMA(ABS(CLOSE-LC),N3,1)*100;",
         {"RSI1", "RSI2", "RSI3"}},
        {"BOLL",
         {"M"},
         "BOLL:MA(CLOSE,M);\r\nUB:BOLL+2*STD(CLOSE,M);\r\nLB:BOLL-2*STD(CLOSE,M);",
         {"BOLL", "UB", "LB"}},
        {"CPBS",
         {},
         "BU:=CROSS(HIGH,SAR(3,1,20));\r\nSEL:=CROSS(SAR(3,1,20),LOW);\r\n"
         "DRAWTEXT(BU,LOW,'B'),COLORYELLOW,LINETHICK2;\r\n"
         "DRAWTEXT(SEL,1.01*HIGH,'S'),COLORGREEN,LINETHICK2;",
         {"", ""}},
        {"GSTQ",
         {},
         "MA5:=MA(CLOSE,5);\r\nMA10:=MA(CLOSE,10);\r\nMA20:=MA(CLOSE,20);\r\n"
         "TTT1:=IF(CLOSE>MA5,1,0);\r\nTTT2:=IF(CLOSE>MA10,1,0);\r\nTTT3:=IF(CLOSE>MA20,1,0);\r\n"
         "MMM1:=IF(CLOSE>SAR.SAR,1,0);\r\nMMM2:=IF(MA5>MA10,1,0);\r\nMMM3:=IF(MA10>MA20,1,0);\r\n"
         // 仓位策略 / 安全分析 / 股市天气
         "\xb2\xd6\xce\xbb\xb2\xdf\xc2\xd4:TTT1+TTT2+TTT3,NODRAW,COLORYELLOW;\r\n"
         "\xb0\xb2\xc8\xab\xb7\xd6\xce\xf6:MMM1+MMM2+MMM3,NODRAW,COLORWHITE;\r\n"
         "\xb9\xc9\xca\xd0\xcc\xec\xc6\xf8:\xb2\xd6\xce\xbb\xb2\xdf\xc2\xd4*0.5+"
         "\xb0\xb2\xc8\xab\xb7\xd6\xce\xf6*0.5;",
         {"\xb2\xd6\xce\xbb\xb2\xdf\xc2\xd4", "\xb0\xb2\xc8\xab\xb7\xd6\xce\xf6",
          "\xb9\xc9\xca\xd0\xcc\xec\xc6\xf8"}},
    };
    return s_texts;
}
