// QIMCoreSDKDelegateios: what views, charts and pages ask of the quote hub
// (they hold it as their m_coresdk). QimCore implements it; every operation
// is required. It extends the configuration's service interface, so the
// configuration objects reach the hub only through IConfigServices.
//
// Objects crossing the protocol: a QimObject is a value (a dictionary, a
// list, a text), a toolkit object held strongly (a view) or a service object
// that outlives its holders (the hub, the shell; not owned). The registry of
// shared objects and the dictionaries that carry objects (a request's
// asking view, a chart named by an option) hold QimObjects.
//
// clang-format off
// Selectors and methods (the method is the selector's first keyword):
//   GetSessionMgr, GetColorInfo, GetColorInfo_Black, GetPosInfo,
//   GetCustomSetting, GetMultiHqXmlUtil, GetQimUserInfo,
//   GetMainToolBarProtocol, GetCurTabController, GetZXGProtocol,
//   GetLastReviewProtocol, IsBackGround, GetEGetData, GetFxtColorData,
//   GetFxtColorData_Black, GetL2Hqflag, GetGgL2Hqflag, GetColorStyle,
//   GetGgHyDict, getSessionType, GetTimeCfgInfo, GetZbxxInfo,
//   GetZsFxtHeriFlag, GetReleaseDate, GetLockIndex, GetTCalc, GetBindPhone,
//   isConnectionAvailable, getLoginType, getAllZXG, zxgvc, bZXGGroup
//                                          the same names
//   GetQimRegisterViewControllorClassName:  GetQimRegisterViewControllorClassName
//   CenterobjectForKey:                     CenterobjectForKey (the object form
//                                           takes an out argument; the value form
//                                           is IConfigServices')
//   CenterSetObject:Forkey:                 CenterSetObject
//   CenterRemoveObjectForKey:               CenterRemoveObjectForKey
//   SetL2Hqflag:, SetGgL2Hqflag:            SetL2Hqflag, SetGgL2Hqflag
//   ChangeScheme:, reverse_redgreen:        ChangeScheme, reverse_redgreen
//   GetGgPzxxDict:, GetGgPzxxCanJy:         GetGgPzxxDict, GetGgPzxxCanJy
//   getMarketTypeFromSetCode:               getMarketTypeFromSetCode
//   bindAfterLogin:                         bindAfterLogin
//   GetQimSkinImg:, GetQimSkinImg2:Name:    GetQimSkinImg, GetQimSkinImg2
//   GetZoneInfo:                            GetZoneInfo
//   webView:shouldStartLoadWithRequest:     webView
//   GetBreedsArr:                           GetBreedsArr
//   GetBreedTypeStr:zqdm: (2:, 3:)          GetBreedTypeStr (2, 3)
//   GetZqTypeStr4:zqdm:                     GetZqTypeStr4
//   ShowStatusBarNotification:              ShowStatusBarNotification
//   SetZsFxtHeriFlag:                       SetZsFxtHeriFlag
//   GetZbmx:, SetZbmx:                      GetZbmx, SetZbmx
//   GetStockType:zqdm:                      GetStockType
//   CreateViewController:                   CreateViewController
//   GetParms:, SetParms:, runCommand:       GetParms, SetParms, runCommand
//   isHuShenStock:, isQiHuoStock:           isHuShenStock, isQiHuoStock
//   isHKStock:, isUSStock:                  isHKStock, isUSStock
//   IsRealInZxg:setcode:                    IsRealInZxg
//   ImportGs:, IsUserGsExist:               ImportGs, IsUserGsExist
//   setZxgvc:, setBZXGGroup:                setZxgvc, setBZXGGroup
//   On...:Option: (the answer receivers)    On... (OnHQFxtRecive1 ...)
// clang-format on
//
// Threads: main thread only, except GetLockIndex (any thread).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Image.h"
#include "platform/ui/RefObject.h"
#include "ui/config/IConfigServices.h"
#include "ui/config/ZbxxInfo.h"

class ColourInfo;
class CustomSetting;
class EQimGetData;
class EQimGgPzxx;
class EQimSegDict;
class MultiHqXmlUtil;
class PositionInfo;
class QIMLastedReviewProtocol;
class QIMZXGProtocol;
class QimUserInfo;
class Zone;
class getdataDelegate_new;
class timecfgInfo;
namespace tk {
class CViewController;
class CWebView;
}  // namespace tk

// The main tool bar as the hub answers it (always none).
class QimMainToolBarProtocol;

// A value, a toolkit object (held strongly) or a service object (not
// owned); nil when it holds none of them.
class QimObject {
public:
    QimObject() = default;
    QimObject(platform::CValue value) : m_value(std::move(value)) {}  // NOLINT: implicit
    template <class T, class = std::enable_if_t<std::is_base_of_v<tk::CRefObject, T>>>
    QimObject(const tk::TRef<T>& object) : m_object(object.get()) {}  // NOLINT: implicit
    template <class T, class = std::enable_if_t<std::is_base_of_v<tk::CRefObject, T>>>
    QimObject(T* pObject) : m_object(pObject) {}  // NOLINT: implicit
    static QimObject Service(IConfigServices* pService) {
        QimObject o;
        o.m_pService = pService;
        return o;
    }

