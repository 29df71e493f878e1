/*
 * Turns a dictionary and its mapper tables into a little-endian byte image and back. An image
 * holds an optional option word, field records, structures in some versions, version words, the
 * mapper section and a fixed extension block, and the low four bits of the option word choose
 * among the layouts. Both exports write through a bounded writer, and the dictionary export hands
 * the rest of its buffer to the mapper export. Both imports fill a scratch dictionary and swap it
 * in at the end, so a refusal leaves the target as it was. The order of the sections matters on
 * reading: references are checked against the fields, and mapper positions against the structures,
 * read before them.
 */
#include <cstring>

#include "data/ix/IXDict.h"
#include "data/ix/IXDictMessages.h"
#include "data/ix/IXLog.h"
#include "data/ix/ixfunc.h"

using namespace ixdict;

namespace {

// One flag for each value a 16-bit field ID can take, so an ID indexes the flag tables without a
// range check.
constexpr int kDictBinaryFieldIDs = 65536;
constexpr DWORD kMaxCount = 65534;  // largest count of fields or structures written
constexpr WORD kVersionMask = 15;
// Has to follow the layout of IXFieldInfo, because captions are converted inside the bytes already
// written and not through the member.
constexpr int kCaptionOffset = 6;  // of the caption inside a field record

// Little-endian writing into a bounded buffer; every call checks the room.
class ByteWriter {
public:
    ByteWriter(void* pBuffer, DWORD dwSize) : m_p(static_cast<BYTE*>(pBuffer)), m_dwSize(dwSize) {}
    DWORD Pos() const { return m_dwPos; }
    DWORD Left() const { return m_dwSize - m_dwPos; }
    BYTE* Here() const { return m_p + m_dwPos; }
    // The sum is made in 64 bits. With a position of 16 and n of 0xFFFFFFF8 a 32-bit sum would
    // wrap to 8 and seem to fit.
    bool Room(uint64_t n) const { return m_dwPos + n <= m_dwSize; }
    bool Word(WORD w) {
        BYTE ab[2] = {static_cast<BYTE>(w), static_cast<BYTE>(w >> 8)};
        return Bytes(ab, 2);
    }
    bool Dword(DWORD dw) {
        BYTE ab[4] = {static_cast<BYTE>(dw), static_cast<BYTE>(dw >> 8),
                      static_cast<BYTE>(dw >> 16), static_cast<BYTE>(dw >> 24)};
        return Bytes(ab, 4);
    }
    bool Bytes(const void* p, uint64_t n) {
        if (!Room(n)) return false;
        // An empty table may pass a null pointer with n of 0, which memcpy must not be given.
        if (n > 0) std::memcpy(m_p + m_dwPos, p, n);
        m_dwPos += static_cast<DWORD>(n);
        return true;
    }
    // Overwrites a word written earlier and leaves the position alone. There is no room check
    // here, so dwAt has to be a position that Word has already filled.
    void PatchWord(DWORD dwAt, WORD w) {
        m_p[dwAt] = static_cast<BYTE>(w);
        m_p[dwAt + 1] = static_cast<BYTE>(w >> 8);
    }
    // Moves over bytes that were put at Here() by other means. The caller answers for n being
    // within Left(), since a position past the end would make Left() wrap.
    void Skip(DWORD n) { m_dwPos += n; }

private:
    BYTE* m_p;
    DWORD m_dwSize;
    DWORD m_dwPos = 0;
};

// Little-endian reading; a read past the end fails and moves nothing.
class ByteReader {
public:
    ByteReader(const void* pBuffer, DWORD dwLength)
        : m_p(static_cast<const BYTE*>(pBuffer)), m_dwLength(dwLength) {}
    DWORD Pos() const { return m_dwPos; }
    DWORD Left() const { return m_dwLength - m_dwPos; }
    const BYTE* Here() const { return m_p + m_dwPos; }
    // Computed in 64 bits like the writer's check, so a huge count taken from the input cannot
    // wrap around and pass.
    bool Has(uint64_t n) const { return m_dwPos + n <= m_dwLength; }
    bool Word(WORD* pw) {
        if (!Has(2)) return false;
        *pw = static_cast<WORD>(m_p[m_dwPos] | m_p[m_dwPos + 1] << 8);
        m_dwPos += 2;
        return true;
    }
    bool Dword(DWORD* pdw) {
        if (!Has(4)) return false;
        const BYTE* p = m_p + m_dwPos;
        *pdw = p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24;
        m_dwPos += 4;
        return true;
    }
    bool Bytes(void* pOut, uint64_t n) {
        if (!Has(n)) return false;
        if (n > 0) std::memcpy(pOut, m_p + m_dwPos, n);
        m_dwPos += static_cast<DWORD>(n);
        return true;
    }
    // Unchecked: callers first prove the bytes with Has or get n from a reader that stayed inside
    // Left().
    void Skip(DWORD n) { m_dwPos += n; }

private:
    const BYTE* m_p;
    DWORD m_dwLength;
    DWORD m_dwPos = 0;
};

// Reads n packed records into a table (replacing it); captions are
// terminated inside their 21 bytes and converted into the internal code page.
bool ReadFieldRecords(ByteReader& r, DWORD n, TIXTable<IXFieldInfo>& table, UINT nCodePage,
                      UINT nTransCodePage, bool* pbNoMemory) {
    *pbNoMemory = false;
    // The length is proved before the table is touched or memory is asked for, so a false count in
    // a short buffer costs no allocation.
    if (!r.Has(static_cast<uint64_t>(n) * sizeof(IXFieldInfo))) return false;
    table.Free();
    // Reserve may also report failure for zero records; that counts as success with an empty
    // table, and the flag tells a real shortage from a short buffer.
    if (!table.Reserve(n)) {
        *pbNoMemory = n > 0;
        return n == 0;
    }
    r.Bytes(table.GetData(), static_cast<uint64_t>(n) * sizeof(IXFieldInfo));
    table.SetCount(static_cast<int>(n));
    for (DWORD i = 0; i < n; ++i) {
        char* pszCaption = table[static_cast<int>(i)].m_szCaption;
        // The last byte is forced to zero before the conversion, which needs terminated text; the
        // input may fill the whole caption.
        pszCaption[kIXCaptionSize - 1] = '\0';
        if (nCodePage != nTransCodePage) {
            // TRUE selects the direction from transfer to internal code page; the export passes
            // the same two pages with FALSE.
            IXConvertTextCodePage(pszCaption, kIXCaptionSize, nCodePage, nTransCodePage, TRUE);
        }
    }
    return true;
}

// Writes one field record, its caption converted into the transfer code page.
bool WriteFieldRecord(ByteWriter& w, const IXFieldInfo& info, WORD wOwner, UINT nCodePage,
                      UINT nTransCodePage, bool bConvert) {
    // Works on a copy because the owner is replaced: the folded forms pass 0 here, the mapper
    // export the record's own owner.
    IXFieldInfo copy = info;
    copy.m_wStructID = wOwner;
    // Taken before Bytes moves the position, as the caption is converted in place in the output
    // afterwards.
    BYTE* pRecord = w.Here();
    if (!w.Bytes(&copy, sizeof(copy))) return false;
    if (bConvert) {
        IXConvertTextCodePage(reinterpret_cast<char*>(pRecord + kCaptionOffset), kIXCaptionSize,
                              nCodePage, nTransCodePage, FALSE);
    }
    return true;
}

}  // namespace

