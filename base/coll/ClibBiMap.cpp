// The two-way map instantiation of the library.
#include "base/coll/ClibBiMap.h"

template class TClibBiMap<DWORD, DWORD>;
