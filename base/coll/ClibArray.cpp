// The array instantiations of the library; other element types instantiate
// the header where they are used.
#include "base/coll/ClibArray.h"

template class TClibArray<BYTE>;
template class TClibArray<WORD>;
template class TClibArray<DWORD>;
template class TClibArray<void*>;
template class TClibArray<TClibStr>;
