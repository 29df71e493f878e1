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
        // Further built-in indicators in their common public forms.
        {"BIAS",
         {"N1", "N2", "N3"},
         "BIAS1:(CLOSE-MA(CLOSE,N1))/MA(CLOSE,N1)*100;\r\n"
         "BIAS2:(CLOSE-MA(CLOSE,N2))/MA(CLOSE,N2)*100;\r\n"
         "BIAS3:(CLOSE-MA(CLOSE,N3))/MA(CLOSE,N3)*100;",
         {"BIAS1", "BIAS2", "BIAS3"}},
        {"CCI",
         {"N"},
         "TYP:=(HIGH+LOW+CLOSE)/3;\r\nCCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N));",
         {"CCI"}},
        {"ATR",
         {"N"},
         "MTR:MAX(MAX((HIGH-LOW),ABS(REF(CLOSE,1)-HIGH)),ABS(REF(CLOSE,1)-LOW));\r\n"
         "ATR:MA(MTR,N);",
         {"MTR", "ATR"}},
        {"DMI",
         {"N", "M"},
         "MTR:=SUM(MAX(MAX(HIGH-LOW,ABS(HIGH-REF(CLOSE,1))),ABS(LOW-REF(CLOSE,1))),N);\r\n"
         "HD:=HIGH-REF(HIGH,1);\r\nLD:=REF(LOW,1)-LOW;\r\n"
         "DMP:=SUM(IF(HD>0&&HD>LD,HD,0),N);\r\nDMM:=SUM(IF(LD>0&&LD>HD,LD,0),N);\r\n"
         "PDI:DMP*100/MTR;\r\nMDI:DMM*100/MTR;\r\n"
         "ADX:MA(ABS(MDI-PDI)/(MDI+PDI)*100,M);\r\nADXR:(ADX+REF(ADX,M))/2;",
         {"PDI", "MDI", "ADX", "ADXR"}},
        {"WR",
         {"N", "N1"},
         "WR1:100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N));\r\n"
         "WR2:100*(HHV(HIGH,N1)-CLOSE)/(HHV(HIGH,N1)-LLV(LOW,N1));",
         {"WR1", "WR2"}},
        {"SKDJ",
         {"N", "M"},
         "LOWV:=LLV(LOW,N);\r\nHIGHV:=HHV(HIGH,N);\r\n"
         "RSV:=EMA((CLOSE-LOWV)/(HIGHV-LOWV)*100,M);\r\nK:EMA(RSV,M);\r\nD:MA(K,M);",
         {"K", "D"}},
        {"MFI",
         {"N"},
         "TYP:=(HIGH+LOW+CLOSE)/3;\r\n"
         "V1:=SUM(IF(TYP>REF(TYP,1),TYP*VOL,0),N)/SUM(IF(TYP<REF(TYP,1),TYP*VOL,0),N);\r\n"
         "MFI:100-(100/(1+V1));",
         {"MFI"}},
        {"MTM", {"N", "M"}, "MTM:CLOSE-REF(CLOSE,N);\r\nMTMMA:MA(MTM,M);", {"MTM", "MTMMA"}},
        {"ROC",
         {"N", "M"},
         "ROC:100*(CLOSE-REF(CLOSE,N))/REF(CLOSE,N);\r\nMAROC:MA(ROC,M);",
         {"ROC", "MAROC"}},
        {"PSY",
         {"N", "M"},
         "PSY:COUNT(CLOSE>REF(CLOSE,1),N)/N*100;\r\nPSYMA:MA(PSY,M);",
         {"PSY", "PSYMA"}},
        {"TRIX",
         {"N", "M"},
         "MTR:=EMA(EMA(EMA(CLOSE,N),N),N);\r\nTRIX:(MTR-REF(MTR,1))/REF(MTR,1)*100;\r\n"
         "MATRIX:MA(TRIX,M);",
         {"TRIX", "MATRIX"}},
        {"DMA",
         {"N1", "N2", "M"},
         "DIF:MA(CLOSE,N1)-MA(CLOSE,N2);\r\nDIFMA:MA(DIF,M);",
         {"DIF", "DIFMA"}},
        {"EMV",
         {"N", "M"},
         "VOLUME:=MA(VOL,N)/VOL;\r\nMID:=100*(HIGH+LOW-REF(HIGH+LOW,1))/(HIGH+LOW);\r\n"
         "EMV:MA(MID*VOLUME*(HIGH-LOW)/MA(HIGH-LOW,N),N);\r\nMAEMV:MA(EMV,M);",
         {"EMV", "MAEMV"}},
        {"WVAD",
         {"N", "M"},
         "WVAD:SUM((CLOSE-OPEN)/(HIGH-LOW)*VOL,N)/10000;\r\nMAWVAD:MA(WVAD,M);",
         {"WVAD", "MAWVAD"}},
        {"BRAR",
         {"N"},
         "BR:SUM(MAX(0,HIGH-REF(CLOSE,1)),N)/SUM(MAX(0,REF(CLOSE,1)-LOW),N)*100;\r\n"
         "AR:SUM(HIGH-OPEN,N)/SUM(OPEN-LOW,N)*100;",
         {"BR", "AR"}},
        {"CR",
         {"N", "M1"},
         "MID:=REF(HIGH+LOW,1)/2;\r\n"
         "CR:SUM(MAX(0,HIGH-MID),N)/SUM(MAX(0,MID-LOW),N)*100;\r\n"
         "MA1:REF(MA(CR,M1),M1/2.5+1);",
         {"CR", "MA1"}},
        {"VR",
         {"N", "M"},
         "TH:=SUM(IF(CLOSE>REF(CLOSE,1),VOL,0),N);\r\nTL:=SUM(IF(CLOSE<REF(CLOSE,1),VOL,0),N);\r\n"
         "TQ:=SUM(IF(CLOSE=REF(CLOSE,1),VOL,0),N);\r\nVR:100*(TH*2+TQ)/(TL*2+TQ);\r\n"
         "MAVR:MA(VR,M);",
         {"VR", "MAVR"}},
        {"OBV",
         {"M"},
         "VA:=IF(CLOSE>REF(CLOSE,1),VOL,-VOL);\r\nOBV:SUM(IF(CLOSE=REF(CLOSE,1),0,VA),0);\r\n"
         "MAOBV:MA(OBV,M);",
         {"OBV", "MAOBV"}},
        {"AMO",
         {"M1", "M2"},
         "AMOW:AMOUNT/10000.0,VOLSTICK;\r\nAMO1:MA(AMOW,M1);\r\nAMO2:MA(AMOW,M2);",
         {"AMOW", "AMO1", "AMO2"}},
        {"BBI",
         {"M1", "M2", "M3", "M4"},
         "BBI:(MA(CLOSE,M1)+MA(CLOSE,M2)+MA(CLOSE,M3)+MA(CLOSE,M4))/4;",
         {"BBI"}},
        {"EXPMA", {"M1", "M2"}, "EXP1:EMA(CLOSE,M1);\r\nEXP2:EMA(CLOSE,M2);", {"EXP1", "EXP2"}},
        {"ENE",
         {"N", "M1", "M2"},
         "UPPER:(1+M1/100)*MA(CLOSE,N);\r\nLOWER:(1-M2/100)*MA(CLOSE,N);\r\n"
         "ENE:(UPPER+LOWER)/2;",
         {"UPPER", "LOWER", "ENE"}},
        {"MIKE",
         {"N"},
         "HLC:=REF(MA((HIGH+LOW+CLOSE)/3,N),1);\r\nHV:=EMA(HHV(HIGH,N),3);\r\n"
         "LV:=EMA(LLV(LOW,N),3);\r\nSTOR:EMA(2*HV-LV,3);\r\nMIDR:EMA(HLC+HV-LV,3);\r\n"
         "WEKR:EMA(HLC*2-LV,3);\r\nWEKS:EMA(HLC*2-HV,3);\r\nMIDS:EMA(HLC-HV+LV,3);\r\n"
         "STOS:EMA(2*LV-HV,3);",
         {"STOR", "MIDR", "WEKR", "WEKS", "MIDS", "STOS"}},
    };
    return s_texts;
}
