// EQimBaseInfoView: the base-information panel of the single-stock page.
// A price block at the top left (price, change line, note line and status
// marks), a header of caption/value pairs to its right and a grid of
// caption/value pairs below, laid out per security class by the hub's
// layout lists ("pos_%i" → EQimGgPzxx). The panel draws nothing itself: it
// is a container of NSLabelEx and QimNSImageView subviews placed by
// absolute frames (flipped), every size a PositionInfo metric, every
// colour a ColourInfo one.
//
// Tags: 0 price, 1 hidden change label, 2 change line, from 3 on odd tags
// captions and even tags values of position int((tag + 3) / 2) (7/8 and
// 9/10 are positions -5/-6 in the industry layout); 3598–3601 the extra
// column; 9900 the more label; 2001 the note line; 738, 740–743 the status
// marks; 901 the industry image; 3013 the header-only button; 7021/7022 the
// own-stock button.
//
// Values: ShowValue gives the text of an item key from a snapshot; prices
// take the snapshot's decimals held to 0–5 (HubDecimals) as a precision,
// never as part of a format text. Missing prices (not above 0.00001) never
// divide.
//
// clang-format off
// Selector                                        Method
// initWithFrame:sdkdelegatei:ZQCode:ZQSetcode:…  EQimBaseInfoView(…, kFull)
// initWithFrame2:sdkdelegatei:ZQCode:ZQSetcode:… EQimBaseInfoView(…, kBare)
// SetBaseLine:, initlabelEx, ResetLabel           SetBaseLine, initlabelEx, ResetLabel
// OnSubViewZxg, OnAddZxg, OnDelZxg                the same
// getOpenStatus:status:                           getOpenStatus
// showValue:valueinfo:                            showValue
// GetTextColor:valueinfo:, GetTextColor2:…        GetTextColor, GetTextColor2
// GetHqColor:, GetHqColor2: … GetHqColor4:        the same
// IsHaveYpFlag, GetBigSCType:                     the same
// showBase:gglb:zqlb:, showlabel:qqflag:          showBase, showlabel
// LoadPzxx, ResetPzxx, GetPosFromIndex:           the same
// IsGetLableInfo:, IsQqIndex:                     the same
// GetSpecCDRStr:, GetGDRDesByFlag:                the same
// GetSpecStr:status:hqinfo:, GetSpecStr2:         GetSpecStr, GetSpecStr2
// OnHQMmpRecive:Option:, SetBdPrice:              OnHQMmpRecive, SetBdPrice
// OnclickHy, GetHyName:, GetHyCode:               the same
// ReInit:ZQSetcode:defnum:resnum:                 ReInit
// reloadData, changeScheme, OnExtraBase           the same
// ResetExtra, OnclickBase, OnXcPk                 the same
// ResetSuperPKImage, GetDynaYTop                  the same
// clang-format on
//
// Ownership: the hub and the shell are process-wide and not owned; the
// delegates are not owned (the page owns the panel). The panel's
// registration for "Notification_ZXGChange" ends with it.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"
#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimBaseViews.h"

class ColourInfo;
class CustomSetting;
class EQimGgPzxx;
class PositionInfo;
class QIMCoreSDKDelegate;
class QimCore;
class QimVCProtocol;

// What the panel asks of its page.
class QimGgBaseDelegate {
public:
    virtual ~QimGgBaseDelegate() = default;
    virtual platform::CValue GetSecuAsDict1() = 0;
    virtual void OnSuperPK() = 0;
    virtual int64_t GetDelayHqNum() = 0;
    virtual int64_t GetDelayHqNum2() = 0;
    virtual bool IsDelayHqEx() = 0;
};

// Size requests of the panel.
class EbaseDelegate {
public:
    virtual ~EbaseDelegate() = default;
    virtual void ResizeGg(float fHeight) = 0;
    virtual void ResizeGg2(float fHeight) = 0;
};

class EQimBaseInfoView : public tk::CView, public IQimCoreReceiver {
public:
    enum class EBuild { kFull, kBare };

