// Enters the page containers into the page class table: the split, scroll,
// tab and panorama pages and the own-stock, quotes and news pages replace
// the empty pages of their names. Calling it again changes nothing (a real
// class is never replaced). The program's start calls it after
// RegisterEmptyPageClasses.
//
// Main thread only.
#pragma once

void RegisterPagesClasses();

// Enters the stock information page (QimGgInfoComboController); the
// program's start calls it after RegisterPagesClasses. Kept apart so that
// tests of the composite pages can keep the empty column of its name.
void RegisterGgInfoComboClass();
