// QimMacBaseViewController: the base class of every page. It keeps what the
// page was made with (the shell's service object, the interface item, a
// copy of the parameter dictionary), the flags containers set on their
// children, the page's place in its tree (parent container, where its
// messages go) and its current security. Pages override the empty
// operations below; the shell and the containers call them.
//
// The fields are plain public fields, as the pages that set and read them
// give them their meaning; the setters of the same names exist for the
// callers written in that form (setM_bdwkpflag ...).
//
// Ownership: m_sdkdelegate is not owned (the shell outlives every page).
// m_parentVC is weak; vcdelegate is not retained (the container holding
// the page outlives it, or clears it). Made with tk::MakeRef, as every
// toolkit object, usually by QimPageClassTable::Create.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/Event.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/controls/ViewController.h"
#include "ui/shell/sdk/QimVCProtocol.h"

class QIMCoreSDKDelegate;

class QimMacBaseViewController : public tk::CViewController, public QimVCProtocol {
public:
    // The initialiser (initWithDelegate:qimItem:param:): keeps sdk (not
    // owned) and item, copies a non-null param (deep, so the caller's later
    // changes do not reach the page), flags NO, m_ntickflag 1.
    QimMacBaseViewController(QIMCoreSDKDelegate* sdk, const platform::CValue& item,
                             const platform::CValue& param);
    ~QimMacBaseViewController() override;

    // The class name every page derives from.
    static constexpr const char* kClassName = "QimMacBaseViewController";

    // The page's class name: the one the class table made it under, else
    // kClassName. Subclasses may answer their own.
    virtual std::string ClassName() const;
    // The class names the page derives from, nearest first (without
    // kClassName, which every page is), as the class table gave them.
    const std::vector<std::string>& BaseClassNames() const { return m_baseClassNames; }
    // Stamps the class name and base chain; the class table does it on
    // every page it makes.
    void SetPageClass(std::string className, std::vector<std::string> bases);

    // --- What the page was made with ---------------------------------------------
    const platform::CValue& GetItem() const { return m_item; }
    const platform::CValue& iteminfo() const { return m_item; }
    QIMCoreSDKDelegate* sdkdelegate() const { return m_sdkdelegate; }
    // Null when the page was made without a parameter dictionary.
    const platform::CValue& GetParam() const { return m_param; }

    // --- Place in the tree ---------------------------------------------------------
    // The container that shows the page, when it set itself; null once gone.
    tk::TRef<QimMacBaseViewController> parentvc() const { return m_parentVC.Get(); }
    void setParentvc(QimMacBaseViewController* pParent) { m_parentVC = pParent; }
    // Pages that hand their delegate on to their parts override it.
    virtual void setVcdelegate(QimVCProtocol* pDelegate) { vcdelegate = pDelegate; }
    void setCurcode(const std::string& code) { curcode = code; }
    void setCursetcode(uint64_t nSetcode) { cursetcode = nSetcode; }

    // --- Flag setters (the fields are public) ----------------------------------------
    void setM_bchangeggflag(bool b) { m_bchangeggflag = b; }
    void setM_bgggnflag(bool b) { m_bgggnflag = b; }
    void setM_bzhsortflag(bool b) { m_bzhsortflag = b; }
    void setM_bselfzqdmflag(bool b) { m_bselfzqdmflag = b; }
    void setM_bdwkpflag(bool b) { m_bdwkpflag = b; }
    void setM_bdgtlflag(bool b) { m_bdgtlflag = b; }
    void setM_bzstdbkflag(bool b) { m_bzstdbkflag = b; }
    void setM_bzixunflag(bool b) { m_bzixunflag = b; }
    void setM_bpopupflag(bool b) { m_bpopupflag = b; }
    void setM_ntickflag(int32_t n) { m_ntickflag = n; }

    // --- Operations pages override (empty here) ------------------------------------
    virtual void changeLanguage() {}
    // The colour scheme changed.
    virtual void changeScheme() {}
    // Reload.
    virtual void flush() {}
    void OnPushVC(const platform::CValue& msg) override;
    virtual void RefreshView() {}
    virtual void RefreshView2() {}
    // Lay out the stock title.
    virtual void UpdateGgTitlex() {}
    // arr: an array whose first element is the new current security's
    // dictionary ("ZQCODE", "ZQSETCODE", "ZQNAME").
    virtual void InitWithGGInfos(const platform::CValue& arr);

    // A key-down the page's views left: to the shell's key handling with
    // flag 0. Nothing without a service object.
    virtual void keyDown(const tk::CEvent& event);
    // The responder entry, which calls keyDown.
    void KeyDown(const tk::CEvent& e) override { keyDown(e); }

protected:
    // ClassName for a page class with a name of its own: the class table's
    // name, else pszOwn (where the base class would answer kClassName).
    std::string ClassNameOr(const char* pszOwn) const;
    // The page the shell's factory makes for a child item, without a
    // parameter; null without a service object, or when the factory makes
    // none (or makes something that is no page).
    tk::TRef<QimMacBaseViewController> CreateChildPage(const platform::CValue& item) const;

public:
    // --- Fields, in the order of the page's record -----------------------------------
    QIMCoreSDKDelegate* m_sdkdelegate = nullptr;  // not owned
    platform::CValue m_item;                      // the interface item
    platform::CValue m_param;                     // own copy; null when none given
    tk::TWeakRef<QimMacBaseViewController> m_parentVC;
    bool m_bchangeggflag = false;         // follows changes of the current security
    bool m_bgggnflag = false;             // shown inside a stock function area
    bool m_bzhsortflag = false;           // shows a combined ranking
    bool m_bselfzqdmflag = false;         // keeps its own security code
    bool m_bdwkpflag = false;             // the DWKP mode of "HQ_DWKP" / "GGCOMBO_DWKP"
    bool m_bdgtlflag = false;             // part of the several-stocks view
    bool m_bzstdbkflag = false;           // flag of the intraday analysis page
    bool m_bzixunflag = false;            // a news page
    bool m_bpopupflag = false;            // shown in a pop-up window
    int32_t m_ntickflag = 1;              // tick display mode; 99: no title update
    QimVCProtocol* vcdelegate = nullptr;  // not retained; null for a master or pop-up page
    std::string curcode;
    uint64_t cursetcode = 0;

private:
    std::string m_className;  // empty: kClassName
    std::vector<std::string> m_baseClassNames;
};
