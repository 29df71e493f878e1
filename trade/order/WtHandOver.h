// The saved page state that a trading page hands to the order form with a
// security (the "saveDate" entry of the hand-over dictionary of SetZqInfo
// and SyncSaveDate): the DateSave fields the form copies, written under
// their own names. The counterpart password is never written: a record
// handed on carries no secret.
//
// Any thread; pure functions of their arguments.
#pragma once

#include <string>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "trade/core/TradePageRecords.h"

// The record as a dictionary of its hand-over fields (texts and integers).
platform::CValue WtSaveDateValue(const DateSave& record);
// The record read back; a field missing or of another kind keeps the
// value of a new record.
DateSave WtSaveDateFromValue(const platform::CValue& value);

// The text object of a notification another page posts: the value as a
// text, or a dictionary's "OBJECT" ("" when neither).
std::string WtObjectText(const tk::CNotification& n);
