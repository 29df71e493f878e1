// The empty pages: placeholders for every page class the page factory
// names, so that a page can be made and placed before its module exists.
// An empty page keeps what it was made with and draws its frame in the
// colour set's "SCGrid"/"BackColor", nothing else.
//
// The two interfaces below are how the factory reaches the extra
// operations of the web page and the stock information composite on
// whatever page the class table made (dynamic_cast); the real classes
// implement them too.
//
// Threads: main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/View.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

// The web page's operations the factory and the shell call.
class IQimWebPage {
public:
    virtual ~IQimWebPage() = default;
    // Horizontal-layout flag, set for "NetURL" items.
    virtual void setM_bhoriflag(bool bFlag) = 0;
    virtual bool m_bhoriflag() const = 0;
    // Loads the page of another item.
    virtual void ReInitItem(const platform::CValue& item) = 0;
    virtual void InitWithGGInfos2(const platform::CValue& arr) = 0;
};

// The stock information composite's mode (its second initialiser's).
class IQimGgInfoComboPage {
public:
    virtual ~IQimGgInfoComboPage() = default;
    virtual int32_t GetGgMode() const = 0;
};

// Enters every page class of the module tables and of the creation rules
// as a placeholder deriving from QimMacBaseViewController directly.
// Classes already entered are left as they are; calling it again changes
// nothing.
void RegisterEmptyPageClasses();

// The names it enters, in table order.
const std::vector<std::string>& EmptyPageClassNames();

// The view of an empty page: fills its bounds with "SCGrid"/"BackColor"
// of the current skin.
class QimEmptyPageView : public tk::CView {
public:
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
};

class QimEmptyPage : public QimMacBaseViewController {
public:
    explicit QimEmptyPage(const QimPageInit& init);
    // The mode given by the factory; none when made with the common
    // initialiser.
    std::optional<int32_t> m_nggmode;

protected:
    void LoadView() override;
};

class QimEmptyWebPage : public QimEmptyPage, public IQimWebPage {
public:
    explicit QimEmptyWebPage(const QimPageInit& init) : QimEmptyPage(init) {}
    void setM_bhoriflag(bool bFlag) override { m_bHoriFlag = bFlag; }
    bool m_bhoriflag() const override { return m_bHoriFlag; }
    void ReInitItem(const platform::CValue&) override {}
    void InitWithGGInfos2(const platform::CValue&) override {}

private:
    bool m_bHoriFlag = false;
};

class QimEmptyGgInfoComboPage : public QimEmptyPage, public IQimGgInfoComboPage {
public:
    explicit QimEmptyGgInfoComboPage(const QimPageInit& init) : QimEmptyPage(init) {}
    // The given mode; 1 when none was given (the mode of an empty runTag).
    int32_t GetGgMode() const override { return m_nggmode.value_or(1); }
};