    static constexpr int kTagPrice = 0;
    static constexpr int kTagChange = 1;
    static constexpr int kTagChangeLine = 2;
    static constexpr int kLastHeaderOnlyTag = 14;
    static constexpr int kLastGridTag = 100;
    static constexpr int kTagExtraFirst = 3598;
    static constexpr int kTagExtraLast = 3601;
    static constexpr int kTagMore = 9900;
    static constexpr int kTagNote = 2001;
    static constexpr int kTagMarkA = 738;  // "t"
    static constexpr int kTagMarkB = 740;  // "r"
    static constexpr int kTagMarkC = 741;  // "o"
    static constexpr int kTagMarkE = 742;  // "uk"
    static constexpr int kTagMarkD = 743;  // "k"
    static constexpr int kTagIndustryImage = 901;
    static constexpr int kTagHeaderButton = 3013;
    static constexpr int kTagZxgImage = 7021;
    static constexpr int kTagZxgClick = 7022;
    static constexpr int kIndustryPos1 = -5;
    static constexpr int kIndustryPos2 = -6;
    static constexpr float kPresent = 0.00001f;
    static constexpr const char* kSkinGroup = "QimCore";
    static constexpr const char* kZxgChange = "Notification_ZXGChange";

    // hub and sdk are process-wide, not owned. kBare (the compact panel's
    // construction) loads no layout and builds no labels.
    EQimBaseInfoView(const tk::CRect& frame, QimCore* hub, const std::string& code,
                     int64_t nSetcode, int32_t defnum, int32_t resnum, QimGgBaseDelegate* dele,
                     QIMCoreSDKDelegate* sdk, EBuild eBuild = EBuild::kFull);
    ~EQimBaseInfoView() override;
    EQimBaseInfoView(const EQimBaseInfoView&) = delete;
    EQimBaseInfoView& operator=(const EQimBaseInfoView&) = delete;

    bool IsFlipped() const override { return true; }

    // --- Construction and grid --------------------------------------------------
    void SetBaseLine(int32_t n) { m_ncustombaseline = n; }
    virtual void initlabelEx();
    void ResetLabel() {}

    // --- Own-stock button and status texts --------------------------------------
    void OnSubViewZxg();
    void OnAddZxg();
    void OnDelZxg();
    std::string getOpenStatus(int32_t nMarket, int32_t nStatus) const;

    // --- Values and colours -------------------------------------------------------
    // The value text of the item's key; none only where item 1003's
    // dictionary lookup finds nothing.
    std::optional<std::string> showValue(const EQimGgPzxx& item, const EQimSinHqInfo& info) const;
    std::optional<tk::CColor> GetTextColor(const EQimGgPzxx& item, const EQimSinHqInfo& info) const;
    std::optional<tk::CColor> GetTextColor2(const EQimGgPzxx& item,
                                            const EQimSinHqInfo& info) const;
    std::optional<tk::CColor> GetHqColor(float x) const;
    std::optional<tk::CColor> GetHqColor2(float x) const;
    std::optional<tk::CColor> GetHqColor3(float x) const;
    std::optional<tk::CColor> GetHqColor4(float x) const;
    // The direction flag of a difference: 0 above 0, 2 at 0, 3 below or NaN.
    static int32_t DirectionFlag(float x);
    bool IsHaveYpFlag() const;
    static int32_t GetBigSCType(int16_t nSetcode);

    // --- Refresh --------------------------------------------------------------------
    virtual void showBase(const EQimSinHqInfo& info, const std::string& gglb,
                          const std::string& zqlb);
    void showlabel(const EQimSinHqInfo& info, bool bQqflag);
    void LoadPzxx();
    void ResetPzxx() { pzxxdict.clear(); }
    virtual int32_t GetPosFromIndex(int32_t nTag) const;
    virtual bool IsGetLableInfo(int32_t nTag) const {
        return nTag >= 3 && nTag <= 99 && nTag % 2 == 1;
    }
    static bool IsQqIndex(int32_t nKey) { return nKey >= 1013 && nKey <= 1016; }
    // The item at a position; nullptr for none.
    const EQimGgPzxx* ItemAt(int32_t nPos) const;

    std::string GetSpecCDRStr(uint32_t nType) const;
    static std::string GetGDRDesByFlag(int32_t nFlag);
    static std::string GetSpecStr(uint32_t nType, uint32_t nStatus, const EQimSinHqInfo& info);
    static std::string GetSpecStr2(uint32_t nType);

