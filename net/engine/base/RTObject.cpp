#include "net/engine/base/RTObject.h"

const TARuntimeClass* CRTObject::ClassRecord() {
    static const TARuntimeClass s_record = {
        "CRTObject",
        sizeof(CRTObject),
        [] { return new (std::nothrow) CRTObject(); },
        [](CRTObject* p) { delete p; },
        [](void* p) { return p != nullptr ? new (p) CRTObject() : nullptr; },
        [](CRTObject* p) {
            p->~CRTObject();
            return static_cast<void*>(p);
        },
        nullptr};
    return &s_record;
}

const TARuntimeClass* CRTObject::GetRuntimeClass() const {
    return ClassRecord();
}

void CRTObject::Delete() {
    const TARuntimeClass* pClass = GetRuntimeClass();
    if (pClass != nullptr && pClass->pfnDeleteObject != nullptr) pClass->pfnDeleteObject(this);
}

void* CRTObject::Destruct() {
    const TARuntimeClass* pClass = GetRuntimeClass();
    if (pClass == nullptr || pClass->pfnDestructObject == nullptr) return nullptr;
    return pClass->pfnDestructObject(this);
}

bool IsDerivedFrom(const TARuntimeClass* pClass, const TARuntimeClass* pBase) {
    for (; pClass != nullptr;
         pClass = pClass->pfnGetBaseClass ? pClass->pfnGetBaseClass() : nullptr) {
        if (pClass == pBase) return true;
    }
    return false;
}

bool IsKindOf(const CRTObject* pObject, const TARuntimeClass* pClass) {
    return pObject != nullptr && IsDerivedFrom(pObject->GetRuntimeClass(), pClass);
}
