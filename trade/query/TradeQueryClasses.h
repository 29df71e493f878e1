// The entry of the query and cancel pages into the page class table: the
// program's start calls it once, after the empty pages are registered, so
// the pages' classes replace their placeholders. The page-type names are mapped to
// the class name by the trade plug-in entry of the order pages.
//
// Main thread only.
#pragma once

void RegisterTradeQueryClasses();
