// The entry of the account pages (password change, bank transfer) into the
// page class table: the program's start calls it once, after the query
// pages' entry, so these classes replace their placeholders. The page-type
// names are mapped to the class names by the trade plug-in entry of the
// order pages.
//
// Main thread only.
#pragma once

void RegisterTradeAccountClasses();