bool CIXDict::ExportMapperAndGetUsed(void* pBuffer, DWORD dwSize, WORD wOption,
                                     DWORD* pdwUsed) const {
    if (pdwUsed != nullptr) *pdwUsed = 0;
    if (pBuffer == nullptr || dwSize == 0) return IXDictFail(kExportMapperBadArgs);
    ByteWriter w(pBuffer, dwSize);
    // The count is compared before the cast, because 65536 records would otherwise be written as a
    // count of 0. From here on bOk carries the first failure past the remaining steps to the
    // single exit below.
    bool bOk = static_cast<DWORD>(m_aNames.GetCount()) <= static_cast<DWORD>(kIXMaxMapperRecords) &&
               w.Word(static_cast<WORD>(m_aNames.GetCount()));
    for (int i = 0; bOk && i < m_aNames.GetCount(); ++i) {
        bOk = WriteFieldRecord(w, m_aNames[i], m_aNames[i].m_wStructID, m_nCodePage,
                               m_nTransCodePage, true);
    }
    bOk = bOk &&
          static_cast<DWORD>(m_aRelocs.GetCount()) <= static_cast<DWORD>(kIXMaxMapperRecords) &&
          w.Word(static_cast<WORD>(m_aRelocs.GetCount()));
    for (int i = 0; bOk && i < m_aRelocs.GetCount(); ++i) {
        // A relocation is its count, the structure ID, all n field IDs and then all n positions.
        // For n = 3 that is 2 + 2 + 6 + 6 = 16 bytes.
        const IXStructReloc& reloc = m_aRelocs[i];
        WORD n = reloc.m_Info.m_wFieldNum;
        // Room for both lists is checked at once (two words a field), which is why the loops below
        // can ignore the result of Word.
        bOk = w.Word(n) && w.Word(reloc.m_Info.m_wStructID) && w.Room(4ULL * n);
        for (int k = 0; bOk && k < n; ++k)
            w.Word(reloc.m_Info.m_pFieldRefs[k].m_wFieldID);
        for (int k = 0; bOk && k < n; ++k)
            w.Word(reloc.m_pFieldIdx[k]);
    }
    // The three extensible tables go out from version 3 on, each behind a 32-bit count, unlike the
    // 16-bit counts above. The import has to use the same version limit or it would read the
    // following bytes wrongly.
    if (bOk && (wOption & kVersionMask) >= 3) {
        bOk = w.Dword(static_cast<DWORD>(m_aExtStructs.GetCount())) &&
              w.Bytes(m_aExtStructs.GetData(),
                      sizeof(IXExtStruct) * static_cast<uint64_t>(m_aExtStructs.GetCount())) &&
              w.Dword(static_cast<DWORD>(m_aExtSeq.GetCount())) &&
              w.Bytes(m_aExtSeq.GetData(),
                      sizeof(WORD) * static_cast<uint64_t>(m_aExtSeq.GetCount())) &&
              w.Dword(static_cast<DWORD>(m_aExtFields.GetCount())) &&
              w.Bytes(m_aExtFields.GetData(),
                      sizeof(IXFieldInfo) * static_cast<uint64_t>(m_aExtFields.GetCount()));
    }
    if (!bOk) return IXDictFail(kExportMapperOverflow);
    // Set on success alone; after a failure the caller sees the 0 stored at the start.
    if (pdwUsed != nullptr) *pdwUsed = w.Pos();
    return true;
}

