// The list instantiations of the library; other element types instantiate
// the header where they are used.
#include "base/coll/ClibList.h"

template class TClibList<WORD>;
template class TClibList<DWORD>;
template class TClibList<void*>;
template class TClibList<TClibStr>;
