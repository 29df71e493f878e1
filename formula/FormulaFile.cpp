#include "formula/FormulaFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "base/clib/AtomicFile.h"
#include "formula/BuiltinFormulas.h"
#include "formula/FormulaProtect.h"
#include "formula/FormulaText.h"

namespace {

constexpr int kPointerBytes = 8;
constexpr int kPointerFields = 4;
constexpr mode_t kNewFileMode = 0644;
constexpr int kAsideNames = 100;

// Header fields.
constexpr int kHdrVersion = 0;
constexpr int kHdrCount = 1;
constexpr int kHdrRecordOffset = 5;
constexpr int kHdrTextOffset = 9;
constexpr int kHdrTextLength = 13;
constexpr int kHdrGroupCounts = 17;
// Length-entry fields.
constexpr int kEntryFurther = 6;

// Little-endian writing into a buffer the caller sized.
class Put {
public:
    explicit Put(uint8_t* p) : m_p(p) {}
    void U8(uint8_t v) { *m_p++ = v; }
    void U16(uint16_t v) {
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
        Bytes(&v, sizeof(v));
    }
    void U32(uint32_t v) {
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
        Bytes(&v, sizeof(v));
    }
    void F32(float f) { U32(std::bit_cast<uint32_t>(f)); }
    void Bytes(const void* p, size_t n) {
        std::memcpy(m_p, p, n);
        m_p += n;
    }
    void Zero(size_t n) {
        std::memset(m_p, 0, n);
        m_p += n;
    }

private:
    uint8_t* m_p;
};

class Get {
public:
    explicit Get(const uint8_t* p) : m_p(p) {}
    uint8_t U8() { return *m_p++; }
    uint16_t U16() {
        uint16_t v;
        Bytes(&v, sizeof(v));
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
        return v;
    }
    uint32_t U32() {
        uint32_t v;
        Bytes(&v, sizeof(v));
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
        return v;
    }
    float F32() { return std::bit_cast<float>(U32()); }
    void Bytes(void* p, size_t n) {
        std::memcpy(p, m_p, n);
        m_p += n;
    }
    void Skip(size_t n) { m_p += n; }

private:
    const uint8_t* m_p;
};

inline uint16_t LoadU16(const uint8_t* p) {
    return Get(p).U16();
}
inline uint32_t LoadU32(const uint8_t* p) {
    return Get(p).U32();
}

template <size_t N>
void Terminate(char (&ac)[N]) {
    ac[N - 1] = '\0';
}

// Where the bytes of a file come from: a buffer or a descriptor.
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    // False when the bytes cannot all be read.
    virtual bool Read(uint64_t nOffset, void* pDst, size_t nBytes) const = 0;
};