bool CIXDict::ExportToBuf(void* pBuffer, DWORD dwSize, WORD wOption, DWORD* pdwUsed) const {
    if (pdwUsed != nullptr) *pdwUsed = 0;
    if (pBuffer == nullptr || dwSize == 0) return IXDictFail(kExportBadArgs);
    const WORD v = wOption & kVersionMask;
    ByteWriter w(pBuffer, dwSize);
    // Version 0 has no option word, even if higher bits of wOption are set, so the reader must be
    // told with bRaw that the image starts with the field count.
    if (v != 0 && !w.Word(wOption)) return IXDictFail(kExportOverflow);

    // Field records.
    DWORD dwCountAt = w.Pos();
    // A placeholder: the folded forms learn how many records they write only while writing them,
    // and the count is patched in afterwards.
    if (!w.Word(0)) return IXDictFail(kExportOverflow);
    DWORD nWritten = 0;
    if (v >= 4) {
        // From version 4 on the records go out as one block in table order with their owners, so
        // the number written is the table's count.
        nWritten = static_cast<DWORD>(m_aFields.GetCount());
        if (nWritten > kMaxCount ||
            !w.Bytes(m_aFields.GetData(), sizeof(IXFieldInfo) * static_cast<uint64_t>(nWritten))) {
            return IXDictFail(kExportOverflow);
        }
    } else {
        // Folded (v 0 to 2): one record per field ID, owners dropped; v 3:
        // the common records only.
        bool bConvert = m_nCodePage != m_nTransCodePage;
        TIXTable<bool> abCommon;
        TIXTable<bool> abWritten;
        if (!abCommon.Reserve(kDictBinaryFieldIDs) || !abWritten.Reserve(kDictBinaryFieldIDs)) {
            return IXDictFail(kExportOverflow);
        }
        std::memset(abCommon.GetData(), 0, kDictBinaryFieldIDs);
        std::memset(abWritten.GetData(), 0, kDictBinaryFieldIDs);
        // A first pass marks the IDs that have a common record, so that an owned record standing
        // earlier in the table does not take its place.
        for (int i = 0; i < m_aFields.GetCount(); ++i) {
            if (m_aFields[i].m_wStructID == 0) abCommon[m_aFields[i].m_wFieldID] = true;
        }
        for (int i = 0; i < m_aFields.GetCount(); ++i) {
            const IXFieldInfo& info = m_aFields[i];
            WORD wFieldID = info.m_wFieldID;
            if (info.m_wStructID != 0) {
                // With (5,100), (0,100) and (7,100) in the table, versions 0 to 2 write the common
                // record alone. Without (0,100) they write the first owned one, (5,100), as common
                // and skip (7,100); version 3 writes neither.
                if (v == 3 || abCommon[wFieldID] || abWritten[wFieldID]) continue;
            }
            // Tested before each record, so the count patched in below fits its 16 bits.
            if (nWritten >= kMaxCount ||
                !WriteFieldRecord(w, info, 0, m_nCodePage, m_nTransCodePage, bConvert)) {
                return IXDictFail(kExportOverflow);
            }
            abWritten[wFieldID] = true;
            ++nWritten;
        }
    }
    w.PatchWord(dwCountAt, static_cast<WORD>(nWritten));

    // Structures: field IDs for v 0, whole references from v 4 on.
    if (v == 0 || v >= 4) {
        if (static_cast<DWORD>(m_aStructs.GetCount()) > kMaxCount ||
            !w.Word(static_cast<WORD>(m_aStructs.GetCount()))) {
            return IXDictFail(kExportOverflow);
        }
        for (int i = 0; i < m_aStructs.GetCount(); ++i) {
            const IXStructInfo& s = m_aStructs[i];
            if (!w.Word(s.m_wFieldNum) || !w.Word(s.m_wStructID))
                return IXDictFail(kExportOverflow);
            if (v == 0) {
                // One check covers the whole list, so the writes in the loop cannot fail. Version
                // 0 keeps the field IDs and drops the owners, which fits its folded field records.
                if (!w.Room(2ULL * s.m_wFieldNum)) return IXDictFail(kExportOverflow);
                for (int k = 0; k < s.m_wFieldNum; ++k)
                    w.Word(s.m_pFieldRefs[k].m_wFieldID);
            } else if (!w.Bytes(s.m_pFieldRefs,
                                sizeof(IXFieldRef) * static_cast<uint64_t>(s.m_wFieldNum))) {
                return IXDictFail(kExportOverflow);
            }
        }
    }

    if (!w.Word(m_wVersion) || !w.Word(m_wBuildNo) || !w.Dword(m_dwStamp)) {
        return IXDictFail(kExportOverflow);
    }
    DWORD dwMapper = 0;
    // Writes directly behind this writer's output in the same buffer. The writer does not see
    // those bytes, hence the Skip by the length reported back.
    if (!ExportMapperAndGetUsed(w.Here(), w.Left(), wOption, &dwMapper)) {
        return IXDictFail(kExportMapperFailed);
    }
    w.Skip(dwMapper);
    if (!w.Bytes(m_abyExtension, sizeof(m_abyExtension))) return IXDictFail(kExportOverflow);
    if (pdwUsed != nullptr) *pdwUsed = w.Pos();
    return true;
}

