// Enters the quote lists' pages into the page class table: the zone quote
// page, the own-stock list page, the watch panel and the keyboard genie
// replace the empty pages of their names. Calling it again changes nothing
// (a real class is never replaced). The program's start calls it after
// RegisterPagesClasses.
//
// Main thread only.
#pragma once

void RegisterListsClasses();
