// The set instantiations of the library; other key types instantiate the
// header where they are used.
#include "base/coll/ClibSet.h"

template class TClibSet<WORD>;
template class TClibSet<DWORD>;
template class TClibSet<void*>;