bool CIXDict::ImportMapperAndGetUsed(const void* pBuffer, DWORD dwLength, WORD wOption,
                                     DWORD* pdwUsed) {
    if (pdwUsed != nullptr) *pdwUsed = 0;
    if (pBuffer == nullptr || dwLength == 0) return IXDictFail(kImportMapperBadArgs);
    const WORD v = wOption & kVersionMask;
    ByteReader r(pBuffer, dwLength);
    // Everything is read into a scratch dictionary first and taken over only
    // when the whole section is sound.
    CIXDict scratch(0, 0);
    bool bNoMemory = false;

    WORD nNames = 0;
    // The code pages are this dictionary's; the scratch one still has those set by its
    // constructor.
    if (!r.Word(&nNames) ||
        !ReadFieldRecords(r, nNames, scratch.m_aNames, m_nCodePage, m_nTransCodePage, &bNoMemory)) {
        return IXDictFail(bNoMemory ? kImportMapperNoMemory : kImportMapperShort);
    }
    WORD nRelocs = 0;
    if (!r.Word(&nRelocs)) return IXDictFail(kImportMapperShort);
    if (!scratch.m_aRelocs.Reserve(nRelocs)) return IXDictFail(kImportMapperNoMemory);
    for (int i = 0; i < nRelocs; ++i) {
        WORD n = 0;
        WORD wStructID = 0;
        // Proves both lists of the relocation at once, so they can be read through plain pointers
        // below.
        if (!r.Word(&n) || !r.Word(&wStructID) || !r.Has(4ULL * n)) {
            return IXDictFail(kImportMapperShort);
        }
        // Positions index a structure's own fields: at most the structure's
        // field count, and never past the fields a data set holds.
        int nStruct = FindStructIndex(wStructID);
        // A structure with 5 fields accepts positions 0 to 4. An unknown structure is not refused
        // but held to the general limit.
        int nLimit = nStruct >= 0 ? m_aStructs[nStruct].m_wFieldNum : kIXMaxStructFields;
        if (nLimit > kIXMaxStructFields) nLimit = kIXMaxStructFields;
        const BYTE* pIDs = r.Here();
        const BYTE* pPositions = pIDs + 2 * n;
        // Runs before anything is allocated, so a refusal has no lists to release.
        for (int k = 0; k < n; ++k) {
            int nPosition = pPositions[2 * k] | pPositions[2 * k + 1] << 8;
            if (nPosition >= nLimit) {
                IXDictTrace(0, 0, 0, kImportMapperBadPosition, wStructID, nPosition);
                return false;
            }
        }
        IXStructReloc reloc{{wStructID, n, nullptr}, nullptr};
        // An empty relocation is kept with both pointers null.
        if (n > 0) {
            reloc.m_Info.m_pFieldRefs =
                static_cast<IXFieldRef*>(clibMalloc(sizeof(IXFieldRef) * n, __FILE__, __LINE__));
            reloc.m_pFieldIdx =
                static_cast<WORD*>(clibMalloc(sizeof(WORD) * n, __FILE__, __LINE__));
            if (reloc.m_Info.m_pFieldRefs == nullptr || reloc.m_pFieldIdx == nullptr) {
                // Either allocation may have succeeded, and the relocation is not yet in the
                // table, so both pointers are released here.
                clibFree(reloc.m_Info.m_pFieldRefs, __FILE__, __LINE__);
                clibFree(reloc.m_pFieldIdx, __FILE__, __LINE__);
                return IXDictFail(kImportMapperNoMemory);
            }
            for (int k = 0; k < n; ++k) {
                // Mapped IDs are stored as references with owner 0, since the section carries no
                // owner for them.
                reloc.m_Info.m_pFieldRefs[k] = {
                    0, static_cast<WORD>(pIDs[2 * k] | pIDs[2 * k + 1] << 8), 0};
                reloc.m_pFieldIdx[k] =
                    static_cast<WORD>(pPositions[2 * k] | pPositions[2 * k + 1] << 8);
            }
        }
        // Hands both lists to the scratch table; from here on they must not be freed separately.
        scratch.m_aRelocs.Append(reloc);  // within the room reserved above
        r.Skip(4U * n);
    }

    if (v >= 3) {
        DWORD nExt = 0;
        DWORD nSeq = 0;
        DWORD nExtra = 0;
        // The 32-bit counts are checked against the bytes left before they are used to reserve
        // memory or cast to int.
        if (!r.Dword(&nExt) || !r.Has(static_cast<uint64_t>(nExt) * sizeof(IXExtStruct))) {
            return IXDictFail(kImportMapperShort);
        }
        if (!scratch.m_aExtStructs.Reserve(nExt)) return IXDictFail(kImportMapperNoMemory);
        r.Bytes(scratch.m_aExtStructs.GetData(), static_cast<uint64_t>(nExt) * sizeof(IXExtStruct));
        scratch.m_aExtStructs.SetCount(static_cast<int>(nExt));
        if (!r.Dword(&nSeq) || !r.Has(2ULL * nSeq)) return IXDictFail(kImportMapperShort);
        if (!scratch.m_aExtSeq.Reserve(nSeq)) return IXDictFail(kImportMapperNoMemory);
        r.Bytes(scratch.m_aExtSeq.GetData(), 2ULL * nSeq);
        scratch.m_aExtSeq.SetCount(static_cast<int>(nSeq));
        if (!r.Dword(&nExtra) || !ReadFieldRecords(r, nExtra, scratch.m_aExtFields, m_nCodePage,
                                                   m_nTransCodePage, &bNoMemory)) {
            return IXDictFail(bNoMemory ? kImportMapperNoMemory : kImportMapperShort);
        }
        // Each record's ranges must lie inside the tables read with it.
        for (DWORD i = 0; i < nExt; ++i) {
            const IXExtStruct& ext = scratch.m_aExtStructs[static_cast<int>(i)];
            // Added in 64 bits: a start of 0xFFFFFFFF with a count of 2 would wrap to 1 in 32 bits
            // and pass. An empty range starting exactly at the end of its table is accepted.
            if (static_cast<uint64_t>(ext.m_dwSeqStart) + ext.m_dwSeqCount > nSeq ||
                static_cast<uint64_t>(ext.m_dwFieldStart) + ext.m_dwFieldCount > nExtra) {
                IXDictTrace(0, 0, 0, kImportMapperBadRange, ext.m_wStructID);
                return false;
            }
        }
    }

    // Nothing below can refuse the section any more, so the old names and relocations may go now.
    ClearMapper();
    m_aNames.Swap(scratch.m_aNames);
    m_aRelocs.Swap(scratch.m_aRelocs);
    // A section below version 3 has no extensible tables, and those already present stay in force.
    if (v >= 3) {
        m_aExtStructs.Swap(scratch.m_aExtStructs);
        m_aExtSeq.Swap(scratch.m_aExtSeq);
        m_aExtFields.Swap(scratch.m_aExtFields);
    }
    m_bMapping = true;
    if (pdwUsed != nullptr) *pdwUsed = r.Pos();
    return true;
}

