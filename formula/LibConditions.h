// Library routines that test a condition over a run of bars and answer 1
// or 0 per bar: UPNDAY, DOWNNDAY, NDAY, EXIST, EVERY, LAST and RANGE.
#pragma once

// Installs the routines into the function table.
void FmlInstallConditions();
