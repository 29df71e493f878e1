// The map instantiations of the library; other key and value types
// instantiate the header where they are used.
#include "base/coll/ClibMap.h"

template class TClibMap<WORD, DWORD>;
template class TClibMap<WORD, void*>;
template class TClibMap<DWORD, DWORD>;
template class TClibMap<DWORD, void*>;
template class TClibMap<DWORD_PTR, DWORD>;
template class TClibMap<DWORD_PTR, void*>;
template class TClibMap<void*, void*>;
template class TClibMap<void*, DWORD>;
template class TClibMap<TClibStr, DWORD>;
template class TClibMap<TClibStr, void*>;
template class TClibMap<TClibStr, TClibStr>;
