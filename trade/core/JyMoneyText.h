// JyMoneyText: the one text of a money amount on the trading pages. The
// amount is taken at its shortest decimal form (the shortest text that reads
// back as the same double), so 2.675 is 2.675 and not 2.67499..., and is
// rounded half away from zero to the places asked (three for US dollars,
// two otherwise). A value that is not finite prints as zero.
#pragma once

#include <string>

std::string JyMoneyText(double fValue, int nPlaces);
