// The program's build stamp: when its shell was compiled. Two pairs, one
// for the program and one for the window frame it draws; in each pair one
// function answers 0 and the other the compile date and time in the
// compiler's form, "Mmm dd yyyy hh:mm:ss" with the day padded to two
// columns ("Apr  7 2023 22:58:19"). Any thread.
#pragma once

double QimBuildStampNumber();
const char* QimBuildStampString();

double WfAppStoreWindowBuildStampNumber();
const char* WfAppStoreWindowBuildStampString();
