// CIXDict: the data dictionary behind IX data sets. It names the fields
// (type, display flags, width, caption, hidden and cache marks) by 16-bit
// field ID and owner structure, and the structures by 16-bit ID as ordered
// lists of field references. Mapper tables can present fields under other
// IDs, reorder the fields of structures and pick and redefine the fields of
// extensible structures. Dictionaries come from a trading centre in binary
// form, from XML files, or are registered field by field.
//
// No locks and no reference count: one thread fills a dictionary; afterwards
// any number of data sets may read it at once as long as nobody registers,
// clears or imports into it. The owner replaces a whole dictionary rather
// than changing one that data sets use.
#pragma once

#include "base/sys/Types.h"
#include "data/ix/IXTable.h"
#include "data/ix/IXTypes.h"

// Format word after construction; its low four bits are the binary form's
// version, and 1 to 3 mean a dictionary without usable structures.
constexpr WORD kIXDictFormat = 4;
constexpr int kIXDictExtensionSize = 32;
constexpr UINT kIXDictCodePage = 936;
// Records of each mapper table (a 16-bit count in the binary form).
constexpr int kIXMaxMapperRecords = 0xFFFF;

class CIXDict {
public:
    // Empty tables, format word 4, both code pages 936, mapping off. The
    // version and build number are 16-bit; the arguments are int so that a
    // call with two literal numbers cannot be taken for the texts below.
    CIXDict(int nVersion, int nBuildNo);
    // Version and build number from the high and low 16 bits of a local time
    // given as a compiler's build date ("Mmm d yyyy") and time ("h:m:s").
    CIXDict(const char* pszDate, const char* pszTime);
    // The same from a time stamp "y-m-d h:m:s"; another form gives 0 and 0.
    explicit CIXDict(const char* pszTimeStamp);
    virtual ~CIXDict();
    CIXDict(const CIXDict&) = delete;
    CIXDict& operator=(const CIXDict&) = delete;

    // Frees every structure and field (and with bAlsoMapper first the name
    // and order mappers). Words, code pages and the mapping switch stay.
    void Clear(bool bAlsoMapper);

    // --- Registration -----------------------------------------------------

    // Puts the records in the field table; a record whose (owner, field ID)
    // is present overwrites it with bOverride and fails the call without.
    // Up to 100 records are placed in call order, each checked at once (the
    // ones before a failure stay); from 101 on they are sorted by (owner,
    // field ID) and nothing is registered when one is refused. The records
    // must not lie in this dictionary's own tables.
    bool RegisterFieldInfos(const IXFieldInfo* pInfos, int nCount, bool bOverride);
    // A structure of common fields {0, ID, 0} in the order given.
    bool RegisterStruct(WORD wStructID, const WORD* pwFieldIDs, int nCount, bool bOverride);
    bool RegisterStruct(WORD wStructID, const IXFieldRef* pRefs, int nCount, bool bOverride);
    // Registers (or with bOverride redefines) a structure. Every reference
    // must be owned by 0 or the structure and name a registered field; a
    // structure that fails leaves the dictionary as it was.
    bool RegisterStructAndFields(WORD wStructID, const IXFieldRef* pRefs, int nCount,
                                 bool bOverride, bool bAllowEmpty);

    // --- Lookups (first match in table order) ---------------------------

    int FindFieldIndex(WORD wStructID, WORD wFieldID) const {  // -1 when absent
        if (m_FieldIndex.IsUsable()) return m_FieldIndex.Find(FieldKey(wStructID, wFieldID));
        return ScanFieldIndex(wStructID, wFieldID);
    }
    const IXFieldInfo* GetFieldInfo(WORD wStructID, WORD wFieldID) const {
        int nIndex = FindFieldIndex(wStructID, wFieldID);
        return nIndex >= 0 ? &m_aFields[nIndex] : nullptr;
    }
    const IXFieldInfo* GetFieldInfoByID(WORD wFieldID) const;  // any owner; a scan
    // The first common field equal in type, display flags, width, marks and
    // caption (without regard to case); -1 when none.
    int FindCommonFieldLike(const IXFieldInfo* pInfo) const;
    int FindStructIndex(WORD wStructID) const {
        if (m_StructIndex.IsUsable()) return m_StructIndex.Find(wStructID);
        return ScanStructIndex(wStructID);
    }
    const IXStructInfo* GetStructInfo(WORD wStructID) const {
        int nIndex = FindStructIndex(wStructID);
        return nIndex >= 0 ? &m_aStructs[nIndex] : nullptr;
    }

