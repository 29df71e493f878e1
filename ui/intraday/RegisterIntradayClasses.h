// Enters the intraday library's pages into the page class table: the
// intraday page ("ZST", QimZstViewController), the tick page ("TICK",
// QimTickViewController) and the bid/ask page ("MMP",
// QimMmpViewController), each in place of the empty page of its name.
// Calling it again changes nothing (a real class is never replaced). The
// program's start calls it with the other libraries' registrations, before
// the page-type names are registered.
//
// Main thread only.
#pragma once

void RegisterIntradayClasses();
