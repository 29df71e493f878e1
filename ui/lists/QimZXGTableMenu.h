// QimZXGTableMenu: the own-stock menu both quote tables carry (the quote
// table page and the block ranking page): "添加到自选股" and "添加到分组" with
// one item per user group and "新建分组" while fewer than kMaxGroups exist,
// check marks where the right-clicked security already is, rebuilt for
// every right click, mouse selection and group change. The group list, the
// group limit and the group creation are QimZXGGroups'; the adding goes to
// QimZXGManager, for every selected row of the table. New-share rows carry
// no security keys, so their add items are disabled and add nothing.
//
// The owning page hands its parts as functions (asked when needed): its
// table (selected rows, the menu installed on it), its data source (the
// rows) and its view (the window a sheet runs on).
//
// Ownership: owned by its page, whose parts outlive it; menu actions and
// sheet answers reach it through a weak reference. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/WeakPtr.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/TextField.h"
#include "ui/lists/QimZXGGroups.h"

class NSRightClickSelTableView;
class QIMCoreSDKDelegate;
class QimMultiStockDataSource;
namespace tk {
class CView;
}

class QimZXGTableMenu : public platform::CWeakTarget {
public:
    static constexpr int kMaxGroups = qimlist::kMaxUserGroups;

    struct Parts {
        std::function<NSRightClickSelTableView*()> table;
        std::function<QimMultiStockDataSource*()> source;
        std::function<tk::CView*()> view;  // null while the page has none
    };

    QimZXGTableMenu(QIMCoreSDKDelegate* pAppDelegate, Parts parts);
    // The menu of a quote table page: its m_appDelegate, tableView(),
    // multiStockItems() and view.
    template <class Page>
    static std::unique_ptr<QimZXGTableMenu> ForPage(Page* pPage) {
        return std::make_unique<QimZXGTableMenu>(
            pPage->m_appDelegate, Parts{[pPage] { return pPage->tableView(); },
                                        [pPage] { return pPage->multiStockItems(); },
                                        [pPage]() -> tk::CView* {
                                            return pPage->IsViewLoaded() ? pPage->View() : nullptr;
                                        }});
    }
    ~QimZXGTableMenu();
    QimZXGTableMenu(const QimZXGTableMenu&) = delete;
    QimZXGTableMenu& operator=(const QimZXGTableMenu&) = delete;

    // Rebuilds the items for the security of the right-clicked row (an
    // empty code for none) and installs the menu on the table when it
    // exists.
    tk::CMenu* Rebuild(const std::string& code, int32_t nMarket);
    tk::CMenu* menu() const { return m_pMenu.get(); }

    void addToZXG();
    void copyZXGToGroup(const tk::CMenuItem* pItem);
    void copyZXGToNewGroup();
    // Adds the security the menu was last built for to the group shown
    // under the title; the selected rows when it was built for none.
    void copySelectedZXGToGroup(const std::string& title);
    // Runs the new-group sheet; false when the group limit was reported
    // instead.
    bool AddNewGroup();
    // The sheet on show (null when none); the tests answer it.
    tk::CAlert* alertSheet() const { return m_pAlert.get(); }
    tk::CTextField* newGroupField() const { return m_pGroupField.get(); }

private:
    // Rows of the source that carry security keys (not new shares).
    bool IsAddable() const;
    void ShowSheet(const std::string& message, const std::vector<std::string>& buttons,
                   std::function<void(int)> fnDone, tk::CView* pAccessory = nullptr);

    QIMCoreSDKDelegate* m_pAppDelegate = nullptr;  // not owned
    Parts m_parts;
    tk::TRef<tk::CMenu> m_pMenu;
    // The security the menu was last built for (an empty code for none):
    // its items act on it, though a refresh may have moved the selection
    // while the menu or the new-group sheet was open.
    std::string m_code;
    int32_t m_nMarket = 0;
    tk::TRef<tk::CAlert> m_pAlert;
    tk::TRef<tk::CTextField> m_pGroupField;
};