    // Keeps only complete request/answer pairs (an odd answer with fields and
    // its request one below) and the fields they refer to.
    void PurgeUnused();

    // --- Mappers ----------------------------------------------------------

    // Frees the name mapper and the structure relocations; the extensible
    // tables and the mapping switch stay.
    void ClearMapper();
    // Reads a mapper file (its Compatible and Extensible parts) after
    // ClearMapper and sets the mapping switch to bEnableMapping. NULL only
    // clears. A failure keeps what was added before it.
    bool LoadMapperFromFile(const char* pszPath, bool bEnableMapping);
    void AddMappedFieldInfo(const IXFieldInfo* pInfo);
    // A relocation: nCount mapped field IDs and each one's position in the
    // structure's own field list.
    void AddMappedStruct(WORD wStructID, const WORD* pwFieldIDs, const WORD* pwPositions,
                         int nCount);
    // The name mapper's record (with bUseMap while mapping is on), else the
    // field table's; NULL when neither has it.
    const IXFieldInfo* GetFieldInfoWithMap(WORD wStructID, WORD wFieldID, bool bUseMap) const;
    const IXFieldInfo* GetMappedFieldInfo(WORD wStructID, WORD wFieldID) const;
    // The structure's fields and their positions: the relocation when bUseMap
    // and one exists, else the structure's own references with positions
    // 0, 1, .... False for an unknown structure or more than nMax fields.
    bool GetStructInfoWithMap(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                              WORD* pwCount, bool bUseMap) const;
    bool MapMappedStructInfo(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                             WORD* pwCount) const;
    // Applies the structure's extensible record to a field list in place:
    // picks and orders the fields, and redefines their records (pInfos, one
    // per field of the list as given, may be NULL). True when there is
    // nothing to apply.
    bool RemapStructInfo(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                         IXFieldInfo* pInfos, WORD* pwCount) const;
    bool RemapMappedStructInfo(WORD wStructID, int nMax, IXFieldRef* pRefs, WORD* pwPositions,
                               IXFieldInfo* pInfos, WORD* pwCount) const;

    // --- Binary form ------------------------------------------------------

    // Writes the form selected by the option word's low four bits (0: the
    // raw form without option word). False when it does not fit (the buffer
    // then holds a partial image).
    bool ExportToBuf(void* pBuffer, DWORD dwSize, WORD wOption, DWORD* pdwUsed) const;
    bool ExportMapperAndGetUsed(void* pBuffer, DWORD dwSize, WORD wOption, DWORD* pdwUsed) const;
    // Replaces the dictionary by the one in the buffer (bRaw: without option
    // word, later records of equal key winning). Every count, position and
    // reference is checked; a buffer that breaks them is refused and the
    // dictionary stays as it was. A trailer cut short is not a failure.
    bool ImportFromBuf(const void* pBuffer, DWORD dwLength, bool bRaw, DWORD* pdwUsed);
    bool ImportFromBuf(const void* pBuffer, DWORD dwLength, bool bRaw) {
        return ImportFromBuf(pBuffer, dwLength, bRaw, nullptr);
    }
    // Replaces the mapper tables by a mapper section and turns mapping on;
    // a refused section leaves them as they were.
    bool ImportMapperAndGetUsed(const void* pBuffer, DWORD dwLength, WORD wOption, DWORD* pdwUsed);

    // --- XML form ---------------------------------------------------------

    // Replaces the fields and structures by those of an XML dictionary file
    // (the version and build number too; words, code pages and the mapping
    // switch stay). What was registered before a failure stays.
    bool ImportFromXML(const char* pszPath);
    // Writes the version words, the type and display-flag tables, every
    // field and the structures grouped into request/answer sessions.
    bool ExportToXML(const char* pszPath) const;

    // --- State read by the data set --------------------------------------