    bool IsNil() const { return m_value.IsNull() && !m_object && m_pService == nullptr; }
    const platform::CValue& value() const { return m_value; }
    tk::CRefObject* object() const { return m_object.get(); }
    IConfigServices* service() const { return m_pService; }
    // The object or service as T (a view's callback interface, the hub);
    // null when it is neither or not a T.
    template <class T>
    T* As() const {
        if (m_object) return dynamic_cast<T*>(m_object.get());
        return m_pService != nullptr ? dynamic_cast<T*>(m_pService) : nullptr;
    }
    bool SameAs(const QimObject& other) const {
        if (m_object || other.m_object) return m_object.get() == other.m_object.get();
        if (m_pService != nullptr || other.m_pService != nullptr)
            return m_pService == other.m_pService;
        return m_value.SameContainer(other.m_value) || m_value == other.m_value;
    }

private:
    platform::CValue m_value;
    tk::TRef<tk::CRefObject> m_object;
    IConfigServices* m_pService = nullptr;
};

// A dictionary whose entries may be objects: keys as the texts name them.
using QimObjectDict = std::map<std::string, QimObject>;
using QimObjectDictPtr = std::shared_ptr<QimObjectDict>;

// What the hub calls on a view that waits for an answer or that is
// registered under a view key. Every callback is optional: RespondsTo
// names the ones a view implements ("OnHQMmpRecive:Option:" ...), and only
// those are called.
class IQimCoreReceiver {
public:
    virtual ~IQimCoreReceiver() = default;
    virtual bool RespondsTo(std::string_view selector) const = 0;

    // Bid/ask answer of one security and column answer of many: the result
    // dictionary and the caller's own option.
    virtual void OnHQMmpRecive(const QimObjectDict& /*result*/, const QimObject& /*option*/) {}
    virtual void OnHQMmpRecive2(const QimObjectDict& /*result*/, const QimObject& /*option*/) {}
    // Forwarded answers: the data as the receiver got it, the option or nil.
    virtual void OnHQFxtRecive1(const QimObject& /*data*/, const QimObjectDict* /*pOption*/) {}
    virtual void OnHQFxtRecive(const QimObject& /*data*/, const QimObjectDict* /*pOption*/) {}
    virtual void OnHQTickRecive(const QimObject& /*data*/, const QimObjectDict* /*pOption*/) {}
    virtual void OnGbbqReceive(const QimObject& /*data*/, const QimObjectDict* /*pOption*/) {}
    virtual void OnGetF10Txt(const QimObject& /*data*/, const QimObjectDict* /*pOption*/) {}
    virtual void OnGetF10CFG(const QimObject& /*data*/, const QimObjectDict* /*pOption*/) {}
};

// The items of a breed's panel, in file order.
using QimGgPzxxList = std::shared_ptr<std::vector<std::shared_ptr<EQimGgPzxx>>>;
// The four menu lists of a breed menu file: the chart list and three
// information lists.
using QimBreedsArr = std::shared_ptr<std::vector<std::vector<std::shared_ptr<EQimSegDict>>>>;

class QIMCoreSDKDelegateios : public IConfigServices {
public:
    using ZbxxmxPtr = ZbxxInfo::ZbxxmxPtr;

    ~QIMCoreSDKDelegateios() override = default;

    // --- Shared objects and flags ------------------------------------------
    // GetSessionMgr, GetTCalc and GetParms: IConfigServices.
    virtual std::shared_ptr<ColourInfo> GetColorInfo() = 0;
    virtual std::shared_ptr<ColourInfo> GetColorInfo_Black() = 0;
    virtual std::shared_ptr<PositionInfo> GetPosInfo() = 0;
    virtual std::shared_ptr<CustomSetting> GetCustomSetting() = 0;
    virtual std::shared_ptr<MultiHqXmlUtil> GetMultiHqXmlUtil() = 0;
    virtual std::shared_ptr<QimUserInfo> GetQimUserInfo() = 0;
    virtual QimMainToolBarProtocol* GetMainToolBarProtocol() = 0;
    virtual tk::CViewController* GetCurTabController() = 0;
    virtual std::optional<std::string> GetQimRegisterViewControllorClassName(
        const std::string& name) = 0;
    virtual std::shared_ptr<QIMZXGProtocol> GetZXGProtocol() = 0;
    virtual std::shared_ptr<QIMLastedReviewProtocol> GetLastReviewProtocol() = 0;
    virtual bool IsBackGround() = 0;
    virtual getdataDelegate_new* GetEGetData() = 0;
    virtual std::shared_ptr<EQimGetData> GetFxtColorData() = 0;
    virtual std::shared_ptr<EQimGetData> GetFxtColorData_Black() = 0;
    virtual void SetL2Hqflag(bool bFlag) = 0;
    virtual bool GetL2Hqflag() = 0;
    virtual void SetGgL2Hqflag(bool bFlag) = 0;
    virtual bool GetGgL2Hqflag() = 0;
    virtual std::shared_ptr<timecfgInfo> GetTimeCfgInfo() = 0;
    virtual std::shared_ptr<ZbxxInfo> GetZbxxInfo() = 0;
    virtual ZbxxmxPtr GetZbmx(int32_t nType) = 0;
    virtual bool SetZbmx(ZbxxmxPtr pRecord) = 0;
    virtual bool GetZsFxtHeriFlag() = 0;
    virtual void SetZsFxtHeriFlag(bool bFlag) = 0;
    virtual tk::CViewController* zxgvc() = 0;
    virtual void setZxgvc(tk::CViewController* pController) = 0;
    virtual bool bZXGGroup() = 0;
    virtual void setBZXGGroup(bool bFlag) = 0;

