#include "formula/Interpreter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "formula/CalcContext.h"
#include "formula/FormulaGroups.h"
#include "formula/FormulaText.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"
#include "formula/Periods.h"
#include "formula/SuperAnaly.h"

namespace {

constexpr float kEps = 0.00001f;
constexpr int kNativeCodeBytes = 16;
constexpr int kFirstDrawingDispatch = 12;

// Flags of the nodes of a run.
enum : uint8_t {
    kFlagOperand = 1,   // another node names it as an operand
    kFlagPending = 2,   // a variable's buffer whose values its assignment writes
    kFlagBorrowed = 4,  // the buffer is another node's, handed over
    kFlagAssigned = 8,  // a variable with an assignment; kFlagAssignedTwice: more
    kFlagAssignedTwice = 16,
    kFlagFilled = 32,  // a variable its assignment has written
    // A variable use that its reader writes into: it reads the variable's
    // own buffer, so that the change reaches later reads of the variable.
    kFlagWrittenArg = 64,
    // A use of a variable that some reader writes into: it never shares the
    // variable's buffer, which may change before its reader runs.
    kFlagNoShare = 128,
};

constexpr int kNoNode = -1;
constexpr int kSeveralNodes = -2;

// What a run knows of a node beyond the program.
struct NodeInfo {
    uint8_t nFlags;
    int32_t nConsumer;  // the one node that names it as an operand, or kNoNode, kSeveralNodes
};

struct NativeEntry {
    char acCode[kNativeCodeBytes];
    int nGroup;
    FMLNATIVEIMPL pfnImpl;
};

NativeEntry g_aNatives[kFmlNativeSlots] = {};
int g_nReferenceDepth = 0;

// What a dispatch byte calls: operand count, drawing kind and planes.
struct DispatchShape {
    int nArgs;
    int nDrawKind;
    int nPlanes;
};

bool ShapeOf(int nDispatch, DispatchShape* pShape) {
    static const DispatchShape kDrawing[] = {
        {4, 1, 4},   // 12 DRAWKLINE
        {5, 2, 5},   // 13 STICKLINE
        {3, 3, 3},   // 14 DRAWICON
        {3, 4, 3},   // 15 DRAWTEXT
        {5, 7, 5},   // 16 DRAWTEXT_FIX
        {4, 5, 4},   // 17 DRAWBAND
        {3, 9, 3},   // 18 DRAWBMP
        {6, 10, 6},  // 19 DRAWGBK
        {5, 11, 5},  // 20 DRAWRECTREL
        {3, 6, 3},   // 21 DRAWNUMBER
        {5, 8, 5},   // 22 DRAWNUMBER_FIX
    };
    if (nDispatch >= kFmlDispatchOrdinary && nDispatch <= kFmlDispatchOrdinary + 5) {
        *pShape = {nDispatch - kFmlDispatchOrdinary, 0, 1};
    } else if (nDispatch == kFmlDispatchStopRun) {
        *pShape = {1, 0, 1};
    } else if (nDispatch >= 12 && nDispatch <= 22) {
        *pShape = kDrawing[nDispatch - 12];
    } else if (nDispatch >= 23 && nDispatch <= 30) {
        *pShape = {2, nDispatch - 11, 2};  // trading signals, kinds 12 to 19
    } else if (nDispatch == 31) {
        *pShape = {5, 20, 5};  // DRAWSL
    } else {
        return false;
    }
    return true;
}

bool IsCall(int16_t nKind) {
    return nKind == kFmlNodeFunction || nKind == kFmlNodeFunctionEager;
}

bool IsReference(int16_t nKind) {
    return nKind >= kFmlNodeRefGroup0 && nKind <= kFmlNodeRefGroup2;
}

bool IsAssignment(const tag_FormulaNode& node) {
    return node.nKind == kFmlNodeOperator &&
           (node.nValue == kFmlOpOutput || node.nValue == kFmlOpAssign);
}

bool IsVariable(int16_t nKind) {
    return nKind == kFmlNodeVariable || nKind == kFmlNodeOutput;
}

// Operand indices a node of this kind names.
int OperandCount(int16_t nKind) {
    if (nKind == kFmlNodeOperator) return 2;
    return IsCall(nKind) || IsReference(nKind) ? kFmlNodeOperands : 0;
}

bool IsNative(const tag_INDEXINFO* pRecord) {
    if (pRecord->nDelStatus & kFmlFlagProgramOnly) return false;
    return (pRecord->nDelStatus & kFmlFlagNative) || pRecord->lpszDefTxt == nullptr ||
           pRecord->lpszDefTxt[0] == '\0';
}

float ParamValue(const tag_ParaInfo& para, int nPeriod) {
    return nPeriod >= 0 && nPeriod < kFmlPeriodKinds ? para.afValue[nPeriod] : para.nDefault;
}

void WriteTrailer(float* pf, int nBars, int nDrawKind, int nPlanes) {
    size_t n = 6 * static_cast<size_t>(nBars);
    pf[n] = static_cast<float>(nDrawKind);
    pf[n + 1] = static_cast<float>(nPlanes);
}

// One run of a program in one context.
class Runner {
public:
    explicit Runner(CCalcContext* pContext) : m_p(pContext) {}
    ~Runner() { std::free(m_pInfo); }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    int Run(tag_INDEXINFO* pRecord, float* const* ppOutputs);

private:
    tag_FormulaNode& Node(int k) { return m_p->m_pNodes[k]; }
    bool ValidNode(int k) const { return k >= 0 && k < m_p->m_nNodeCount; }
    int Bars() const { return m_p->m_nBarCount; }

