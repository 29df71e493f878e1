// The user formula file: a 69-byte header, a 14-byte length entry per record,
// the records (tag_INDEXINFO, 5088 bytes each, little-endian field by field,
// pointer fields zero) and a text area holding each record's formula,
// caption and help texts, enciphered as a whole with the keyless Blowfish
// state after each protected formula text got its own pass (FormulaProtect.h).
//
// The reader checks every offset, length and count against the file before
// it trusts one, and refuses a damaged or newer file whole. The writer builds
// the whole image in memory; it is committed through a temporary file, so a
// failed save leaves the old file as it was. Single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/FormulaTypes.h"

constexpr int kFmlFileHeaderBytes = 69;
constexpr int kFmlFileEntryBytes = 14;
constexpr int kFmlFileRecordBytes = 5088;
constexpr uint8_t kFmlFileVersion = 5;
constexpr uint8_t kFmlFileNewestVersion = 5;  // version 6 and later are refused
constexpr uint32_t kFmlFileMaxRecords = 100000;
// A text's length is a signed 16-bit entry.
constexpr int kFmlMaxTextBytes = 32767;

// Outcome of reading a file.
enum : int {
    kFmlFileRefused = -1,  // damaged, from a newer client or unreadable: keep it
    kFmlFileEmpty = 0,     // missing, empty, or a header without records
    kFmlFileLoaded = 1,
};

// Where one text of a record lies in the text area.
struct tag_FmlTextSpan {
    uint32_t nPos;
    int32_t nLen;  // 0: absent
};
enum : int { kFmlTextFormula = 0, kFmlTextCaption = 1, kFmlTextHelp = 2, kFmlTextKinds = 3 };

// What a read produced. Records and their texts are owned here until taken
// (a taken record's slot is set to null).
struct tag_FmlFileContents {
    tag_INDEXINFO** ppRecords = nullptr;  // nCount records (FmlFreeUserRecord)
    int nCount = 0;
    bool bPartial = false;  // the file held records or bytes that were not loaded
    // As stored, for records that are to be written back unchanged: each
    // record's 5088 bytes, the text area after the keyless pass (protected
    // texts still enciphered) and each record's text spans in it.
    uint8_t* pRaw = nullptr;
    uint8_t* pArea = nullptr;
    tag_FmlTextSpan (*pSpans)[kFmlTextKinds] = nullptr;
};

// A loaded record that did not compile, kept as it was stored so that a
// save writes it back byte for byte while it stays as loaded.
struct tag_FmlKeptRecord {
    uint8_t abStored[kFmlFileRecordBytes];  // the bytes read
    uint8_t abLoaded[kFmlFileRecordBytes];  // the record's encoding once loaded
    const char* apszText[kFmlTextKinds];    // the record's text pointers once loaded
    uint8_t* apText[kFmlTextKinds];         // the texts as stored, owned
    int32_t anLen[kFmlTextKinds];
};
// A kept copy of loaded record n; null when memory runs out.
tag_FmlKeptRecord* FmlKeepRecord(const tag_FmlFileContents& contents, int n);
void FmlFreeKeptRecord(tag_FmlKeptRecord* pKept);
// True while the record still fails to compile and is as it was loaded, its
// output lines and flag word (which each failed compile rewrites) aside.
bool FmlKeptStillApplies(const tag_INDEXINFO& record, const tag_FmlKeptRecord& kept);

// Parses a file image, loading at most nCapacity records of group 0 (each
// with nType 15, nSet 0, its fields terminated and its counts clamped, its
// protected text deciphered). The result is one of the outcomes above; a
// refused or empty image loads nothing.
int FmlParseFormulaFile(const uint8_t* pData, size_t nSize, int nCapacity,
                        tag_FmlFileContents* pOut);
// The same for a file; a missing file is empty, an unreadable one refused.
int FmlReadFormulaFile(const char* pszPath, int nCapacity, tag_FmlFileContents* pOut);
// Frees what a read left in the contents (records not taken included).
void FmlFreeFileContents(tag_FmlFileContents* pContents);

// Fills a record from its 5088 file bytes: pointer fields null, fixed texts
// terminated, parameter and line counts clamped.
void FmlDecodeRecord(const uint8_t* pBytes, tag_INDEXINFO* pRecord);
// Writes a record's 5088 file bytes; pointer fields are written as zeros and
// the compile-failed bit, a state of this process, is left out.
void FmlEncodeRecord(const tag_INDEXINFO& record, uint8_t* pBytes);

// A file image: one heap block, owned.
class CFmlFileImage {
public:
    CFmlFileImage() = default;
    ~CFmlFileImage();
    CFmlFileImage(const CFmlFileImage&) = delete;
    CFmlFileImage& operator=(const CFmlFileImage&) = delete;

    const uint8_t* Data() const { return m_pData; }
    size_t Size() const { return m_nSize; }
    bool Equals(const CFmlFileImage& other) const;
    void Swap(CFmlFileImage& other);
    void Clear();
    // nSize bytes (their contents undefined), in the block already held when
    // it is large enough; false when memory runs out (the image is then
    // empty).
    bool Allocate(size_t nSize);
    uint8_t* MutableData() { return m_pData; }

private:
    uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nCapacity = 0;
};

// One record to write: a kept record (when given) is written as stored,
// with the record's current position.
struct tag_FmlFileItem {
    const tag_INDEXINFO* pRecord;
    const tag_FmlKeptRecord* pKept;
};
// Builds the image of the records in order, into the image's block when it
// is large enough. False (the image empty) when a text is longer than
// kFmlMaxTextBytes or memory runs out. The records are only read.
bool FmlBuildFormulaFile(const tag_FmlFileItem* pItems, int nCount, CFmlFileImage* pImage);
bool FmlBuildFormulaFile(const tag_INDEXINFO* const* ppRecords, int nCount, CFmlFileImage* pImage);
// Replaces the file with the bytes, whole or not at all; the file keeps its
// permission bits (a new file gets 0644). False leaves the old file as it was.
bool FmlCommitFile(const char* pszPath, const uint8_t* pData, size_t nSize);
// Keeps the file at the path under the first free name of "<path>.bak",
// "<path>.bak1" ... "<path>.bak99" (a hard link, or a copy where links are
// not possible). True when there is no file or it was kept.
bool FmlKeepFileAside(const char* pszPath);

// A user formula record: allocation with every field zero, and the release
// of its program, its three texts and the record.
tag_INDEXINFO* FmlNewUserRecord();
void FmlFreeUserRecord(tag_INDEXINFO* pRecord);
// A heap copy of at most nLen bytes of the text, terminated; null for a null
// or empty text or when memory runs out (*pbFailed set then).
char* FmlDupText(const char* pszText, size_t nLen, bool* pbFailed);