class MemorySource : public Source {
public:
    MemorySource(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    uint64_t Size() const override { return m_n; }
    bool Read(uint64_t nOffset, void* pDst, size_t nBytes) const override {
        if (nOffset > m_n || nBytes > m_n - nOffset) return false;
        if (nBytes > 0) std::memcpy(pDst, m_p + nOffset, nBytes);
        return true;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
};

class FileSource : public Source {
public:
    FileSource(int fd, uint64_t nSize) : m_fd(fd), m_nSize(nSize) {}
    uint64_t Size() const override { return m_nSize; }
    bool Read(uint64_t nOffset, void* pDst, size_t nBytes) const override {
        auto* p = static_cast<uint8_t*>(pDst);
        while (nBytes > 0) {
            ssize_t n = pread(m_fd, p, nBytes, static_cast<off_t>(nOffset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            nOffset += static_cast<uint64_t>(n);
            nBytes -= static_cast<size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
    uint64_t m_nSize;
};

int32_t EntryLen(const uint8_t* pEntry, int nKind) {
    auto n = static_cast<int16_t>(LoadU16(pEntry + 2 * nKind));
    return n > 0 ? n : 0;
}

int32_t EntryFurther(const uint8_t* pEntry) {
    auto n = static_cast<int32_t>(LoadU32(pEntry + kEntryFurther));
    return n > 0 ? n : 0;
}

// A terminated heap copy of n stored bytes (which may hold zero bytes, as an
// enciphered text does); null for n = 0, *pbFailed set when memory runs out.
char* CopyStored(const uint8_t* p, size_t n, bool* pbFailed) {
    if (n == 0) return nullptr;
    auto* psz = static_cast<char*>(std::malloc(n + 1));
    if (psz == nullptr) {
        *pbFailed = true;
        return nullptr;
    }
    std::memcpy(psz, p, n);
    psz[n] = '\0';
    return psz;
}

int Refuse(tag_FmlFileContents* pOut) {
    FmlFreeFileContents(pOut);
    return kFmlFileRefused;
}

int Parse(const Source& src, int nCapacity, tag_FmlFileContents* pOut) {
    FmlFreeFileContents(pOut);
    const uint64_t nSize = src.Size();
    if (nSize == 0) return kFmlFileEmpty;
    uint8_t abHeader[kFmlFileHeaderBytes];
    if (nSize < kFmlFileHeaderBytes || !src.Read(0, abHeader, sizeof(abHeader))) {
        return kFmlFileRefused;
    }
    const uint32_t nRecords = LoadU32(abHeader + kHdrCount);
    const uint64_t nRecordOffset = LoadU32(abHeader + kHdrRecordOffset);
    const uint64_t nTextOffset = LoadU32(abHeader + kHdrTextOffset);
    const uint32_t nTextLength = LoadU32(abHeader + kHdrTextLength);
    uint32_t anGroup[kFmlGroupCount];
    uint64_t nAnnounced = 0;
    for (int g = 0; g < kFmlGroupCount; ++g) {
        anGroup[g] = LoadU16(abHeader + kHdrGroupCounts + 2 * g);
        nAnnounced += anGroup[g];
    }
    if (abHeader[kHdrVersion] > kFmlFileNewestVersion) return kFmlFileRefused;
    if (nRecords == 0) return nSize == kFmlFileHeaderBytes ? kFmlFileEmpty : kFmlFileRefused;
    if (nRecords > kFmlFileMaxRecords || anGroup[0] == 0 || nAnnounced > nRecords) {
        return kFmlFileRefused;
    }
    // Every area the reader will touch lies within the file.
    if (kFmlFileHeaderBytes + uint64_t{kFmlFileEntryBytes} * nRecords > nSize ||
        nRecordOffset + nAnnounced * kFmlFileRecordBytes > nSize ||
        nTextLength % kBlowfishBlock != 0 || nTextOffset + nTextLength > nSize) {
        return kFmlFileRefused;
    }

    const size_t nEntries = static_cast<size_t>(nAnnounced);
    auto* pEntries = static_cast<uint8_t*>(std::malloc(nEntries * kFmlFileEntryBytes));
    auto* pAllSpans = static_cast<tag_FmlTextSpan(*)[kFmlTextKinds]>(
        std::calloc(nEntries, sizeof(tag_FmlTextSpan[kFmlTextKinds])));
    bool bOk = pEntries != nullptr && pAllSpans != nullptr &&
               src.Read(kFmlFileHeaderBytes, pEntries, nEntries * kFmlFileEntryBytes);
    // Each record's texts, then its further bytes, lie within the text area.
    uint64_t nPos = 0;
    for (size_t i = 0; bOk && i < nEntries; ++i) {
        const uint8_t* pEntry = pEntries + i * kFmlFileEntryBytes;
        for (int k = 0; k < kFmlTextKinds; ++k) {
            pAllSpans[i][k].nPos = static_cast<uint32_t>(nPos);
            pAllSpans[i][k].nLen = EntryLen(pEntry, k);
            nPos += static_cast<uint64_t>(pAllSpans[i][k].nLen);
        }
        int32_t nFurther = EntryFurther(pEntry);
        if (nFurther > 0) pOut->bPartial = true;
        nPos += static_cast<uint64_t>(nFurther);
        bOk = nPos <= nTextLength;
    }
    std::free(pEntries);
    if (!bOk) {
        std::free(pAllSpans);
        return Refuse(pOut);
    }
    pOut->pSpans = pAllSpans;

    if (nAnnounced < nRecords) pOut->bPartial = true;
    for (int g = 1; g < kFmlGroupCount; ++g) {
        if (anGroup[g] > 0) pOut->bPartial = true;
    }
    int nLoad = nCapacity < 0 ? 0 : nCapacity;
    if (anGroup[0] > static_cast<uint32_t>(nLoad)) {
        pOut->bPartial = true;
    } else {
        nLoad = static_cast<int>(anGroup[0]);
    }

    // The text area, with the keyless pass undone.
    if (nTextLength > 0) {
        pOut->pArea = static_cast<uint8_t*>(std::malloc(nTextLength));
        if (pOut->pArea == nullptr || !src.Read(nTextOffset, pOut->pArea, nTextLength)) {
            return Refuse(pOut);
        }
        CBlowfish keyless = CBlowfish::Keyless();
        keyless.Decrypt(pOut->pArea, static_cast<int>(nTextLength));
    }

    if (nLoad == 0) return kFmlFileLoaded;
    pOut->ppRecords =
        static_cast<tag_INDEXINFO**>(std::calloc(static_cast<size_t>(nLoad), sizeof(void*)));
    pOut->pRaw =
        static_cast<uint8_t*>(std::malloc(static_cast<size_t>(nLoad) * kFmlFileRecordBytes));
    if (pOut->ppRecords == nullptr || pOut->pRaw == nullptr ||
        !src.Read(nRecordOffset, pOut->pRaw, static_cast<size_t>(nLoad) * kFmlFileRecordBytes)) {
        return Refuse(pOut);
    }
    CFmlProtectKey protectKey;
    for (int i = 0; i < nLoad; ++i) {
        tag_INDEXINFO* pRecord = FmlNewUserRecord();
        if (pRecord == nullptr) return Refuse(pOut);
        pOut->ppRecords[i] = pRecord;
        pOut->nCount = i + 1;
        FmlDecodeRecord(pOut->pRaw + static_cast<size_t>(i) * kFmlFileRecordBytes, pRecord);
        pRecord->nType = kFmlUserKind;
        pRecord->nSet = kFmlGroupIndicator;
        bool bFailed = false;
        auto copyText = [&](int k) {
            const tag_FmlTextSpan& span = pAllSpans[i][k];
            return CopyStored(pOut->pArea + span.nPos, static_cast<size_t>(span.nLen), &bFailed);
        };
        pRecord->lpszDefTxt = copyText(kFmlTextFormula);
        pRecord->lpszParaTxt = copyText(kFmlTextCaption);
        pRecord->lpszHelp = copyText(kFmlTextHelp);
        if (bFailed) return Refuse(pOut);
        // A protected text was enciphered over its stored length.
        const tag_FmlTextSpan& text = pAllSpans[i][kFmlTextFormula];
        if ((pRecord->nDelStatus & kFmlFlagProtected) && pRecord->lpszDefTxt != nullptr) {
            protectKey.Apply(pRecord->lpszPassword, pRecord->lpszDefTxt, text.nLen, false);
        }
    }
    return kFmlFileLoaded;
}

}  // namespace

void FmlDecodeRecord(const uint8_t* pBytes, tag_INDEXINFO* pRecord) {
    std::memset(pRecord, 0, sizeof(*pRecord));
    Get in(pBytes);
    pRecord->nIndexNo = static_cast<int16_t>(in.U16());
    pRecord->nSet = in.U8();
    in.Bytes(pRecord->acCode, sizeof(pRecord->acCode));
    in.Bytes(pRecord->acName, sizeof(pRecord->acName));
    pRecord->nType = in.U8();
    pRecord->nDrawMode = static_cast<int32_t>(in.U32());
    pRecord->nParaNum = in.U8();
    for (tag_ParaInfo& para : pRecord->aPara) {
        in.Bytes(para.acParaName, sizeof(para.acParaName));
        para.nMin = in.F32();
        para.nMax = in.F32();
        para.nStep = in.F32();
        para.nDefault = in.F32();
        // Index loops: the packed fields must not be bound to references.
        for (int i = 0; i < kFmlPeriodKinds; ++i)
            para.afValue[i] = in.F32();
        Terminate(para.acParaName);
    }
    pRecord->nLineNum = in.U8();
    for (tag_LineInfo& line : pRecord->aLine) {
        in.Bytes(line.acName, sizeof(line.acName));
        line.nLineStyle = static_cast<int32_t>(in.U32());
        line.nLineColor = static_cast<int32_t>(in.U32());
        line.nLineThick = static_cast<int32_t>(in.U32());
        Terminate(line.acName);
    }
    pRecord->nAxisType = in.U8();
    pRecord->nAddXAxisNum = in.U8();
    for (size_t i = 0; i < std::size(pRecord->afAddXAxis); ++i)
        pRecord->afAddXAxis[i] = in.F32();
    for (size_t i = 0; i < std::size(pRecord->fAxisValue); ++i)
        pRecord->fAxisValue[i] = in.F32();
    pRecord->nZBXSFlag = static_cast<int8_t>(in.U8());
    pRecord->nZBShowXS = static_cast<int8_t>(in.U8());
    pRecord->nFlag_Ver = in.U16();
    in.Bytes(pRecord->lpszPassword, sizeof(pRecord->lpszPassword));
    in.Skip(kPointerFields * kPointerBytes);
    pRecord->nDelStatus = in.U32();

    Terminate(pRecord->acCode);
    Terminate(pRecord->acName);
    if (pRecord->nParaNum > kFmlMaxParams) pRecord->nParaNum = kFmlMaxParams;
    if (pRecord->nLineNum > kFmlMaxLines) pRecord->nLineNum = kFmlMaxLines;
}

void FmlEncodeRecord(const tag_INDEXINFO& record, uint8_t* pBytes) {
    Put out(pBytes);
    out.U16(static_cast<uint16_t>(record.nIndexNo));
    out.U8(record.nSet);
    out.Bytes(record.acCode, sizeof(record.acCode));
    out.Bytes(record.acName, sizeof(record.acName));
    out.U8(record.nType);
    out.U32(static_cast<uint32_t>(record.nDrawMode));
    out.U8(record.nParaNum);
    for (const tag_ParaInfo& para : record.aPara) {
        out.Bytes(para.acParaName, sizeof(para.acParaName));
        out.F32(para.nMin);
        out.F32(para.nMax);
        out.F32(para.nStep);
        out.F32(para.nDefault);
        for (int i = 0; i < kFmlPeriodKinds; ++i)
            out.F32(para.afValue[i]);
    }
    out.U8(record.nLineNum);
    for (const tag_LineInfo& line : record.aLine) {
        out.Bytes(line.acName, sizeof(line.acName));
        out.U32(static_cast<uint32_t>(line.nLineStyle));
        out.U32(static_cast<uint32_t>(line.nLineColor));
        out.U32(static_cast<uint32_t>(line.nLineThick));
    }
    out.U8(record.nAxisType);
    out.U8(record.nAddXAxisNum);
    for (size_t i = 0; i < std::size(record.afAddXAxis); ++i)
        out.F32(record.afAddXAxis[i]);
    for (size_t i = 0; i < std::size(record.fAxisValue); ++i)
        out.F32(record.fAxisValue[i]);
    out.U8(static_cast<uint8_t>(record.nZBXSFlag));
    out.U8(static_cast<uint8_t>(record.nZBShowXS));
    out.U16(record.nFlag_Ver);
    out.Bytes(record.lpszPassword, sizeof(record.lpszPassword));
    // No memory addresses in a file: equal formulas give equal files.
    out.Zero(kPointerFields * kPointerBytes);
    out.U32(record.nDelStatus & ~uint32_t{kFmlFlagCompileFailed});
}

int FmlParseFormulaFile(const uint8_t* pData, size_t nSize, int nCapacity,
                        tag_FmlFileContents* pOut) {
    if (pOut == nullptr) return kFmlFileRefused;
    if (pData == nullptr) nSize = 0;
    return Parse(MemorySource(pData, nSize), nCapacity, pOut);
}

int FmlReadFormulaFile(const char* pszPath, int nCapacity, tag_FmlFileContents* pOut) {
    if (pOut == nullptr) return kFmlFileRefused;
    FmlFreeFileContents(pOut);
    if (pszPath == nullptr || pszPath[0] == '\0') return kFmlFileEmpty;
    int fd = open(pszPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? kFmlFileEmpty : kFmlFileRefused;
    struct stat st;
    int nResult = kFmlFileRefused;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        nResult = Parse(FileSource(fd, static_cast<uint64_t>(st.st_size)), nCapacity, pOut);
    }
    close(fd);
    return nResult;
}

void FmlFreeFileContents(tag_FmlFileContents* pContents) {
    if (pContents == nullptr) return;
    for (int i = 0; i < pContents->nCount; ++i)
        FmlFreeUserRecord(pContents->ppRecords[i]);
    std::free(pContents->ppRecords);
    std::free(pContents->pRaw);
    std::free(pContents->pArea);
    std::free(pContents->pSpans);
    *pContents = tag_FmlFileContents();
}

tag_FmlKeptRecord* FmlKeepRecord(const tag_FmlFileContents& contents, int n) {
    if (n < 0 || n >= contents.nCount || contents.pRaw == nullptr) return nullptr;
    auto* pKept = static_cast<tag_FmlKeptRecord*>(std::calloc(1, sizeof(tag_FmlKeptRecord)));
    if (pKept == nullptr) return nullptr;
    std::memcpy(pKept->abStored, contents.pRaw + static_cast<size_t>(n) * kFmlFileRecordBytes,
                kFmlFileRecordBytes);
    for (int k = 0; k < kFmlTextKinds; ++k) {
        const tag_FmlTextSpan& span = contents.pSpans[n][k];
        if (span.nLen <= 0) continue;
        pKept->apText[k] = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(span.nLen)));
        if (pKept->apText[k] == nullptr) {
            FmlFreeKeptRecord(pKept);
            return nullptr;
        }
        std::memcpy(pKept->apText[k], contents.pArea + span.nPos, static_cast<size_t>(span.nLen));
        pKept->anLen[k] = span.nLen;
    }
    return pKept;
}

void FmlFreeKeptRecord(tag_FmlKeptRecord* pKept) {
    if (pKept == nullptr) return;
    for (uint8_t* p : pKept->apText)
        std::free(p);
    std::free(pKept);
}

bool FmlKeptStillApplies(const tag_INDEXINFO& record, const tag_FmlKeptRecord& kept) {
    if (!(record.nDelStatus & kFmlFlagCompileFailed)) return false;
    if (record.lpszDefTxt != kept.apszText[kFmlTextFormula] ||
        record.lpszParaTxt != kept.apszText[kFmlTextCaption] ||
        record.lpszHelp != kept.apszText[kFmlTextHelp]) {
        return false;
    }
    uint8_t abNow[kFmlFileRecordBytes];
    FmlEncodeRecord(record, abNow);
    // The position may have moved since, and each failed compile (a run
    // tries again) rewrites the output lines and the flag word; everything
    // a caller may change must be as loaded.
    constexpr size_t kPosition = offsetof(tag_INDEXINFO, nSet);
    constexpr size_t kLinesFrom = offsetof(tag_INDEXINFO, nLineNum);
    constexpr size_t kLinesTo = offsetof(tag_INDEXINFO, nAxisType);
    constexpr size_t kFlags = offsetof(tag_INDEXINFO, nDelStatus);
    return std::memcmp(abNow + kPosition, kept.abLoaded + kPosition, kLinesFrom - kPosition) == 0 &&
           std::memcmp(abNow + kLinesTo, kept.abLoaded + kLinesTo, kFlags - kLinesTo) == 0;
}

CFmlFileImage::~CFmlFileImage() {
    Clear();
}

bool CFmlFileImage::Equals(const CFmlFileImage& other) const {
    return m_nSize == other.m_nSize &&
           (m_nSize == 0 || std::memcmp(m_pData, other.m_pData, m_nSize) == 0);
}

void CFmlFileImage::Swap(CFmlFileImage& other) {
    std::swap(m_pData, other.m_pData);
    std::swap(m_nSize, other.m_nSize);
    std::swap(m_nCapacity, other.m_nCapacity);
}

void CFmlFileImage::Clear() {
    std::free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    m_nCapacity = 0;
}

bool CFmlFileImage::Allocate(size_t nSize) {
    if (m_pData != nullptr && nSize <= m_nCapacity) {
        m_nSize = nSize;
        return true;
    }
    Clear();
    m_pData = static_cast<uint8_t*>(std::malloc(nSize > 0 ? nSize : 1));
    if (m_pData == nullptr) return false;
    m_nSize = nSize;
    m_nCapacity = nSize;
    return true;
}

bool FmlBuildFormulaFile(const tag_FmlFileItem* pItems, int nCount, CFmlFileImage* pImage) {
    if (pImage == nullptr) return false;
    if (nCount < 0 || nCount > static_cast<int>(kFmlFileMaxRecords) ||
        (nCount > 0 && pItems == nullptr) || nCount > UINT16_MAX) {
        pImage->Clear();
        return false;
    }
    // Text lengths first: each must fit its signed 16-bit entry.
    const size_t nRecords = static_cast<size_t>(nCount);
    auto* pLens = static_cast<int32_t(*)[kFmlTextKinds]>(
        std::calloc(nRecords > 0 ? nRecords : 1, sizeof(int32_t[kFmlTextKinds])));
    if (pLens == nullptr) {
        pImage->Clear();
        return false;
    }
    uint64_t nText = 0;
    for (size_t i = 0; i < nRecords; ++i) {
        const tag_INDEXINFO* pRecord = pItems[i].pRecord;
        const tag_FmlKeptRecord* pKept = pItems[i].pKept;
        const char* apsz[kFmlTextKinds] = {pRecord->lpszDefTxt, pRecord->lpszParaTxt,
                                           pRecord->lpszHelp};
        for (int k = 0; k < kFmlTextKinds; ++k) {
            size_t nLen = pKept != nullptr     ? static_cast<size_t>(pKept->anLen[k])
                          : apsz[k] != nullptr ? strnlen(apsz[k], kFmlMaxTextBytes + 1)
                                               : 0;
            if (nLen > static_cast<size_t>(kFmlMaxTextBytes)) {
                std::free(pLens);
                pImage->Clear();
                return false;
            }
            pLens[i][k] = static_cast<int32_t>(nLen);
            nText += nLen;
        }
    }
    const uint64_t nArea = (nText + kBlowfishBlock - 1) / kBlowfishBlock * kBlowfishBlock;
    const uint64_t nRecordOffset = kFmlFileHeaderBytes + uint64_t{kFmlFileEntryBytes} * nRecords;
    const uint64_t nTextOffset = nRecordOffset + uint64_t{kFmlFileRecordBytes} * nRecords;
    if (nTextOffset + nArea > UINT32_MAX || !pImage->Allocate(nTextOffset + nArea)) {
        std::free(pLens);
        pImage->Clear();
        return false;
    }

    uint8_t* pData = pImage->MutableData();
    Put header(pData);
    header.U8(kFmlFileVersion);
    header.U32(static_cast<uint32_t>(nRecords));
    header.U32(static_cast<uint32_t>(nRecordOffset));
    header.U32(static_cast<uint32_t>(nTextOffset));
    header.U32(static_cast<uint32_t>(nArea));
    header.U16(static_cast<uint16_t>(nRecords));             // all in group 0
    header.Zero(kFmlFileHeaderBytes - kHdrGroupCounts - 2);  // other groups, reserved

    uint8_t* pArea = pData + nTextOffset;
    size_t nPos = 0;
    CFmlProtectKey protectKey;
    for (size_t i = 0; i < nRecords; ++i) {
        const tag_INDEXINFO& record = *pItems[i].pRecord;
        const tag_FmlKeptRecord* pKept = pItems[i].pKept;
        Put entry(pData + kFmlFileHeaderBytes + i * kFmlFileEntryBytes);
        for (int k = 0; k < kFmlTextKinds; ++k)
            entry.U16(static_cast<uint16_t>(pLens[i][k]));
        entry.Zero(kFmlFileEntryBytes - kEntryFurther);  // further bytes, reserved

        uint8_t* pRecordBytes = pData + nRecordOffset + i * kFmlFileRecordBytes;
        if (pKept != nullptr) {
            std::memcpy(pRecordBytes, pKept->abStored, kFmlFileRecordBytes);
            Put(pRecordBytes).U16(static_cast<uint16_t>(record.nIndexNo));
        } else {
            FmlEncodeRecord(record, pRecordBytes);
        }

        const char* apsz[kFmlTextKinds] = {record.lpszDefTxt, record.lpszParaTxt, record.lpszHelp};
        for (int k = 0; k < kFmlTextKinds; ++k) {
            size_t nLen = static_cast<size_t>(pLens[i][k]);
            if (nLen == 0) continue;
            std::memcpy(
                pArea + nPos,
                pKept != nullptr ? pKept->apText[k] : reinterpret_cast<const uint8_t*>(apsz[k]),
                nLen);
            // A kept text is already as stored; a protected one gets its pass.
            if (k == kFmlTextFormula && pKept == nullptr &&
                (record.nDelStatus & kFmlFlagProtected)) {
                protectKey.Apply(record.lpszPassword, reinterpret_cast<char*>(pArea + nPos),
                                 static_cast<int>(nLen), true);
            }
            nPos += nLen;
        }
    }
    std::free(pLens);
    std::memset(pArea + nPos, 0, nArea - nPos);  // padding
    CBlowfish keyless = CBlowfish::Keyless();
    keyless.Encrypt(pArea, static_cast<int>(nArea));
    return true;
}

bool FmlBuildFormulaFile(const tag_INDEXINFO* const* ppRecords, int nCount, CFmlFileImage* pImage) {
    if (nCount < 0 || (nCount > 0 && ppRecords == nullptr)) return false;
    auto* pItems = static_cast<tag_FmlFileItem*>(
        std::calloc(nCount > 0 ? static_cast<size_t>(nCount) : 1, sizeof(tag_FmlFileItem)));
    if (pItems == nullptr) return false;
    for (int i = 0; i < nCount; ++i)
        pItems[i].pRecord = ppRecords[i];
    bool bOk = FmlBuildFormulaFile(pItems, nCount, pImage);
    std::free(pItems);
    return bOk;
}

bool FmlCommitFile(const char* pszPath, const uint8_t* pData, size_t nSize) {
    if (pszPath == nullptr || pszPath[0] == '\0' || (nSize > 0 && pData == nullptr)) return false;
    struct stat st;
    mode_t nMode = stat(pszPath, &st) == 0 ? (st.st_mode & 07777) : kNewFileMode;
    CAtomicFile file;
    return file.Create(pszPath, nMode) && file.Write(pData, nSize) && file.Commit();
}

namespace {

// Copies the file to a new name that must not exist yet.
bool CopyAside(const char* pszFrom, const char* pszTo) {
    int fdIn = open(pszFrom, O_RDONLY | O_CLOEXEC);
    if (fdIn < 0) return errno == ENOENT;
    struct stat st;
    int fdOut = -1;
    bool bOk = fstat(fdIn, &st) == 0;
    if (bOk) {
        fdOut = open(pszTo, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
        bOk = fdOut >= 0;
    }
    char acBuffer[65536];
    while (bOk) {
        ssize_t n = read(fdIn, acBuffer, sizeof(acBuffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            bOk = n == 0;
            break;
        }
        bOk = clibWriteFully(fdOut, acBuffer, static_cast<size_t>(n));
    }
    bOk = bOk && fsync(fdOut) == 0;
    if (fdOut >= 0 && close(fdOut) != 0) bOk = false;
    close(fdIn);
    if (!bOk && fdOut >= 0) unlink(pszTo);
    return bOk;
}

}  // namespace

bool FmlKeepFileAside(const char* pszPath) {
    if (pszPath == nullptr || pszPath[0] == '\0') return false;
    struct stat st;
    if (lstat(pszPath, &st) != 0) return errno == ENOENT;
    size_t nPath = std::strlen(pszPath);
    char* pszAside = static_cast<char*>(std::malloc(nPath + 16));
    if (pszAside == nullptr) return false;
    bool bOk = false;
    for (int i = 0; i < kAsideNames && !bOk; ++i) {
        if (i == 0) {
            std::snprintf(pszAside, nPath + 16, "%s.bak", pszPath);
        } else {
            std::snprintf(pszAside, nPath + 16, "%s.bak%d", pszPath, i);
        }
        if (link(pszPath, pszAside) == 0) {
            bOk = true;
        } else if (errno == EEXIST) {
            continue;
        } else if (errno == ENOENT) {
            bOk = lstat(pszPath, &st) != 0;  // the file went away: nothing to keep
            break;
        } else {
            // No hard links here: a copy serves as well.
            struct stat asideSt;
            if (lstat(pszAside, &asideSt) == 0) continue;
            bOk = CopyAside(pszPath, pszAside);
            break;
        }
    }
    std::free(pszAside);
    return bOk;
}

tag_INDEXINFO* FmlNewUserRecord() {
    return static_cast<tag_INDEXINFO*>(std::calloc(1, sizeof(tag_INDEXINFO)));
}

void FmlFreeUserRecord(tag_INDEXINFO* pRecord) {
    if (pRecord == nullptr) return;
    FmlReleaseProgram(pRecord);
    std::free(pRecord->lpszDefTxt);
    std::free(pRecord->lpszParaTxt);
    std::free(pRecord->lpszHelp);
    std::free(pRecord);
}

char* FmlDupText(const char* pszText, size_t nLen, bool* pbFailed) {
    if (pszText == nullptr) return nullptr;
    nLen = strnlen(pszText, nLen);
    if (nLen == 0) return nullptr;
    auto* psz = static_cast<char*>(std::malloc(nLen + 1));
    if (psz == nullptr) {
        if (pbFailed != nullptr) *pbFailed = true;
        return nullptr;
    }
    std::memcpy(psz, pszText, nLen);
    psz[nLen] = '\0';
    return psz;
}
