// Enters the web page (QimWebViewController) into the page class table, in
// place of the empty page of its name. Calling it again changes nothing (a
// real class is never replaced). The program's start calls it after
// RegisterEmptyPageClasses.
//
// Main thread only.
#pragma once

void RegisterWebClasses();
