// The two hooks through which the shared widgets reach what lies above
// them: the report of the user's activity, which the trading idle lock
// measures from (the trade core's UpdateOperTime), and the application's
// own key handling, which gets the keys a widget does not take (the
// application delegate's ProcesskeyDown:flag:). The shell installs both at
// its start; until then, and after it clears them, reports and keys go
// nowhere.
//
// The installed objects are not owned: each must stay until it is replaced
// or cleared. Main thread only, as every widget.
#pragma once

#include <cstdint>

#include "platform/ui/Event.h"

// Where a key handed to the application comes from, which decides what the
// application makes of it.
enum class EProcessKeyFlag : int32_t {
    kRunner = 0,      // a shared window runner or a segment bar
    kNoPageKeys = 1,  // neither the keyboard genie nor the page keys
    kQuoteTable = 2,  // a quote table: F10 only closes the other windows
};

class IUserActivityHook {
public:
    virtual ~IUserActivityHook() = default;
    // Records now as the time of the user's last activity.
    virtual void UpdateOperTime() = 0;
};

class IAppKeyHook {
public:
    virtual ~IAppKeyHook() = default;
    // The application's handling of a key-down event no widget took.
    virtual void ProcesskeyDown(const tk::CEvent& e, EProcessKeyFlag nFlag) = 0;
};

// Installs the hook (null clears it).
void SetUserActivityHook(IUserActivityHook* pHook);
void SetAppKeyHook(IAppKeyHook* pHook);

// Reports user activity through the hook; nothing without one.
void ReportUserActivity();
// Hands the key to the application through the hook; nothing without one.
void PassKeyToApplication(const tk::CEvent& e, EProcessKeyFlag nFlag);