    int RunNative(tag_INDEXINFO* pRecord, float* const* ppOutputs);
    bool LoadProgram(tag_INDEXINFO* pRecord);
    void CollectOutputs(float* const* ppOutputs);
    void Clear();

    // The node loop over [nFirst, nEnd): the main loop, or a lazy branch
    // (bRange), in which a nested lazy function must end inside the range.
    int RunNodes(int nFirst, int nEnd, bool bRange);
    int Step(int k, int* pnNext);
    int EvalOnDemand(int k);
    int DemandedBody(int k);
    // Node k's buffer, evaluated on demand when missing; 0, -1 or 1. A
    // variable's values still to be assigned read as the marker unless
    // bToWrite.
    int Ensure(int k, float** ppf, bool bToWrite = false);
    // Node k's own buffer for its result. bFillValues false: the caller
    // writes every value itself.
    float* TakeBuffer(int k, bool bFillValues = true);
    // Node k's buffer with its values made readable.
    float* Values(int k);
    bool OnStack(int k) const;
    // Fills m_pInfo: which nodes name each node, which variables have more
    // than one assignment, and which variable uses are written into.
    bool Analyse();
    void MarkWrittenUses();
    // True when variable-use node k may read its variable nVar's buffer in
    // place of a copy: the one node that reads it never writes into it.
    bool MayShare(int k, int nVar);
    // Before assignment node k runs: hands the value's buffer over to the
    // variable in place of a copy when nothing else reads either.
    void HandOver(int k);
    uint8_t& Flags(int k) { return m_pInfo[k].nFlags; }

    // A result left without its routine (an operand stopped or failed the
    // run) reads as the marker; returns nResult.
    int Unfinished(float* pf, bool bUnfilled, int nResult);
    int CallOperator(int k);
    int CallFunction(int k, int* pnNext);
    // After node k has its result: the buffers of operands that only k
    // reads go back to the pool for later nodes, so that a long formula
    // over many bars holds few buffers at a time (a node asked for again
    // would be evaluated anew).
    void ReleaseOperands(int k, int nOperands);
    int CallLazy(int k, int* pnNext);
    int RunReference(int k);
    int RunReferenceIn(int k, CCalcContext* pSub, float* pfResult);
    void FillConstant(int k, float* pf);
    // The running record's value of parameter node k; false when it has none.
    bool ParameterValue(int k, float* pfValue);
    void FillParameter(int k, float* pf);
    // The variable or output node a variable-use node names, or kNoNode.
    int VariableNode(int k) const;
    void SwitchSecurity(int k);

