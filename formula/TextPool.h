// The text pool: the process-wide store of the texts that formulas carry as
// numbers (quoted texts of the formula text, and texts the library makes).
// Slots of 251 bytes, each holding up to 250 bytes of GBK text; a text's
// number is its slot counted from 1. Equal texts share one slot through a
// table from text to number. Single-threaded, like the rest of the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/FmlString.h"

constexpr int kFmlPoolTextBytes = 250;
constexpr int kFmlPoolSlotBytes = 251;
constexpr int kFmlPoolGrowBytes = 2 * 1024 * 1024;

class CFmlTextPool {
public:
    CFmlTextPool();
    ~CFmlTextPool();
    CFmlTextPool(const CFmlTextPool&) = delete;
    CFmlTextPool& operator=(const CFmlTextPool&) = delete;

    // Makes the empty 2 MiB area (the engine interface does this when it is
    // made); false when the memory cannot be had.
    bool Create();
    // Frees the area and forgets every text, so that numbers handed out
    // before can never name a slot of a later area.
    void Destroy();

    // Copies 250 bytes (the caller hands over 250 readable bytes) into the
    // next slot and returns its index counted from 0, or -1. Makes the area
    // on first use and grows it (by 2 MiB at least, else by doubling) when
    // the next slot would not fit. An appended slot is not entered into the
    // table: only Intern makes a text findable.
    int Append(const char* pText250);
    // Copies text n (from 1) into a buffer of 251 bytes and terminates it;
    // false when n is below 1 or beyond the slots used.
    bool Read(int n, char* pBuffer251) const;
    // Text n as a new text; empty when n is below 1 or beyond the slots used.
    CFmlString ReadText(int n) const;
    int GetCount() const { return m_nUsed; }

    // The number of the text (cut to its first 250 bytes), entering it when it
    // is new; -1 when the text is missing or memory runs out.
    int Intern(const char* pszText, int nLen = -1);
    // The number of a text already entered, or 0.
    int Lookup(const char* pszText, int nLen = -1);

    // Bytes the area holds, used or not.
    int GetCapacity() const { return m_nCapacity; }

private:
    bool Grow();
    // The slot of the table where the text is, or the empty slot where it
    // would go.
    size_t Probe(const char* pszText, size_t nLen, uint32_t nHash) const;
    bool GrowTable();

    char* m_pArea = nullptr;  // owned
    int m_nCapacity = 0;      // bytes
    int m_nUsed = 0;          // slots
    // Text -> number, open addressing over the texts in the area: an entry
    // is a text number (0 empty) with the hash of its text. Owned.
    uint32_t* m_pnNumbers = nullptr;
    uint32_t* m_pnHashes = nullptr;
    size_t m_nTableSize = 0;  // a power of two, or 0
    size_t m_nEntries = 0;
};

// The one pool of the process.
CFmlTextPool& FmlTextPool();
