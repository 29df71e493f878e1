// The interpreter: runs a formula's compiled program in a calculation
// context over one security's bars and delivers its output lines. Nodes are
// walked once in order and evaluated on demand when an operand is missing;
// the branches of a lazy function run only as needed; referenced formulas
// run in pooled contexts of their own; native formulas run built-in code.
// Single-threaded: the context pool, the function table and the native table
// are process-wide and not locked.
#pragma once

#include <cstdint>

#include "formula/FormulaTypes.h"

class CCalcContext;

// A native formula's routine: reads the bars and m_afNativePara of the
// context and writes its lines into m_apNativeOut[0..], each a series buffer
// of the context's pool whose planes read as the marker until written
// (CCalcContext::PreparePlanes); further buffers may serve as scratch.
typedef void (*FMLNATIVEIMPL)(CCalcContext* pContext);
// Output buffers a native routine may always write: m_apNativeOut[0] to [7]
// (more when the record has more lines).
constexpr int kFmlNativeLines = 8;

constexpr int kFmlNativeSlots = 32;
// Nesting of referenced formulas, and depth of on-demand evaluation, beyond
// which a run fails rather than exhaust the stack.
constexpr int kFmlMaxReferenceDepth = 32;
constexpr int kFmlMaxEvalDepth = 512;

// Registers the routine of the native formula with that code name in a
// group (0 or 1); a null routine removes it. False when the table is full,
// the group is not 0 or 1 or the name is empty or longer than 15 bytes.
bool FmlSetNativeImpl(const char* pszCode, int nGroup, FMLNATIVEIMPL pfnImpl);
// The routine for a code name (exact) and group, or null.
FMLNATIVEIMPL FmlFindNative(const char* pszCode, int nGroup);

// Runs record nIndex of group nGroup in a context that was reset for the
// security. ppOutputs holds kFmlMaxLines entries, each null or a buffer of
// 6 x bar count + 2 floats; output line j goes to entry j (group 2: to the
// entry of its output slot), always the whole series buffer. 0 success (also
// when a function stopped the run early), -1 failure (outputs partly
// written). The context is cleared afterwards.
int FmlRunFormula(CCalcContext* pContext, int nGroup, int nIndex, float* const* ppOutputs);
// As FmlRunFormula for a record that need not stand in a group; the
// context's running group decides the native lookup. A record without a
// program is compiled first.
int FmlRunRecord(CCalcContext* pContext, tag_INDEXINFO* pRecord, float* const* ppOutputs);
