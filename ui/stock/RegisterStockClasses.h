// Enters the stock chart pages into the page class table: the single-stock
// page (QimGGViewController, page type "HQGG"), the candlestick page
// (QimFxtZhViewController, "FXTZH"), the analysis page
// (QimFxZstViewController, "FSFX" and "FSFX2") and the base-information
// page (QimBaseInfoViewController, "SSXS"), each in place of the empty
// page of its name, and installs the after-hours panel's maker for the
// intraday chart and the ex-rights table's for the candlestick chart. Calling it again changes
// nothing (a real class is never replaced). The program's start calls it with the other libraries'
// registrations, before the page-type names are registered.
//
// Main thread only.
#pragma once

void RegisterStockClasses();