    // The hub's bid/ask answer of the option's underlying: true when it took
    // the price ("NOW" of an answer of more than 7 entries for the code it
    // asked for).
    bool TakeUnderlying(const QimObjectDict& answer);
    bool RespondsTo(std::string_view selector) const override;
    void OnHQMmpRecive(const QimObjectDict& result, const QimObject& option) override;
    void SetBdPrice(float f) { m_fbdzqprice = f; }
    void OnclickHy();
    std::optional<std::string> GetHyName(int32_t nHy) const;
    std::optional<std::string> GetHyCode(int32_t nHy) const;
    void ReInit(const std::string& code, int64_t nSetcode, int32_t defnum, int32_t resnum);
    void reloadData();
    virtual void changeScheme();
    void OnExtraBase() { initlabelEx(); }
    void ResetExtra();
    void OnclickBase() {}
    void OnXcPk();
    void ResetSuperPKImage();
    double GetDynaYTop() const { return 0; }

    // --- Geometry (recomputed at every rebuild) -----------------------------------
    struct Geometry {
        int W = 0;
        double E1 = 0, E2 = 0;
        int L = 0, X1 = 0, XR = 0, R = 0;
        int ya = 0, yb = 0, yc = 0, yd = 0;
        int rows[15] = {};
        int C = 0, c[3] = {};
    };
    Geometry ComputeGeometry(bool bHeaderOnly) const;
    bool HeaderOnly() const;
    // The label with the tag; nullptr for none.
    NSLabelEx* LabelWithTag(int nTag);
    // The class whose layout the panel shows ("ZQOTHER" for bonds of
    // "ABOTHER" when the hub has it).
    std::string LayoutClass() const;

    // --- Fields --------------------------------------------------------------------
    tk::CRect m_rect;
    QimCore* m_SDKDelegateios = nullptr;          // not owned
    QIMCoreSDKDelegate* m_SDKDelegate = nullptr;  // not owned
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    std::shared_ptr<ColourInfo> m_ColourInfo;
    std::shared_ptr<PositionInfo> m_PosInfo;
    std::shared_ptr<CustomSetting> m_custom;
    std::string m_zqdm;
    int32_t m_nsetcode = 0;
    std::string m_zqmc;
    std::string m_gglb;
    std::string m_zqlb;
    bool m_bbgflag = false;
    std::map<int32_t, std::shared_ptr<EQimGgPzxx>> pzxxdict;  // by position
    std::map<std::string, std::string> m_dictex;
    std::vector<tk::TRef<NSLabelEx>> labelarr;
    tk::TRef<NSLabelEx> pyslabel;
    tk::TRef<QimNSImageView> m_backview;
    int32_t m_nbaseline = 6;
    int32_t m_ncustombaseline = -1;
    int32_t m_ndefaultnum = 0;
    bool m_bextraflag = true;
    bool m_bzxgflag = false;
    bool m_bsubviewflag = false;
    int32_t m_ndefnum = 0;
    int32_t m_nresnum = 0;
    bool m_bneedbdprice = false;
    float m_fbdzqprice = -1.0f;
    bool m_bgqrflag = false;
    float m_fgqrleft = 0;
    float m_arcytop = 0;
    std::optional<EQimSinHqInfo> m_info;
    bool m_bhyclickflag = false;
    std::string m_bdcode;                     // the underlying last asked for
    QimGgBaseDelegate* m_delegate = nullptr;  // not owned
    EbaseDelegate* basedelegate = nullptr;    // not owned
    QimVCProtocol* vcdelegate = nullptr;      // not owned
    tk::CView* m_qimbotview = nullptr;        // not owned

protected:
    // The image of the skin's group, or none.
    tk::TRef<tk::CImage> SkinImage(const std::string& name) const;
    // A label with the finishing settings, added and appended to labelarr.
    NSLabelEx* AddLabel(const tk::CRect& frame, int nTag, long nAlign, const tk::CFontDesc& font);
    tk::CFontDesc Font(float fSize, float fBold) const;
    // The font fitting of the refresh: sizes s down to m + 1, then m.
    void FitLabel(NSLabelEx& label, float fSize, float fBold, double fLimit, int nMin) const;
    void ShowNote(const EQimSinHqInfo& info);
    void ShowMarks(const EQimSinHqInfo& info);
    void FinishLabel(NSLabelEx& label, size_t i, const EQimSinHqInfo& info);
    bool IndustryClass() const;
    // Price text with the snapshot's decimals (0–5, else 2).
    static std::string PriceText(double f, const EQimSinHqInfo& info);

public:
    // The change of item 12 and its case (0: none, 1: now − close, 2: bid 1
    // − close, the call auction before the first trade).
    static float Change(const EQimSinHqInfo& info, int* pCase);
};
