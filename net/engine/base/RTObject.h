// Runtime classes: every object the engine creates by name (jobs, clients,
// identities, peers) derives from CRTObject, which ties it to a constant
// record naming its class, its size and the functions that create, delete,
// construct in given memory, destruct and climb to the base class. The engine
// keeps one pool per record and creates jobs and clients by class name.
//
// In a class with several bases the CRTObject part lies inside the object;
// the record's functions convert between that part and the whole object.
#pragma once

#include <cstddef>
#include <new>

class CRTObject;

struct TARuntimeClass {
    const char* pszClassName;
    size_t nObjectSize;
    CRTObject* (*pfnCreateObject)();
    void (*pfnDeleteObject)(CRTObject* pObject);  // null-safe
    // Constructs a whole object in nObjectSize bytes of memory.
    CRTObject* (*pfnConstructObject)(void* pMemory);  // null-safe
    // Runs the destructor; the start of the object's memory.
    void* (*pfnDestructObject)(CRTObject* pObject);
    const TARuntimeClass* (*pfnGetBaseClass)();
};

class CRTObject {
public:
    virtual ~CRTObject() = default;
    virtual const TARuntimeClass* GetRuntimeClass() const;
    // Deletes the object through its record; nothing without one.
    virtual void Delete();
    // Destructs the object through its record; the start of its memory, or
    // null without a record.
    virtual void* Destruct();

    static const TARuntimeClass* ClassRecord();
};

// Whether pBase is pClass itself or reached by climbing its base classes.
bool IsDerivedFrom(const TARuntimeClass* pClass, const TARuntimeClass* pBase);
bool IsKindOf(const CRTObject* pObject, const TARuntimeClass* pClass);

// The record of a class T whose runtime base is BASE. A class whose
// creation must fail (an abstract base) uses TA_RTCLASS_ABSTRACT.
template <class T>
CRTObject* TARTCreate() {
    return static_cast<CRTObject*>(new (std::nothrow) T());
}
template <class T>
void TARTDelete(CRTObject* p) {
    delete static_cast<T*>(p);
}
template <class T>
CRTObject* TARTConstruct(void* pMemory) {
    return pMemory != nullptr ? static_cast<CRTObject*>(new (pMemory) T()) : nullptr;
}
template <class T>
void* TARTDestruct(CRTObject* p) {
    T* pObject = static_cast<T*>(p);
    pObject->~T();
    return pObject;
}

#define TA_DECLARE_RTCLASS()                                 \
public:                                                      \
    static const TARuntimeClass* ClassRecord();              \
    const TARuntimeClass* GetRuntimeClass() const override { \
        return ClassRecord();                                \
    }

#define TA_IMPLEMENT_RTCLASS(T, BASE)                                \
    const TARuntimeClass* T::ClassRecord() {                         \
        static const TARuntimeClass s_record = {#T,                  \
                                                sizeof(T),           \
                                                TARTCreate<T>,       \
                                                TARTDelete<T>,       \
                                                TARTConstruct<T>,    \
                                                TARTDestruct<T>,     \
                                                &BASE::ClassRecord}; \
        return &s_record;                                            \
    }

#define TA_IMPLEMENT_RTCLASS_ABSTRACT(T, BASE)                      \
    const TARuntimeClass* T::ClassRecord() {                        \
        static const TARuntimeClass s_record = {                    \
            #T,                                                     \
            sizeof(T),                                              \
            [] { return static_cast<CRTObject*>(nullptr); },        \
            [](CRTObject*) {},                                      \
            [](void*) { return static_cast<CRTObject*>(nullptr); }, \
            [](CRTObject*) { return static_cast<void*>(nullptr); }, \
            &BASE::ClassRecord};                                    \
        return &s_record;                                           \
    }

#define RTCLASS(T) (T::ClassRecord())