    CCalcContext* m_p;
    int m_anStack[kFmlMaxEvalDepth] = {};
    int m_nDepth = 0;
    NodeInfo* m_pInfo = nullptr;  // per node, owned
};

float* Runner::TakeBuffer(int k, bool bFillValues) {
    tag_FormulaNode& node = Node(k);
    if (Flags(k) & kFlagBorrowed) {
        // Never refill a buffer another node owns: take one of its own.
        node.pfResult = nullptr;
        Flags(k) &= static_cast<uint8_t>(~kFlagBorrowed);
    }
    if (node.pfResult != nullptr) {
        m_p->RefillSeries(node.pfResult, bFillValues);
    } else {
        node.pfResult = m_p->TakeNodeSeries(bFillValues);
    }
    Flags(k) &= static_cast<uint8_t>(~kFlagPending);
    return node.pfResult;
}

float* Runner::Values(int k) {
    float* pf = Node(k).pfResult;
    if (pf != nullptr && (Flags(k) & kFlagPending)) {
        FmlFillInvalid(pf, static_cast<size_t>(Bars()));
        Flags(k) &= static_cast<uint8_t>(~kFlagPending);
    }
    return pf;
}

bool Runner::Analyse() {
    int nCount = m_p->m_nNodeCount;
    auto* pInfo = static_cast<NodeInfo*>(
        std::realloc(m_pInfo, static_cast<size_t>(nCount) * sizeof(NodeInfo)));
    if (pInfo == nullptr) return false;
    m_pInfo = pInfo;
    for (int k = 0; k < nCount; ++k)
        pInfo[k] = {0, kNoNode};
    for (int k = 0; k < nCount; ++k) {
        const tag_FormulaNode& node = Node(k);
        for (int i = 0; i < OperandCount(node.nKind); ++i) {
            int nOperand = node.GetOperand(i);
            if (!ValidNode(nOperand)) continue;
            NodeInfo& info = pInfo[nOperand];
            info.nFlags |= kFlagOperand;
            info.nConsumer = info.nConsumer == kNoNode ? k : kSeveralNodes;
        }
        if (IsAssignment(node) && ValidNode(node.GetOperand(0))) {
            uint8_t& nFlags = pInfo[node.GetOperand(0)].nFlags;
            nFlags |= (nFlags & kFlagAssigned) ? kFlagAssignedTwice : kFlagAssigned;
        }
    }
    MarkWrittenUses();
    return true;
}

void Runner::MarkWrittenUses() {
    // Uses name their variable by its place in the variable list. A use that
    // its reader writes into reads the variable's own buffer; every other
    // use of that place takes a copy, as the variable may change between
    // the use and its reader.
    int nCount = m_p->m_nNodeCount;
    bool bAny = false;
    for (int k = 0; k < nCount; ++k) {
        const tag_FormulaNode& node = Node(k);
        if (!IsCall(node.nKind)) continue;
        const tag_FuncEntry* pEntry = FmlFindFunctionById(node.nValue);
        uint32_t nTraits = pEntry != nullptr ? FmlGetImplTraits(pEntry) : 0;
        for (int i = 0; i < kFmlMaxWrittenArgs; ++i) {
            int nOperand = node.GetOperand(i);
            if (!(nTraits & FmlWritesArg(i)) || !ValidNode(nOperand) ||
                Node(nOperand).nKind != kFmlNodeVariableUse) {
                continue;
            }
            Flags(nOperand) |= kFlagWrittenArg;
            bAny = true;
        }
    }
    if (!bAny) return;
    for (int k = 0; k < nCount; ++k) {
        if (!(Flags(k) & kFlagWrittenArg)) continue;
        for (int j = 0; j < nCount; ++j) {
            if (Node(j).nKind == kFmlNodeVariableUse && Node(j).nValue == Node(k).nValue) {
                Flags(j) |= kFlagNoShare;
            }
        }
    }
}

bool Runner::MayShare(int k, int nVar) {
    // Only a variable written once and for good, whose buffer stays as it is.
    uint8_t nWanted = kFlagFilled;
    if (!ValidNode(nVar) || Node(nVar).pfResult == nullptr ||
        (Flags(nVar) & (nWanted | kFlagAssignedTwice | kFlagPending)) != nWanted) {
        return false;
    }
    int nReader = m_pInfo[k].nConsumer;
    if (!ValidNode(nReader)) return false;
    const tag_FormulaNode& reader = Node(nReader);
    if (IsReference(reader.nKind)) return true;  // reads the first value of a parameter
    if (reader.nKind != kFmlNodeOperator && !IsCall(reader.nKind)) return false;
    if (IsAssignment(reader)) return false;
    const tag_FuncEntry* pEntry = FmlFindFunctionById(reader.nValue);
    if (pEntry == nullptr) return false;
    // The lazy IFC only copies the branch it takes.
    if (pEntry->GetDispatchByte() == kFmlDispatchLazy && !pEntry->IsOperator()) return true;
    return (FmlGetImplTraits(pEntry) & kFmlImplKeepsArgs) != 0;
}

void Runner::HandOver(int k) {
    int nLeft = Node(k).GetOperand(0);
    int nRight = Node(k).GetOperand(1);
    // The variable not read yet and assigned only here; the value read by
    // this assignment alone and in a buffer of its own.
    if (!ValidNode(nLeft) || !ValidNode(nRight) || !IsVariable(Node(nLeft).nKind) ||
        (Flags(nLeft) & (kFlagPending | kFlagAssignedTwice)) != kFlagPending ||
        m_pInfo[nRight].nConsumer != k || (Flags(nRight) & kFlagBorrowed) ||
        Node(nRight).pfResult == nullptr || Node(nLeft).pfResult == Node(nRight).pfResult) {
        return;
    }
    m_p->GiveBackSeries(Node(nLeft).pfResult);
    Node(nLeft).pfResult = Node(nRight).pfResult;
    Flags(nRight) |= kFlagBorrowed;
}

bool Runner::OnStack(int k) const {
    for (int i = 0; i < m_nDepth; ++i) {
        if (m_anStack[i] == k) return true;
    }
    return false;
}

int Runner::Ensure(int k, float** ppf, bool bToWrite) {
    *ppf = nullptr;
    if (!ValidNode(k)) return -1;
    int nResult = 0;
    if (Node(k).pfResult == nullptr && Node(k).nKind != kFmlNodeSecurity) {
        nResult = EvalOnDemand(k);
    }
    *ppf = bToWrite ? Node(k).pfResult : Values(k);
    return nResult;
}

int Runner::RunNodes(int nFirst, int nEnd, bool bRange) {
    for (int k = nFirst; k < nEnd;) {
        if (m_p->m_nError != 0) return -1;
        m_p->m_nCurNode = k;
        int nNext = k + 1;
        int nResult = Step(k, &nNext);
        if (nResult != 0) return nResult;
        if (m_p->m_nError != 0) return -1;
        if (bRange && nNext > nEnd) return -1;
        k = nNext;
    }
    return 0;
}

int Runner::Step(int k, int* pnNext) {
    tag_FormulaNode& node = Node(k);
    switch (node.nKind) {
        case kFmlNodeOperator:
            return CallOperator(k);
        case kFmlNodeVariable:
        case kFmlNodeOutput:
            if (m_p->m_nVarCount < kFmlMaxVariables) m_p->m_anVarList[m_p->m_nVarCount++] = k;
            // Filled by its assignment, or with the marker when read before.
            if (TakeBuffer(k, false) == nullptr) return -1;
            Flags(k) |= kFlagPending;
            return 0;
        case kFmlNodeConstant: {
            float* pf = TakeBuffer(k, false);
            if (pf == nullptr) return -1;
            FillConstant(k, pf);
            return 0;
        }
        case kFmlNodeFunction:
        case kFmlNodeFunctionEager:
            return CallFunction(k, pnNext);
        case kFmlNodeRefGroup0:
        case kFmlNodeRefGroup1:
        case kFmlNodeRefGroup2:
            return RunReference(k) < 0 ? -1 : 0;
        case kFmlNodeError:
            return -1;
        case kFmlNodeSecurity:
            SwitchSecurity(k);
            return 0;
        case kFmlNodeParameter: {
            float fUnused;
            float* pf = TakeBuffer(k, !ParameterValue(k, &fUnused));
            if (pf == nullptr) return -1;
            FillParameter(k, pf);
            return 0;
        }
        case kFmlNodeVariableUse: {
            // The variable's own buffer for a reader that writes into it;
            // read in place when its one reader keeps its arguments; else a
            // copy.
            int nVar = VariableNode(k);
            if ((Flags(k) & kFlagWrittenArg) && ValidNode(nVar) && Values(nVar) != nullptr) {
                node.pfResult = Node(nVar).pfResult;
                Flags(k) |= kFlagBorrowed;
                return 0;
            }
            if (!(Flags(k) & kFlagNoShare) && MayShare(k, nVar)) {
                node.pfResult = Node(nVar).pfResult;
                Flags(k) |= kFlagBorrowed;
                return 0;
            }
            const float* pfSource = ValidNode(nVar) ? Values(nVar) : nullptr;
            float* pf = TakeBuffer(k, pfSource == nullptr);
            if (pf == nullptr) return -1;
            CCalcContext::CopySeries(pf, pfSource, Bars());
            return 0;
        }
        default:
            return 0;
    }
}

int Runner::EvalOnDemand(int k) {
    if (m_nDepth >= kFmlMaxEvalDepth) return -1;
    m_anStack[m_nDepth++] = k;
    int nSaved = m_p->m_nCurNode;
    m_p->m_nCurNode = k;
    int nResult = DemandedBody(k);
    m_p->m_nCurNode = nSaved;
    --m_nDepth;
    return m_p->m_nError != 0 ? -1 : nResult;
}

int Runner::DemandedBody(int k) {
    tag_FormulaNode& node = Node(k);
    switch (node.nKind) {
        case kFmlNodeVariable:
        case kFmlNodeOutput: {
            if (TakeBuffer(k) == nullptr) return -1;
            // The assignment that fills it; one already running fills it anyway.
            for (int j = k + 1; j < m_p->m_nNodeCount; ++j) {
                const tag_FormulaNode& user = Node(j);
                if (user.nKind != kFmlNodeOperator && !IsCall(user.nKind) &&
                    !IsReference(user.nKind)) {
                    continue;
                }
                for (int i = 0; i < kFmlNodeOperands; ++i) {
                    if (user.GetOperand(i) == k) return OnStack(j) ? 0 : EvalOnDemand(j);
                }
            }
            return -1;
        }
        case kFmlNodeVariableUse: {
            int nPos = node.nValue;
            if (nPos < 0 || nPos >= m_p->m_nVarCount || !ValidNode(m_p->m_anVarList[nPos])) {
                return TakeBuffer(k) != nullptr ? 0 : -1;
            }
            int nVar = m_p->m_anVarList[nPos];
            int nResult = 0;
            if (Node(nVar).pfResult == nullptr && !OnStack(nVar)) nResult = EvalOnDemand(nVar);
            if (nResult < 0) return nResult;
            // The variable's very buffer; never refilled through this node.
            node.pfResult = Values(nVar);
            Flags(k) |= kFlagBorrowed;
            return node.pfResult != nullptr ? nResult : -1;
        }
        default: {
            int nNext = k + 1;
            return Step(k, &nNext);
        }
    }
}

void Runner::FillConstant(int k, float* pf) {
    float f = Node(k).GetConst();
    for (int i = 0; i < Bars(); ++i)
        pf[i] = f;
}

bool Runner::ParameterValue(int k, float* pfValue) {
    int nParam = Node(k).nValue;
    const tag_INDEXINFO* pRecord = m_p->m_pRecord;
    if (pRecord == nullptr || nParam < 0 || nParam >= kFmlMaxParams || m_p->m_nPeriod < 0 ||
        m_p->m_nPeriod >= kFmlPeriodKinds) {
        return false;
    }
    *pfValue = pRecord->aPara[nParam].afValue[m_p->m_nPeriod];
    return true;
}

void Runner::FillParameter(int k, float* pf) {
    float f;
    if (!ParameterValue(k, &f)) return;
    for (int i = 0; i < Bars(); ++i)
        pf[i] = f;
    WriteTrailer(pf, Bars(), 0, 1);
}

int Runner::VariableNode(int k) const {
    int nPos = m_p->m_pNodes[k].nValue;
    if (nPos < 0 || nPos >= m_p->m_nVarCount) return kNoNode;
    int nVar = m_p->m_anVarList[nPos];
    return ValidNode(nVar) ? nVar : kNoNode;
}

void Runner::SwitchSecurity(int k) {
    m_p->m_bForeign = 1;
    FmlCopyText(m_p->m_acForeignCode, sizeof(m_p->m_acForeignCode), Node(k).GetCode(),
                kFmlOperandBytes);
}

int Runner::Unfinished(float* pf, bool bUnfilled, int nResult) {
    if (bUnfilled && pf != nullptr) FmlFillInvalid(pf, static_cast<size_t>(Bars()));
    return nResult;
}

int Runner::CallOperator(int k) {
    const tag_FuncEntry* pEntry = FmlFindFunctionById(Node(k).nValue);
    if (pEntry == nullptr) return -1;
    // An assignment's own copy of its value serves only nodes that name it.
    bool bAssign = pEntry->nId == kFmlOpOutput || pEntry->nId == kFmlOpAssign;
    bool bWritesAll =
        pEntry->pfnImpl != nullptr && (FmlGetImplTraits(pEntry) & kFmlImplWritesAllValues);
    float* pf = nullptr;
    if (!bAssign || (Flags(k) & kFlagOperand)) {
        pf = TakeBuffer(k, !bWritesAll);
        if (pf == nullptr) return -1;
    }
    float* apfArgs[2] = {};
    for (int i = 0; i < 2; ++i) {
        int nOperand = Node(k).GetOperand(i);
        if (!ValidNode(nOperand)) continue;
        int nResult = Ensure(nOperand, &apfArgs[i], bAssign && i == 0);
        if (nResult != 0) return Unfinished(pf, bWritesAll, nResult);
    }
    if (bAssign && pEntry->pfnImpl != nullptr && apfArgs[0] != nullptr && apfArgs[1] != nullptr) {
        HandOver(k);
        apfArgs[0] = Node(Node(k).GetOperand(0)).pfResult;
    }
    m_p->m_nCurNode = k;
    if (pEntry->pfnImpl != nullptr) pEntry->pfnImpl(m_p, pf, apfArgs);
    int nLeft = Node(k).GetOperand(0);
    if (bAssign && apfArgs[1] != nullptr && pEntry->pfnImpl != nullptr && ValidNode(nLeft)) {
        Flags(nLeft) &= static_cast<uint8_t>(~kFlagPending);
        Flags(nLeft) |= kFlagFilled;
    }
    ReleaseOperands(k, 2);
    return 0;
}

int Runner::CallFunction(int k, int* pnNext) {
    const tag_FuncEntry* pEntry = FmlFindFunctionById(Node(k).nValue);
    if (pEntry == nullptr) return -1;
    if (pEntry->IsOperator()) return 0;
    int nDispatch = pEntry->GetDispatchByte();
    if (nDispatch == kFmlDispatchLazy && Node(k).nKind == kFmlNodeFunction) {
        return CallLazy(k, pnNext);
    }
    DispatchShape shape;
    bool bCallable = ShapeOf(nDispatch, &shape);
    bool bWritesAll = bCallable && pEntry->pfnImpl != nullptr &&
                      (FmlGetImplTraits(pEntry) & kFmlImplWritesAllValues);
    float* pf = TakeBuffer(k, !bWritesAll);
    if (pf == nullptr) return -1;
    if (!bCallable) return 0;
    float* apfArgs[kFmlNodeOperands] = {};
    bool bComplete = true;
    for (int i = 0; i < shape.nArgs; ++i) {
        int nResult = Ensure(Node(k).GetOperand(i), &apfArgs[i]);
        if (nResult != 0) return Unfinished(pf, bWritesAll, nResult);
        if (apfArgs[i] == nullptr) bComplete = false;  // a code text, not a series
    }
    m_p->m_nCurNode = k;
    bool bDrawing = nDispatch >= kFirstDrawingDispatch;
    if (bDrawing) CCalcContext::PreparePlanes(pf, Bars());
    int nResult = 0;
    if (bComplete && pEntry->pfnImpl != nullptr) {
        nResult = pEntry->pfnImpl(m_p, pf, apfArgs);
    } else if (bWritesAll) {
        FmlFillInvalid(pf, static_cast<size_t>(Bars()));
    }
    WriteTrailer(pf, Bars(), shape.nDrawKind, shape.nPlanes);
    if (bDrawing) CCalcContext::MarkPlanesWritten(pf);
    if (nResult < 0) return -1;
    if (nDispatch == kFmlDispatchStopRun && nResult == 1) return 1;
    uint8_t nPeriod = Node(k).nPeriod;
    if (nPeriod != kFmlNoPeriod) FmlConvertPeriod(m_p, pf, nPeriod, FmlConvertMode(pEntry->nId));
    ReleaseOperands(k, shape.nArgs);
    return 0;
}

void Runner::ReleaseOperands(int k, int nOperands) {
    for (int i = 0; i < nOperands; ++i) {
        int j = Node(k).GetOperand(i);
        if (!ValidNode(j) || m_pInfo[j].nConsumer != k || (Flags(j) & kFlagBorrowed) ||
            IsVariable(Node(j).nKind) || Node(j).pfResult == nullptr || OnStack(j)) {
            continue;
        }
        m_p->GiveBackSeries(Node(j).pfResult);
        Node(j).pfResult = nullptr;
    }
}

int Runner::CallLazy(int k, int* pnNext) {
    int t = Node(k).GetJump();
    if (t <= k || !ValidNode(t)) return -1;
    int nCond = Node(t).GetOperand(0);
    int nThen = Node(t).GetOperand(1);
    int nElse = Node(t).GetOperand(2);
    // Bracketed arguments are emitted before the others, so the three nodes
    // need not stand in order; the ranges below are then partly empty.
    for (int nArg : {nCond, nThen, nElse}) {
        if (nArg <= k || nArg >= t) return -1;
    }
    float* pfEnd = TakeBuffer(t);
    if (pfEnd == nullptr) return -1;
    int nResult = RunNodes(k + 1, nCond + 1, true);
    if (nResult != 0) return nResult;
    float* pfCond = nullptr;
    nResult = Ensure(nCond, &pfCond);
    if (nResult != 0) return nResult;
    bool bThen = pfCond != nullptr && Bars() > 0 && std::fabs(pfCond[Bars() - 1] - 1.0f) < kEps;
    int nChosen = bThen ? nThen : nElse;
    nResult = bThen ? RunNodes(nCond + 1, nThen + 1, true) : RunNodes(nThen + 1, nElse + 1, true);
    if (nResult < 0) return nResult;
    float* pfChosen = Values(nChosen);
    if (pfChosen == nullptr && nResult == 0) {
        nResult = Ensure(nChosen, &pfChosen);
        if (nResult < 0) return nResult;
    }
    m_p->m_nCurNode = k;
    if (pfChosen != nullptr) CCalcContext::CopySeries(pfEnd, pfChosen, Bars());
    WriteTrailer(pfEnd, Bars(), 0, 1);
    uint8_t nPeriod = Node(k).nPeriod;
    if (nPeriod != kFmlNoPeriod) FmlConvertPeriod(m_p, pfEnd, nPeriod, kFmlConvertLast);
    *pnNext = t + 1;
    return nResult;
}

int Runner::RunReference(int k) {
    if (FmlGetDataCallback() == nullptr || g_nReferenceDepth >= kFmlMaxReferenceDepth) return -1;
    float* pfResult = TakeBuffer(k);
    if (pfResult == nullptr) return -1;
    CCalcContext* pSub = FmlTakePooledContext();
    if (pSub == nullptr) return -1;
    ++g_nReferenceDepth;
    int nResult = RunReferenceIn(k, pSub, pfResult);
    --g_nReferenceDepth;
    FmlReturnPooledContext(pSub);
    m_p->m_nCurNode = k;
    if (nResult < 0) m_p->m_nError = 1;
    return nResult;
}

int Runner::RunReferenceIn(int k, CCalcContext* pSub, float* pfResult) {
    int nGroup = Node(k).nKind - kFmlNodeRefGroup0;
    tag_INDEXINFO* pOriginal = FmlGetFormula(nGroup, Node(k).nValue - kFmlRefBase);
    if (pOriginal == nullptr) return -1;
    if (pOriginal->pProgram == nullptr && !IsNative(pOriginal)) {
        SuperAnaly* pCompiler = FmlSharedCompiler();
        if (pCompiler == nullptr || !pCompiler->Compile(pOriginal)) return -1;
    }
    int nCaller = m_p->m_nPeriod;
    int nPeriod = Node(k).nPeriod != kFmlNoPeriod ? Node(k).nPeriod : nCaller;
    if (nPeriod < 0 || nPeriod >= kFmlPeriodKinds) return -1;

    // The record runs as a copy with this reference's parameter values; the
    // program stays the original's.
    tag_INDEXINFO record;
    std::memcpy(&record, pOriginal, sizeof(record));
    int nParams = record.nParaNum < kFmlMaxParams ? record.nParaNum : kFmlMaxParams;
    for (int i = 0; i < nParams; ++i) {
        tag_ParaInfo& para = record.aPara[i];
        int16_t nOperand = Node(k).GetOperand(i);
        float fValue = para.nDefault;
        if (!(static_cast<uint16_t>(nOperand) & kFmlDefaultArg)) {
            float* pfArg = nullptr;
            int nResult = Ensure(nOperand, &pfArg);
            if (nResult < 0) return -1;
            if (pfArg != nullptr && Bars() > 0) fValue = pfArg[0];
            if (para.nMin >= fValue + kEps) fValue = para.nDefault;
        }
        para.afValue[nPeriod] = fValue;
    }

    int64_t nAsk = Bars();
    if (FmlIsMinutePeriod(nCaller) && FmlIsMinutePeriod(nPeriod)) {
        nAsk = nAsk * FmlMinutesPerBar(nCaller) / FmlMinutesPerBar(nPeriod);
    }
    if (nAsk > INT32_MAX / static_cast<int64_t>(sizeof(tag_BarRecord))) {
        nAsk = INT32_MAX / static_cast<int64_t>(sizeof(tag_BarRecord));
    }
    tag_BarRecord* pFetched = nullptr;
    int nFetched = 0;
    bool bForeign = m_p->m_bForeign != 0;
    char acForeign[kFmlCodeChars + 1] = {};
    int16_t nForeignMarket = 0;
    if (bForeign || nPeriod != nCaller) {
        pFetched = static_cast<tag_BarRecord*>(
            std::malloc(static_cast<size_t>(nAsk > 0 ? nAsk : 1) * sizeof(tag_BarRecord)));
        if (pFetched == nullptr) return -1;
        if (bForeign) {
            FmlParseForeignCode(m_p->m_acForeignCode, acForeign, &nForeignMarket);
            nFetched = FmlFetchBars(m_p, nPeriod, pFetched, static_cast<int>(nAsk), acForeign,
                                    nForeignMarket);
            pSub->Reset(acForeign, nForeignMarket, nPeriod, pFetched, nFetched, m_p->m_nHostFlag);
        } else {
            nFetched = FmlFetchBars(m_p, nPeriod, pFetched, static_cast<int>(nAsk));
            pSub->Reset(m_p->m_acCode, m_p->m_nMarket, nPeriod, pFetched, nFetched,
                        m_p->m_nHostFlag);
        }
    } else {
        pSub->Reset(m_p->m_acCode, m_p->m_nMarket, nPeriod, m_p->m_pBars, Bars(), m_p->m_nHostFlag);
    }
    pSub->m_nGroup = static_cast<uint8_t>(nGroup);
    pSub->m_nFormulaIndex = Node(k).nValue - kFmlRefBase;
    pSub->m_nExtra = m_p->m_nExtra;
    pSub->m_nMode = m_p->m_nMode;

    // Only the selected line is kept; it lives outside the sub-context's pool,
    // which the run releases.
    int nLine = Node(k).nOutSel;
    int nSubBars = pSub->m_nBarCount > 0 ? pSub->m_nBarCount : 0;
    size_t nFloats = FmlSeriesFloats(static_cast<size_t>(nSubBars));
    auto* pfLine = static_cast<float*>(std::malloc(nFloats * sizeof(float)));
    float* apOutputs[kFmlMaxLines] = {};
    if (nLine < kFmlMaxLines) apOutputs[nLine] = pfLine;
    int nResult = -1;
    if (pfLine != nullptr) {
        FmlFillInvalid(pfLine, nFloats);
        nResult = FmlRunRecord(pSub, &record, apOutputs);
    }
    if (nResult == 0) {
        if (nPeriod == nCaller && !bForeign) {
            std::memcpy(pfResult, pfLine, nFloats * sizeof(float));
            CCalcContext::MarkPlanesWritten(pfResult);
        } else if (nPeriod == nCaller) {
            FmlLayForeignSeries(m_p, pfResult, pfLine, pFetched, nFetched);
        } else if (nFetched > 0) {
            FmlLayOtherPeriod(m_p, pfResult, pfLine, pFetched, nFetched, nPeriod);
        }
    }
    std::free(pfLine);
    std::free(pFetched);
    return nResult;
}

void Runner::CollectOutputs(float* const* ppOutputs) {
    if (ppOutputs == nullptr) return;
    bool bSlots = m_p->m_nGroup == kFmlGroupExpert;
    int nOutput = 0;
    for (int k = 0; k < m_p->m_nNodeCount; ++k) {
        const tag_FormulaNode& node = Node(k);
        if (node.nKind != kFmlNodeOutput) continue;
        int nSlot = bSlots ? node.nOutSlot : nOutput++;
        if (bSlots && nSlot >= m_p->m_nNodeCount) continue;
        if (nSlot >= kFmlMaxLines || node.pfResult == nullptr || ppOutputs[nSlot] == nullptr) {
            continue;
        }
        CCalcContext::CopySeriesOut(ppOutputs[nSlot], Values(k), Bars());
    }
}

void Runner::Clear() {
    m_p->m_nCurNode = 0;
    m_p->m_nNodeCount = 0;
    m_p->m_nGroup = 0;
    m_p->m_nError = 0;
    m_p->m_bForeign = 0;
    m_p->m_pRecord = nullptr;
    m_p->m_nVarCount = 0;
    m_p->ReleaseSeriesPool();
}

bool Runner::LoadProgram(tag_INDEXINFO* pRecord) {
    if (pRecord->pProgram == nullptr) {
        if (pRecord->nDelStatus & kFmlFlagProgramOnly) return false;
        SuperAnaly* pCompiler = FmlSharedCompiler();
        if (pCompiler == nullptr || !pCompiler->Compile(pRecord)) return false;
    }
    const tag_FormulaProgram* pProgram = pRecord->pProgram;
    int nCount = pProgram != nullptr ? pProgram->nNodeCount : 0;
    if (nCount <= 0) return false;
    if (nCount > m_p->m_nNodeCapacity) {
        auto* pNodes = static_cast<tag_FormulaNode*>(
            std::malloc(static_cast<size_t>(nCount) * sizeof(tag_FormulaNode)));
        if (pNodes == nullptr) return false;
        std::free(m_p->m_pNodes);
        m_p->m_pNodes = pNodes;
        m_p->m_nNodeCapacity = nCount;
    }
    std::memcpy(m_p->m_pNodes, pProgram->Nodes(),
                static_cast<size_t>(nCount) * sizeof(tag_FormulaNode));
    for (int k = 0; k < nCount; ++k)
        m_p->m_pNodes[k].pfResult = nullptr;
    m_p->m_nNodeCount = nCount;
    m_p->m_pRecord = pRecord;
    return true;
}

int Runner::RunNative(tag_INDEXINFO* pRecord, float* const* ppOutputs) {
    FMLNATIVEIMPL pfnImpl = FmlFindNative(pRecord->acCode, m_p->m_nGroup);
    if (pfnImpl == nullptr) return -1;
    std::free(m_p->m_pNodes);
    m_p->m_pNodes = nullptr;
    m_p->m_nNodeCapacity = 0;
    m_p->m_nNodeCount = 0;
    // Buffers for the record's lines, and at least for every line a native
    // routine writes; their planes read as the marker until written.
    int nLines = pRecord->nLineNum < kFmlMaxLines ? pRecord->nLineNum : kFmlMaxLines;
    int nTake = nLines > kFmlNativeLines ? nLines : kFmlNativeLines;
    bool bBuffers = true;
    for (int i = 0; i < kFmlMaxLines; ++i) {
        float*& pf = m_p->m_apNativeOut[i];
        pf = i < nTake ? m_p->TakeNodeSeries() : nullptr;
        bBuffers = bBuffers && (pf != nullptr || i >= nTake);
    }
    int nResult = -1;
    if (bBuffers) {
        int nParams = pRecord->nParaNum < kFmlMaxParams ? pRecord->nParaNum : kFmlMaxParams;
        for (int i = 0; i < nParams; ++i) {
            const tag_ParaInfo& para = pRecord->aPara[i];
            float fValue = ParamValue(para, m_p->m_nPeriod);
            if (para.nMax <= fValue - kEps || para.nMin >= fValue + kEps) fValue = para.nDefault;
            m_p->m_afNativePara[i] = fValue;
        }
        m_p->m_pRecord = pRecord;
        pfnImpl(m_p);
        for (int i = 0; ppOutputs != nullptr && i < nLines && ppOutputs[i] != nullptr; ++i) {
            CCalcContext::CopySeriesOut(ppOutputs[i], m_p->m_apNativeOut[i], Bars());
        }
        nResult = 0;
    }
    for (float*& pf : m_p->m_apNativeOut) {
        m_p->GiveBackSeries(pf);
        pf = nullptr;
    }
    return nResult;
}

int Runner::Run(tag_INDEXINFO* pRecord, float* const* ppOutputs) {
    int nResult = -1;
    if (Bars() > 0 && pRecord != nullptr) {
        if (IsNative(pRecord)) {
            nResult = RunNative(pRecord, ppOutputs);
        } else if (LoadProgram(pRecord) && Analyse()) {
            nResult = RunNodes(0, m_p->m_nNodeCount, false) < 0 ? -1 : 0;
            if (nResult == 0) CollectOutputs(ppOutputs);
        }
    }
    Clear();
    return nResult;
}

}  // namespace