    WORD GetFormat() const { return m_wFormat; }
    WORD GetVersion() const { return m_wVersion; }  // low byte major, high byte minor
    WORD GetBuildNo() const { return m_wBuildNo; }
    DWORD GetStamp() const { return m_dwStamp; }
    const BYTE* GetExtension() const { return m_abyExtension; }
    // Code pages of the captions held here and of those in the binary form.
    UINT GetCodePage() const { return m_nCodePage; }
    UINT GetTransCodePage() const { return m_nTransCodePage; }
    void SetCodePages(UINT nCodePage, UINT nTransCodePage) {
        m_nCodePage = nCodePage;
        m_nTransCodePage = nTransCodePage;
    }
    bool IsMappingEnabled() const { return m_bMapping; }
    void EnableMapping(bool bEnable) { m_bMapping = bEnable; }

    int GetFieldCount() const { return m_aFields.GetCount(); }
    const IXFieldInfo* GetFieldInfos() const { return m_aFields.GetData(); }
    int GetStructCount() const { return m_aStructs.GetCount(); }
    const IXStructInfo* GetStructInfos() const { return m_aStructs.GetData(); }
    int GetMappedFieldCount() const { return m_aNames.GetCount(); }
    const IXFieldInfo* GetMappedFieldInfos() const { return m_aNames.GetData(); }
    int GetMappedStructCount() const { return m_aRelocs.GetCount(); }
    const IXStructReloc* GetMappedStructs() const { return m_aRelocs.GetData(); }
    int GetExtStructCount() const { return m_aExtStructs.GetCount(); }
    const IXExtStruct* GetExtStructs() const { return m_aExtStructs.GetData(); }
    int GetExtSeqCount() const { return m_aExtSeq.GetCount(); }
    const WORD* GetExtSeq() const { return m_aExtSeq.GetData(); }
    int GetExtFieldCount() const { return m_aExtFields.GetCount(); }
    const IXFieldInfo* GetExtFields() const { return m_aExtFields.GetData(); }

private:
    static DWORD FieldKey(WORD wStructID, WORD wFieldID) {
        return static_cast<DWORD>(wStructID) << 16 | wFieldID;
    }
    // The lookups without index, when it could not be built.
    int ScanFieldIndex(WORD wStructID, WORD wFieldID) const;
    int ScanStructIndex(WORD wStructID) const;
    void InitEmpty(WORD wVersion, WORD wBuildNo);
    void FreeStructs();
    void FreeRelocs();
    void RebuildFieldIndex();
    void RebuildStructIndex();
    void IndexField(int nIndex);
    bool AddFieldsSorted(const IXFieldInfo* pInfos, int nCount, bool bOverride);
    // The reason a reference of a structure is refused (NULL: none), with
    // the message naming the operation.
    const char* CheckRef(WORD wStructID, const IXFieldRef& ref, bool bFromImport) const;
    void SwapContents(CIXDict& other);
    void SwapMapper(CIXDict& other);
    // The phases of LoadMapperFromFile and of ImportFromXML, one object a
    // load (IXDictMapper.cpp, IXDictXml.cpp).
    class MapperReader;
    class XmlImporter;

    TIXTable<IXFieldInfo> m_aFields;
    TIXTable<IXStructInfo> m_aStructs;  // each structure owns its references
    WORD m_wFormat;
    WORD m_wVersion;
    WORD m_wBuildNo;
    DWORD m_dwStamp;
    BYTE m_abyExtension[kIXDictExtensionSize];
    UINT m_nCodePage;
    UINT m_nTransCodePage;
    bool m_bMapping;

    // Mapper tables.
    TIXTable<IXFieldInfo> m_aNames;     // fields under derived IDs
    TIXTable<IXStructReloc> m_aRelocs;  // each owns its references and positions
    TIXTable<IXExtStruct> m_aExtStructs;
    TIXTable<WORD> m_aExtSeq;            // wanted field orders
    TIXTable<IXFieldInfo> m_aExtFields;  // redefined fields (owner 0)

    // Lookup indexes over the tables above, rebuilt with them.
    TIXIndex m_FieldIndex;   // (owner << 16 | field ID) -> first field
    TIXIndex m_StructIndex;  // structure ID -> first structure
};
