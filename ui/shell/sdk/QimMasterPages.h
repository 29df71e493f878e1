// What the main window asks of the pages it shows beyond the page base:
// the master pages of its tabs (a stock to show, a ranking zone, the F10
// view) and the keyboard genie. A page takes part by deriving from the
// interface as well as from QimMacBaseViewController; the main window finds
// it with dynamic_cast, so a page without it is simply not asked. The
// operations of IQimMasterPage default to nothing, so a page overrides only
// those it has.
//
// Threads: main thread only.
#pragma once

#include <string>

#include "platform/Value.h"

class IQimMasterPage {
public:
    virtual ~IQimMasterPage() = default;
    // A stock to show: a dictionary with "ZQCODE" (text), "ZQSETCODE"
    // (integer), "TARGET" (integer) and, when a caller gave them, the
    // related stocks under "RELATIONS".
    virtual void OnSwitchGg(const platform::CValue& dict) { (void)dict; }
    // The quotes page shows the ranking of a zone.
    virtual void SwithViewWithZoneID(const std::string& zone) { (void)zone; }
    // The single-stock page shows its F10 view.
    virtual void SWitchGg_F10() {}
};

// The keyboard genie: made by the page class table under kClassName (a
// page whose view is the genie), placed by the main window in its first
// pop-up window.
class IQimKeyGuyView {
public:
    static constexpr const char* kClassName = "QimZXGAddView";

    virtual ~IQimKeyGuyView() = default;
    // The own-stock group the genie adds to.
    virtual std::string groupName() const = 0;
    virtual void setGroupName(const std::string& name) = 0;
    // The characters typed so far, to search with.
    virtual void readyinput(const std::string& chars) = 0;
    // The colour scheme changed.
    virtual void changeschme() = 0;
};
