// Enters the intraday pages into the page class table: the intraday page
// replaces the empty page of its name. Calling it again changes nothing (a
// real class is never replaced). The program's start calls it with the
// other libraries' registrations.
//
// Main thread only.
#pragma once

void RegisterIntradayClasses();