bool CIXDict::ImportFromBuf(const void* pBuffer, DWORD dwLength, bool bRaw, DWORD* pdwUsed) {
    if (pdwUsed != nullptr) *pdwUsed = 0;
    if (pBuffer == nullptr || dwLength == 0) return IXDictFail(kImportBadArgs);

    // The import fills a scratch dictionary that takes this one's place only
    // on success; a refused buffer leaves this dictionary as it was. The
    // extensible tables survive an import that carries none.
    CIXDict scratch(0, 0);
    // The mapper import further down runs on scratch and converts captions with scratch's code
    // pages, so they must be set first.
    scratch.m_nCodePage = m_nCodePage;
    scratch.m_nTransCodePage = m_nTransCodePage;
    scratch.m_bMapping = m_bMapping;
    // A raw buffer brings no option word, so the format stays 0 and the lists are read as plain
    // field IDs.
    scratch.m_wFormat = 0;
    // Copied and not swapped out, because a later refusal must find this dictionary's tables still
    // in place.
    if (!scratch.m_aExtStructs.AppendArray(m_aExtStructs.GetData(), m_aExtStructs.GetCount()) ||
        !scratch.m_aExtSeq.AppendArray(m_aExtSeq.GetData(), m_aExtSeq.GetCount()) ||
        !scratch.m_aExtFields.AppendArray(m_aExtFields.GetData(), m_aExtFields.GetCount())) {
        return IXDictFail(kImportNoMemory);
    }

    ByteReader r(pBuffer, dwLength);
    WORD v = 0;
    if (!bRaw) {
        // A single byte cannot hold the option word. The call still succeeds: the fields and
        // structures are replaced by none, and the used length stays 0.
        if (dwLength < 2) {
            SwapContents(scratch);
            return true;
        }
        r.Word(&scratch.m_wFormat);
        v = scratch.m_wFormat & kVersionMask;
    }

    WORD nFields = 0;
    if (!r.Word(&nFields) || !r.Has(static_cast<uint64_t>(nFields) * sizeof(IXFieldInfo))) {
        return IXDictFail(kImportShort);
    }
    if (nFields > 0) {
        // Registered straight from the buffer (the records are packed);
        // captions are terminated and converted once in the table.
        const auto* pRecords = reinterpret_cast<const IXFieldInfo*>(r.Here());
        // Scratch holds no fields yet, so the override flag matters just for equal keys within the
        // buffer: in raw form the later record wins, otherwise the duplicate refuses the import.
        if (!scratch.RegisterFieldInfos(pRecords, nFields, bRaw)) {
            return IXDictFail(kImportFieldsFailed);
        }
        r.Skip(static_cast<DWORD>(nFields * sizeof(IXFieldInfo)));
        // Runs over the table and not over nFields, because overridden duplicates leave fewer
        // entries than were read.
        for (int i = 0; i < scratch.m_aFields.GetCount(); ++i) {
            char* pszCaption = scratch.m_aFields[i].m_szCaption;
            pszCaption[kIXCaptionSize - 1] = '\0';
            if (m_nCodePage != m_nTransCodePage) {
                IXConvertTextCodePage(pszCaption, kIXCaptionSize, m_nCodePage, m_nTransCodePage,
                                      TRUE);
            }
        }
    }

    if (v == 0 || v >= 4) {
        WORD nStructs = 0;
        if (!r.Word(&nStructs)) return IXDictFail(kImportShort);
        if (!scratch.m_aStructs.Reserve(nStructs)) return IXDictFail(kImportNoMemory);
        const uint64_t nRefSize = v == 0 ? sizeof(WORD) : sizeof(IXFieldRef);
        for (int i = 0; i < nStructs; ++i) {
            WORD n = 0;
            WORD wStructID = 0;
            // The whole list is proved present here, so the reads that fill pRefs need no check of
            // their own.
            if (!r.Word(&n) || !r.Word(&wStructID) || !r.Has(nRefSize * n)) {
                return IXDictFail(kImportShort);
            }
            IXFieldRef* pRefs = nullptr;
            if (n > 0) {
                pRefs = static_cast<IXFieldRef*>(
                    clibMalloc(sizeof(IXFieldRef) * n, __FILE__, __LINE__));
                if (pRefs == nullptr) return IXDictFail(kImportNoMemory);
                if (v == 0) {
                    for (int k = 0; k < n; ++k) {
                        WORD wFieldID = 0;
                        r.Word(&wFieldID);
                        pRefs[k] = {0, wFieldID, 0};
                    }
                } else {
                    r.Bytes(pRefs, sizeof(IXFieldRef) * n);
                }
            }
            // References are checked as registration checks them: data sets
            // later take them as given.
            for (int k = 0; k < n; ++k) {
                // Checked against scratch, whose field table is complete by now; reading
                // structures before fields would refuse every reference.
                const char* pszReason = scratch.CheckRef(wStructID, pRefs[k], true);
                if (pszReason != nullptr) {
                    IXDictTrace(0, 0, 0, pszReason, wStructID, pRefs[k].m_wFieldID,
                                pRefs[k].m_wStructID);
                    // The list belongs to this function until Append takes it over, so a refusal
                    // frees it here.
                    clibFree(pRefs, __FILE__, __LINE__);
                    return false;
                }
            }
            scratch.m_aStructs.Append({wStructID, n, pRefs});  // within the room reserved
        }
        // Append does not update the index. It is built once after the last structure and must be
        // there before the mapper import looks structures up.
        scratch.RebuildStructIndex();
    }

    // The trailer may end anywhere; what is there is taken.
    if (r.Word(&scratch.m_wVersion) && r.Word(&scratch.m_wBuildNo) && r.Dword(&scratch.m_dwStamp)) {
        DWORD dwMapper = 0;
        // Called on scratch, so positions are measured against the structures just read. The
        // format word decides whether extensible tables follow; in raw form it is 0 and none are
        // read.
        if (!scratch.ImportMapperAndGetUsed(r.Here(), r.Left(), scratch.m_wFormat, &dwMapper)) {
            return IXDictFail(kImportMapperFailed);
        }
        r.Skip(dwMapper);
        // Below version 3 the block is not taken, and the used length ends with the mapper
        // section.
        if (v >= 3 && r.Has(kIXDictExtensionSize)) {
            r.Bytes(scratch.m_abyExtension, kIXDictExtensionSize);
        }
    }
    // The former contents move into scratch and go away with it on return.
    SwapContents(scratch);
    if (pdwUsed != nullptr) *pdwUsed = r.Pos();
    return true;
}
