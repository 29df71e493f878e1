// What the configurable containers (the split, scroll and tab pages) share:
// the routing of page messages. (Their child pages come from the page
// factory through QimMacBaseViewController::CreateChildPage.)
//
// Routing (OnPushVC of a container): the container first asks the shell to
// pass the message up to its message parent (ConvergeMsg); when it went up,
// nothing more happens. Otherwise (a message delivered from above, or any
// message reaching a container without a parent) a "GGVIEW" sets curcode
// and cursetcode from PARAM0's "ZQCODE" and "ZQSETCODE", and the message is
// handed to every child in order: for a "GGVIEW", a stock page
// (IsQimMacGGViewController) gets InitWithGGInfos with a list holding
// PARAM0; every other case goes through the shell's DeliverMsg. So a
// message raised anywhere climbs to the top of its tree and comes down once
// to every page below; it never reaches a sibling directly.
//
// A container that is a master page of the main window answers
// OnSwitchGg by routing the stock down as a "GGVIEW" raised at the top.
//
// Ownership: a container owns its child pages; each child refers back to
// it only through vcdelegate (not retained) and parentvc (weak). The
// service object is not owned. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/RefObject.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimMasterPages.h"
#include "ui/shell/sdk/QimPageClasses.h"

class QimContainerPage : public QimMacBaseViewController, public IQimMasterPage {
public:
    // The main window's stock: {"MSGTYPE": "GGVIEW", "PARAM0": dict} routed
    // as a message raised at this page.
    void OnSwitchGg(const platform::CValue& dict) override;

    // The security dictionary's market number: a number as it is, a text by
    // its leading decimal integer; 0 otherwise.
    static uint64_t SetcodeOf(const platform::CValue& dict);
    // The dictionary's "ZQCODE" text; "" when it is not a text.
    static std::string CodeOf(const platform::CValue& dict);

protected:
    explicit QimContainerPage(const QimPageInit& init);

    // The whole routing for a container that hands every message to all of
    // its children (each as PassDown with bInitStock); the list is copied,
    // as a child may change the tree while it takes the message.
    void RouteToAll(const platform::CValue& msg,
                    const std::vector<tk::TRef<QimMacBaseViewController>>& children);
    // Routing steps 1 to 3: false when the message went up (the caller does
    // nothing more); otherwise records the security of a "GGVIEW".
    bool TakeFromAbove(const platform::CValue& msg);
    // Routing step 4 for one child; bInitStock: a "GGVIEW" goes to a stock
    // page as InitWithGGInfos.
    void PassDown(QimMacBaseViewController* pChild, const platform::CValue& msg, bool bInitStock);
    bool IsStockPage(QimMacBaseViewController* pPage) const;
    // Whether the message is a "GGVIEW".
    static bool IsGgView(const platform::CValue& msg);
    // A list holding the message's PARAM0 alone.
    static platform::CValue Param0List(const platform::CValue& msg);
};