bool FmlSetNativeImpl(const char* pszCode, int nGroup, FMLNATIVEIMPL pfnImpl) {
    if (pszCode == nullptr || pszCode[0] == '\0' || std::strlen(pszCode) >= kNativeCodeBytes ||
        (nGroup != kFmlGroupIndicator && nGroup != kFmlGroupSelect)) {
        return false;
    }
    NativeEntry* pFree = nullptr;
    for (NativeEntry& entry : g_aNatives) {
        if (entry.pfnImpl == nullptr) {
            if (pFree == nullptr) pFree = &entry;
            continue;
        }
        if (entry.nGroup == nGroup && std::strcmp(entry.acCode, pszCode) == 0) {
            entry.pfnImpl = pfnImpl;
            return true;
        }
    }
    if (pfnImpl == nullptr) return true;
    if (pFree == nullptr) return false;
    std::memset(pFree->acCode, 0, sizeof(pFree->acCode));
    std::memcpy(pFree->acCode, pszCode, std::strlen(pszCode));
    pFree->nGroup = nGroup;
    pFree->pfnImpl = pfnImpl;
    return true;
}

FMLNATIVEIMPL FmlFindNative(const char* pszCode, int nGroup) {
    if (pszCode == nullptr || (nGroup != kFmlGroupIndicator && nGroup != kFmlGroupSelect)) {
        return nullptr;
    }
    // The code may fill its 14-byte field without a terminator.
    size_t nLen = FmlFieldLen(pszCode, kFmlCodeBytes);
    for (const NativeEntry& entry : g_aNatives) {
        if (entry.pfnImpl != nullptr && entry.nGroup == nGroup && entry.acCode[nLen] == '\0' &&
            std::memcmp(entry.acCode, pszCode, nLen) == 0) {
            return entry.pfnImpl;
        }
    }
    return nullptr;
}

int FmlRunFormula(CCalcContext* pContext, int nGroup, int nIndex, float* const* ppOutputs) {
    if (pContext == nullptr) return -1;
    tag_INDEXINFO* pRecord = FmlGetFormula(nGroup, nIndex);
    if (pContext->m_nBarCount <= 0 || pRecord == nullptr) {
        pContext->ReleaseSeriesPool();
        return -1;
    }
    pContext->m_nGroup = static_cast<uint8_t>(nGroup);
    pContext->m_nFormulaIndex = nIndex;
    return FmlRunRecord(pContext, pRecord, ppOutputs);
}

int FmlRunRecord(CCalcContext* pContext, tag_INDEXINFO* pRecord, float* const* ppOutputs) {
    if (pContext == nullptr) return -1;
    Runner runner(pContext);
    return runner.Run(pRecord, ppOutputs);
}
