// CMainCalcInterface, the one front of the formula engine: it holds formula
// group 0 (the 107 built-in formulas, then up to 500 user formulas), loads
// and saves the user formula file, adds, checks and deletes user formulas,
// reports the last compile error, explains formula texts and creates the
// calculation objects through which charts run formulas.
//
// The engine's process-wide pieces (text pool, compiler, reference table,
// context and result pools) are made by the first interface and freed by the
// last one. Group 0 is installed for the compiler and the calculations by
// whichever interface was used last. Every operation runs on the caller's
// thread; the engine takes no locks and must not be used from two threads at
// once. Calculation objects must be released before the interface goes.
//
// User formulas are never lost: at destruction the file is written only when
// its image changed since it was loaded or saved, a file refused at load
// (damaged, or from a newer client) is never replaced at exit, and before a
// save replaces a file that held data this process did not load, that file
// is kept beside the new one ("<path>.bak", "<path>.bak1", ...).
#pragma once

#include <cstdint>

#include "formula/ExpLain.h"
#include "formula/FormulaFile.h"
#include "formula/FormulaTypes.h"
#include "formula/HostData.h"
#include "formula/IndexCalc.h"

constexpr int kFmlUserCapacity = 500;
constexpr int kFmlPathBytes = 256;  // a longer path is refused, never cut
constexpr int kFmlReportLineBytes = 400;

// The invalid-value marker (the float whose four bytes are 0xF8), stored by
// the interface's constructor for the charts to skip missing values.
extern float g_fFmlInvalidValue;

class CMainCalcInterface {
public:
    CMainCalcInterface();
    // Saves as described above, then frees the user formulas and programs.
    ~CMainCalcInterface();
    CMainCalcInterface(const CMainCalcInterface&) = delete;
    CMainCalcInterface& operator=(const CMainCalcInterface&) = delete;

    // 0 for a null, empty or too long path; else takes the path, puts group 0
    // back to the built-in formulas and loads the file whatever its outcome;
    // 1.
    int OpenFormulaFile(const char* pszPath);
    // Frees the user formulas and loads the current file again: 1 loaded,
    // 0 not (missing, empty or refused).
    int ReloadFormulaFile();
    // Writes the user formulas to the current path: 1 written, 0 not (the
    // old file is then as it was).
    int SaveFormulaFile();
    // As SaveFormulaFile to a new current path; 0 for a null, empty or too
    // long path.
    int SaveFormulaFileAs(const char* pszPath);
    // The current path ("" before one was given).
    const char* GetFormulaFilePath() const { return m_szPath; }

    // Group 0 holds the formulas; groups 1 to 4 are empty; other groups give
    // 0 and null.
    int GetFormulaCount(int nGroup) const;
    tag_INDEXINFO* GetFormulaAt(int nGroup, int n) const;
    // The first record whose code name equals pszCode exactly (case counts).
    tag_INDEXINFO* FindFormula(int nGroup, const char* pszCode) const;
    // Kinds 0 to 14 are the built-in tables, 15 the user formulas; nFlag
    // must be 0 and bit 15 of the kind clear.
    int GetKindCount(int nFlag, int nKind) const;
    tag_INDEXINFO* GetKindFormula(int nFlag, int nKind, int n) const;

    // Appends a copy of the record as a user formula, compiling it first
    // when it has no program: 1 added, 0 refused (null, flags 0x20 or 0x40,
    // 500 user formulas already, a text longer than 32767 bytes, or a text
    // that does not compile; read why with GetCompileError). Marks the
    // caller's record user-made (0x2), kind 15 and group 0; its program
    // passes to the copy (the caller's pointer is cleared).
    int AddUserFormula(tag_INDEXINFO* pRecord);
    // Compiles the record's text into its program: non-zero on success.
    int CompileFormula(tag_INDEXINFO* pRecord);
    // 1 when the name may be used for a new user formula, else 0 with the
    // reason in the buffer (cut to nSize bytes; nothing when null).
    int CheckUserFormulaName(const char* pszName, char* pszMessage, int nSize);
    // Remove one user formula (by code name, exact; or by its index in group
    // 0); the following ones move down and are renumbered. nFlag must be 0.
    int DeleteUserFormula(int nFlag, const char* pszCode);
    int DeleteUserFormulaByIndex(int nFlag, int nIndex);

    // 0 when the last compilation succeeded. Else its error code, the
    // error's start and length (clamped to the 16-bit range) and a four-line
    // report cut to nSize bytes.
    int GetCompileError(int16_t* pnStart, int16_t* pnLength, char* pszBuffer, int nSize);
    // The explanation of a formula text (line breaks removed first), owned by
    // the interface until the next call; null for a null text or one of
    // 16000 characters or more.
    const char* ExplainFormula(const char* pszText);
    // Text n (from 1) of the text pool into a buffer of 251 bytes: 1, or 0
    // for a null buffer or a number outside the pool.
    int GetOutputText(char* pszBuffer, int n);

    // A new calculation object, released with ReleaseIndexCalc; null when
    // memory runs out.
    CCalcBase* CreateIndexCalc(int32_t nMode);
    // Destroys the object and clears the caller's pointer.
    void ReleaseIndexCalc(CCalcBase** ppCalc);
    // The host data callback every calculation uses (the one set last).
    void SetDataCallback(FMLDATACALLBACK pfnCallback);
    // Shares in one volume unit of the security.
    float GetVolUnitOfSecurity(int16_t nMarket, const char* pszCode);

private:
    struct KeptEntry {
        tag_INDEXINFO* pRecord;    // a user record of group 0, not owned here
        tag_FmlKeptRecord* pKept;  // owned
    };

    void Install();
    int LoadFile();
    void FreeUserFormulas();
    void RemoveAt(int nPos);
    bool BuildImage(CFmlFileImage* pImage);
    bool Save(bool bAtExit);
    void DropKept(const tag_INDEXINFO* pRecord);
    bool SetPath(const char* pszPath);

    CExpLain m_explain;                    // made first, freed last
    tag_INDEXINFO* m_pBuiltins = nullptr;  // owned: the built-in copies
    char* m_pBuiltinTexts = nullptr;       // owned: their texts
    tag_INDEXINFO** m_ppGroup0 = nullptr;  // owned; user records owned too
    int m_nCount = 0;
    char m_szPath[kFmlPathBytes] = {};
    char* m_pszExplainWork = nullptr;  // owned, kFmlExplainWorkSize bytes

    // The file at m_szPath: refused at load (never replaced at exit); holding
    // data not loaded (kept aside before it is replaced); the image last
    // loaded or saved.
    bool m_bRefused = false;
    bool m_bForeign = false;
    bool m_bHaveBaseline = false;
    CFmlFileImage m_baseline;
    CFmlFileImage m_scratch;  // the image of the save under way

    KeptEntry m_aKept[kFmlUserCapacity] = {};
    int m_nKept = 0;
};
