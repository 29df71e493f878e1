// CTcDict: one function dictionary of a trading centre, shared by reference
// count, with the field cache that the data sets of function calls use. A
// dictionary is filled once and never changed afterwards: installing a newer
// one makes a new CTcDict, so a job that took a reference keeps reading its
// answer with the dictionary its request was written with.
//
// The count is atomic; the holder's own lock guards the exchange of its
// pointer. The content needs no lock once filled.
#pragma once

#include "base/sys/Types.h"
#include "data/ix/IXDict.h"
#include "data/ix/WtCache.h"

class CTcDict {
public:
    CTcDict();
    CTcDict(const CTcDict&) = delete;
    CTcDict& operator=(const CTcDict&) = delete;

    // Adds a reference; returns this dictionary.
    virtual CTcDict* AddRef();
    // Drops a reference and deletes the dictionary at zero; the new count.
    virtual LONG Release();

    CIXDict& Dict() { return m_Dict; }
    const CIXDict& Dict() const { return m_Dict; }
    CWtCache& Cache() { return m_Cache; }

protected:
    // Only Release deletes.
    virtual ~CTcDict();

private:
    volatile LONG m_nRefs;
    CIXDict m_Dict;
    CWtCache m_Cache;
};
