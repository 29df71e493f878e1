// Built by ExpectCompileError.cmake, never linked: a toolkit object made
// with `new` must not compile (it would start with a reference nobody
// holds), and the same object made with MakeRef must.
#include "platform/ui/controls/Button.h"

int Reproduce() {
#ifdef QIM_WITH_MAKEREF
    tk::TRef<tk::CButton> p = tk::MakeRef<tk::CButton>(tk::CRect(0, 0, 80, 24), "OK");
#else
    auto* p = new tk::CButton(tk::CRect(0, 0, 80, 24), "OK");
#endif
    p->PerformClick();
    return p->RefCount();
}
