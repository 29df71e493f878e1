// Enters the tick page ("TICK", QimTickViewController) and the bid/ask page
// ("MMP", QimMmpViewController) into the page class table, in place of
// their empty pages. Calling it again changes nothing (a real class is
// never replaced). The program's start calls it with the other modules'
// registrations, before the page-type names are registered.
//
// Main thread only.
#pragma once

void RegisterTickPageClasses();
