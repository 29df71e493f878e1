// Enters the quote lists' pages into the page class table: the zone quote
// page replaces the empty page of its name. Calling it again changes
// nothing (a real class is never replaced). The program's start calls it
// after RegisterPagesClasses.
//
// Main thread only.
#pragma once

void RegisterListsClasses();
