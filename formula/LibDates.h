// Library routines of dates and times: the bar fields YEAR, MONTH, DAY,
// HOUR, MINUTE, DATE, TIME, TIME2, WEEKDAY and WEEKOFYEAR, the chart's
// PERIOD, the trading minutes TOTALFZNUM and FROMOPEN, the conversions
// DATETODAY, DAYTODATE, TIMETOSEC and SECTOTIME, and TFILT, DAYSTOTODAY,
// MACHINEDATE, MACHINETIME and MACHINEWEEK, which are answered with the
// marker.
#pragma once

// Installs the routines into the function table.
void FmlInstallDates();