    // --- Registry of shared objects -----------------------------------------
    // The value form (IConfigServices) answers value entries only.
    using IConfigServices::CenterobjectForKey;
    // The entry under the key into *pObject; false (and nil) for an empty
    // key or no entry.
    virtual bool CenterobjectForKey(const std::string& key, QimObject* pObject) = 0;
    // Stores the object, replacing an earlier one; nothing for a nil object
    // or an empty key.
    virtual void CenterSetObject(const QimObject& object, const std::string& key) = 0;
    virtual void CenterRemoveObjectForKey(const std::string& key) = 0;

    // --- Colour schemes -----------------------------------------------------
    virtual void ChangeScheme(int32_t nIndex) = 0;
    virtual int32_t GetColorStyle() = 0;
    virtual void reverse_redgreen(int32_t nValue) = 0;

    // --- Breeds, dictionaries, menus, page scripts --------------------------
    virtual QimGgPzxxList GetGgPzxxDict(const std::string& breed) = 0;
    virtual bool GetGgPzxxCanJy(const std::string& breed) = 0;
    virtual platform::CValue GetGgHyDict() = 0;
    virtual int16_t getMarketTypeFromSetCode(int16_t nSetcode) = 0;
    virtual std::shared_ptr<Zone> GetZoneInfo(const std::optional<std::string>& key) = 0;
    // The page message of a page's address; none for no message.
    virtual std::optional<QimObjectDict> webView(tk::CWebView* pView, const std::string& url) = 0;
    virtual QimBreedsArr GetBreedsArr(const std::string& fileName) = 0;
    virtual std::string_view GetBreedTypeStr(int16_t nSetcode,
                                             const std::optional<std::string>& code) = 0;
    virtual std::string_view GetBreedTypeStr2(int16_t nSetcode,
                                              const std::optional<std::string>& code) = 0;
    virtual std::string_view GetBreedTypeStr3(int16_t nSetcode,
                                              const std::optional<std::string>& code) = 0;
    virtual std::string_view GetZqTypeStr4(int16_t nSetcode,
                                           const std::optional<std::string>& code) = 0;
    virtual int16_t GetStockType(int16_t nSetcode, const char* pszCode) = 0;

    // --- Skin images (the shell's) --------------------------------------------
    virtual tk::TRef<tk::CImage> GetQimSkinImg(const std::string& name) = 0;
    virtual tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                                const std::string& name) = 0;

    // --- Fixed answers ------------------------------------------------------
    virtual void bindAfterLogin(const platform::CValue& info) = 0;
    virtual int32_t getSessionType() = 0;
    virtual void ShowStatusBarNotification(const std::string& text) = 0;
    virtual std::optional<std::string> GetBindPhone() = 0;
    virtual tk::CViewController* CreateViewController(const platform::CValue& item) = 0;
    virtual void SetParms(const platform::CValue& params) = 0;
    virtual void runCommand(const platform::CValue& command) = 0;
    virtual bool isConnectionAvailable() = 0;
    virtual bool isHuShenStock(const platform::CValue& stock) = 0;
    virtual bool isQiHuoStock(const platform::CValue& stock) = 0;
    virtual bool isHKStock(const platform::CValue& stock) = 0;
    virtual bool isUSStock(const platform::CValue& stock) = 0;
    virtual platform::CValue getAllZXG() = 0;
    virtual std::string GetReleaseDate() = 0;
    virtual int64_t GetLockIndex() = 0;
    virtual int32_t getLoginType() = 0;
    virtual bool IsRealInZxg(const std::string& code, int32_t nSetcode) = 0;

    // --- User formulas ------------------------------------------------------
    virtual bool ImportGs(const platform::CValue* pDict) = 0;
    virtual bool IsUserGsExist(const std::string& name) = 0;

    // --- Answer receivers ---------------------------------------------------
    // Each takes the answer data and the option dictionary (nil: nothing
    // happens) and reads the option's "INDEX".
#define QIM_CORE_RECEIVER(name) \
    virtual void name(const QimObject& data, const QimObjectDict* pOption) = 0;
#include "ui/quote/hub/QimCoreReceivers.def"
#undef QIM_CORE_RECEIVER
};
