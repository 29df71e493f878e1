// The parser of SuperAnaly: one run per statement and per bracket group,
// each building a tree of its depth-0 operators by precedence and position,
// giving each operator its operands and emitting the nodes in postfix order.
#include <cstring>

#include "formula/FormulaGroups.h"
#include "formula/FormulaMessages.h"
#include "formula/FormulaText.h"
#include "formula/FuncTable.h"
#include "formula/SuperAnaly.h"
#include "formula/SuperAnalyFrame.h"

namespace {

// nCallWord values of runs that are no call's argument list.
constexpr int kStatementRun = -1;
// Both values are negative and so differ from any word index; for a call's arguments nCallWord is
// the index of the name word. EmitTree uses them to choose the message for a stray comma.
constexpr int kPlainGroupRun = -2;

// The level of an operator word, or -1. A sign multiplies its own operand
// by -1, so its "*" binds tighter than any operator but "$".
int OperatorLevel(const tag_FmlWord& word) {
    // Lower levels bind more loosely and end up nearer the root of the tree. The sign test comes
    // first because the word's nValue alone would put it at the level of an ordinary "*".
    if (word.bSign) return 7;
    switch (word.nValue) {
        case kFmlOpOutput:
        case kFmlOpAssign:
            return 0;
        case kFmlOpComma:
            return 1;
        case kFmlOpAnd:
        case kFmlOpOr:
            return 2;
        case kFmlOpEqual:
        case kFmlOpNotEqual:
            return 3;
        case kFmlOpLess:
        case kFmlOpGreater:
        case kFmlOpLessEq:
        case kFmlOpGreaterEq:
            return 4;
        case kFmlOpAdd:
        case kFmlOpSub:
            return 5;
        case kFmlOpMul:
        case kFmlOpDiv:
            return 6;
        case kFmlOpDollar:
            return 8;
        default:
            // An operator word without a level becomes an operand slot in ParseRun, and
            // EmitOperand then refuses it as an unknown word.
            return -1;
    }
}

// A decimal fraction up to the first character that cannot continue it.
float ParseNumber(const char* psz) {
    // Takes at most one leading minus and computes in double, rounding to float once at the end. A
    // text without digits gives 0.
    bool bNegative = *psz == '-';
    if (bNegative) ++psz;
    double dValue = 0;
    for (; FmlIsAsciiDigit(*psz); ++psz)
        dValue = dValue * 10 + (*psz - '0');
    if (*psz == '.') {
        // For "12.5" the first loop gives 12, then 5 * 0.1 adds 0.5. "5." has no digits here and
        // stays 5.
        double dScale = 0.1;
        for (++psz; FmlIsAsciiDigit(*psz); ++psz, dScale /= 10)
            dValue += (*psz - '0') * dScale;
    }
    return static_cast<float>(bNegative ? -dValue : dValue);
}

// Used to derive the class of a result: it is the higher class code among its inputs. Comparing as
// unsigned keeps the order the same whether or not char is signed.
char GreaterClass(char a, char b) {
    return static_cast<unsigned char>(a) > static_cast<unsigned char>(b) ? a : b;
}

}  // namespace

// Appends a blank node, with nWord used just for the place of the error. An ordinary node has to
// leave one place free and a call may take it: with kFmlMaxNodes - 1 nodes present, an operand is
// refused but a call still fits. On failure *pnNode is left unset.
bool SuperAnaly::NewNode(bool bCall, int nWord, int* pnNode) {
    if (bCall ? m_nNodeCount >= kFmlMaxNodes : m_nNodeCount + 1 >= kFmlMaxNodes) {
        const tag_FmlWord& word = m_aWord[nWord];
        return Failf(word.nOffset, word.nLength, kFmlMessageBytes, kFmlMsgTooManyNodes,
                     kFmlMaxNodes);
    }
    int n = m_nNodeCount++;
    tag_FormulaNode& node = m_aNode[n];
    std::memset(&node, 0, sizeof(node));
    node.nIndex = static_cast<int16_t>(n);
    // The zero fill alone is not enough, since "no operand" and "no period" have values of their
    // own.
    node.ClearOperands();
    node.nPeriod = kFmlNoPeriod;
    *pnNode = n;
    return true;
}

namespace {

// Carries over what the word says about the referenced output, expert and period. Class and
// operands are left to the caller, because they depend on the kind of node.
void CopyWordBytes(tag_FormulaNode& node, const tag_FmlWord& word) {
    node.nKind = word.nKind;
    node.nValue = word.nValue;
    node.nOutSel = word.nOutLine;
    node.nOutSlot = word.nExpert;
    node.nPeriod = word.nPeriod;
}

}  // namespace

// Emits the leaf node for a single word. The class is settled first, so a refused word adds no
// node.
bool SuperAnaly::EmitOperand(int nWord, int* pnNode) {
    const tag_FmlWord& word = m_aWord[nWord];
    char cClass = 0;
    switch (word.nKind) {
        case kFmlWordNumber:
            cClass = kFmlClassConst;
            break;
        case kFmlWordFunction: {
            const tag_FuncEntry* pFunc = FmlFindFunctionById(word.nValue);
            if (pFunc == nullptr) return FailWord(word, kFmlMsgUnknownWord);
            // A function name without brackets counts as a call with no arguments, and so passes
            // only if the function takes none.
            if (!CheckArgCount(word, 0)) return false;
            cClass = pFunc->cResult;
            break;
        }
        case kFmlWordRefGroup4:
        case kFmlWordRefGroup0:
        case kFmlWordRefGroup1:
        case kFmlWordRefGroup2:
            cClass = kFmlClassSeries;
            break;
        case kFmlWordCode:
            cClass = kFmlClassCode;
            break;
        case kFmlWordVariable:
            // The class that EmitOperator recorded when the variable was assigned, or 0 if the
            // index is out of range.
            cClass = word.nValue >= 0 && word.nValue < m_nVarCount ? m_aVar[word.nValue].cClass : 0;
            break;
        case kFmlWordParameter:
        case kFmlWordVariableName:
        case kFmlWordOutputName:
            // These have class 0 for now; a name to the left of an output or assignment gets its
            // class from the right side in EmitOperator.
            break;
        default:
            return FailWord(word, kFmlMsgUnknownWord);
    }
    int n = 0;
    if (!NewNode(false, nWord, &n)) return false;
    tag_FormulaNode& node = m_aNode[n];
    CopyWordBytes(node, word);
    node.cClass = static_cast<uint8_t>(cClass);
    if (word.nKind == kFmlWordNumber) node.SetConst(ParseNumber(word.acText));
    if (word.nKind == kFmlWordCode) {
        // The code's text is kept in the operand bytes themselves. They are zeroed first to remove
        // the "no operand" marks NewNode put there.
        std::memset(node.abOperand, 0, sizeof(node.abOperand));
        FmlCopyText(reinterpret_cast<char*>(node.abOperand), sizeof(node.abOperand), word.acText);
    }
    *pnNode = n;
    return true;
}

// Emits an operator whose two operand nodes already exist, and derives its class from theirs.
bool SuperAnaly::EmitOperator(int nWord, int nLeft, int nRight, int* pnNode) {
    const tag_FmlWord& word = m_aWord[nWord];
    char cLeft = static_cast<char>(m_aNode[nLeft].cClass);
    char cRight = static_cast<char>(m_aNode[nRight].cClass);
    // A name has no class of its own, so it takes that of the value given to it. The newest
    // variable gets it too, which is where EmitOperand looks when a later word uses that variable.
    if (word.nValue == kFmlOpOutput || word.nValue == kFmlOpAssign) {
        m_aNode[nLeft].cClass = static_cast<uint8_t>(cRight);
        if (m_nVarCount > 0) m_aVar[m_nVarCount - 1].cClass = cRight;
        cLeft = cRight;
    }
    char cClass = GreaterClass(cLeft, cRight);
    if (word.nValue == kFmlOpDollar) {
        // The words beside "$" exist: it has an operand on each side.
        const tag_FmlWord* pBefore = WordAt(nWord - 1);
        const tag_FmlWord* pAfter = WordAt(nWord + 1);
        // The message marks the word next to the "$" instead of the operator, since that operand
        // is what has the wrong class.
        if (cLeft != kFmlClassCode) return FailWord(pBefore ? *pBefore : word, kFmlMsgDollarLeft);
        if (cRight != kFmlClassSeries) {
            return FailWord(pAfter ? *pAfter : word, kFmlMsgDollarRight);
        }
        // Set outright, because the result is a series whichever of the two classes has the higher
        // code.
        cClass = kFmlClassSeries;
    }
    int n = 0;
    if (!NewNode(false, nWord, &n)) return false;
    tag_FormulaNode& node = m_aNode[n];
    CopyWordBytes(node, word);
    node.SetOperand(0, static_cast<int16_t>(nLeft));
    node.SetOperand(1, static_cast<int16_t>(nRight));
    node.cClass = static_cast<uint8_t>(cClass);
    *pnNode = n;
    return true;
}

// The count has to match the function table exactly; the message says whether there are too few or
// too many. It is also used for a function written without brackets, with a count of 0.
bool SuperAnaly::CheckArgCount(const tag_FmlWord& name, int nArgs) {
    const tag_FuncEntry* pFunc = FmlFindFunctionById(name.nValue);
    if (pFunc == nullptr) return FailWord(name, kFmlMsgUnknownWord);
    if (nArgs == pFunc->nArgs) return true;
    char acName[kFmlMaxStatementChars + 1];
    WordText(name, acName, sizeof(acName));
    return Failf(name.nOffset, name.nLength, kFmlMessageBytes,
                 nArgs < pFunc->nArgs ? kFmlMsgTooFewArgs : kFmlMsgTooManyArgs, acName,
                 pFunc->nArgs, pFunc->pszShort);
}

// Called when the argument list is full and another argument follows. The real count is not known
// at that point, so kFmlMaxCallArgs + 1 stands in for it to obtain the usual message.
bool SuperAnaly::FailTooManyArgs(int nCallWord) {
    const tag_FmlWord& name = m_aWord[nCallWord];
    if (name.nKind == kFmlWordFunction) return CheckArgCount(name, kFmlMaxCallArgs + 1);
    return FailWord(name, kFmlMsgRefTooManyArgs);
}

// Emits the node of a call after its arguments. A function needs its exact number of arguments. A
// formula reference may be given fewer than it has parameters: with three parameters, zero to
// three arguments pass.
bool SuperAnaly::EmitCall(int nNameWord, const ArgList& args, int nMarker, int* pnNode) {
    const tag_FmlWord& name = m_aWord[nNameWord];
    if (name.nKind == kFmlWordFunction) {
        if (!CheckArgCount(name, args.nCount)) return false;
    } else if (name.nKind >= kFmlWordRefGroup4 && name.nKind <= kFmlWordRefGroup2) {
        const tag_INDEXINFO* pRef = ReferencedRecord(name);
        if (pRef == nullptr) return FailWord(name, kFmlMsgUnknownWord);
        int nParams = pRef->nParaNum < kFmlMaxParams ? pRef->nParaNum : kFmlMaxParams;
        if (args.nCount > nParams) return FailWord(name, kFmlMsgRefTooManyArgs);
        for (int k = 0; k < args.nCount; ++k) {
            // A parameter of a referenced formula takes a single value, so an argument of class
            // series or above is refused. The message counts arguments from 1.
            if (static_cast<char>(m_aNode[args.anNode[k]].cClass) >= kFmlClassSeries) {
                char acName[kFmlMaxStatementChars + 1];
                WordText(name, acName, sizeof(acName));
                return Failf(name.nOffset, name.nLength, kFmlMessageBytes, kFmlMsgRefArgSeries,
                             acName, k + 1);
            }
        }
    } else {
        return FailWord(name, kFmlMsgCallNotFunction);
    }
    char cClass = 0;
    // Without arguments the class comes from the function table, or is a series for a formula.
    // With arguments cClass starts at 0 and rises to the highest class among them, and the table
    // is not asked.
    if (args.nCount == 0) {
        cClass = name.nKind == kFmlWordFunction ? FmlFindFunctionById(name.nValue)->cResult
                                                : kFmlClassSeries;
    }
    for (int k = 0; k < args.nCount; ++k) {
        cClass = GreaterClass(cClass, static_cast<char>(m_aNode[args.anNode[k]].cClass));
    }
    int n = 0;
    if (!NewNode(true, nNameWord, &n)) return false;
    tag_FormulaNode& node = m_aNode[n];
    CopyWordBytes(node, name);
    for (int k = 0; k < args.nCount; ++k)
        node.SetOperand(k, args.anNode[k]);
    node.cClass = static_cast<uint8_t>(cClass);
    // The call's index is known only now, after its arguments have been emitted, so the marker
    // placed before them gets its target here.
    if (nMarker >= 0) m_aNode[nMarker].SetJump(n);
    *pnNode = n;
    return true;
}

// Handles one bracket group from nOpen to nClose: parses what is inside as a run of its own, emits
// the call if there is a name, and records the group for the outer run. The room in aGroups was
// checked when the bracket opened.
bool SuperAnaly::CloseGroup(RunFrame& frame, int nOpen, int nClose, int nName, int nMarker) {
    int nNode = -1;
    if (nName >= 0) {
        ArgList args = {};
        if (nClose > nOpen + 1) {
            int nInner = -1;
            if (!ParseRun(nOpen + 1, nClose, nName, &nInner, &args)) return false;
            // An argument list comes from commas, so a single argument arrives as a plain node
            // with the list still empty. It is made argument 0 here.
            if (args.nCount == 0 && nInner >= 0) {
                args.nCount = 1;
                args.anNode[0] = static_cast<int16_t>(nInner);
            }
        }
        if (!EmitCall(nName, args, nMarker, &nNode)) return false;
    } else if (nClose > nOpen + 1) {
        // Empty plain brackets skip this and keep node -1, which EmitTree reports as a missing
        // operand when an operator needs it.
        if (!ParseRun(nOpen + 1, nClose, kPlainGroupRun, &nNode, nullptr)) return false;
    }
    RunFrame::Group& group = frame.aGroups[frame.nGroups++];
    // Starting the group at the name lets step 2 of ParseRun take the name and its brackets as one
    // item.
    group.nFirst = static_cast<int16_t>(nName >= 0 ? nName : nOpen);
    group.nLast = static_cast<int16_t>(nClose);
    group.nNode = static_cast<int16_t>(nNode);
    return true;
}

// A group's node already exists from the scan, while a word gets its node now. In "A+(B*C)" the
// nodes are therefore B, C, "*", A, "+"; operands still precede the operator that uses them.
bool SuperAnaly::EmitSlot(const RunFrame& frame, int nSlot, int* pnNode) {
    const RunFrame::Slot& slot = frame.aSlots[nSlot];
    if (slot.nGroup >= 0) {
        *pnNode = frame.aGroups[slot.nGroup].nNode;
        return true;
    }
    return EmitOperand(slot.nWord, pnNode);
}

// Emits the left side, the right side and then the operator itself. *pbList tells the caller that
// the subtree was an argument list, which has no node of its own. The list is collected in pArgs,
// shared by the whole recursion.
bool SuperAnaly::EmitTree(RunFrame& frame, int nTree, int nCallWord, ArgList* pArgs, int* pnNode,
                          bool* pbList) {
    const RunFrame::TreeNode& tree = frame.aTree[nTree];
    int nOpWord = frame.aSlots[tree.nSlot].nWord;
    const tag_FmlWord& op = m_aWord[nOpWord];
    int nLeft = -1;
    int nRight = -1;
    bool bLeftList = false;
    bool bRightList = false;
    if (tree.nLeft >= 0 ? !EmitTree(frame, tree.nLeft, nCallWord, pArgs, &nLeft, &bLeftList)
                        : !EmitSlot(frame, tree.nLeftSlot, &nLeft)) {
        return false;
    }
    if (tree.nRight >= 0 ? !EmitTree(frame, tree.nRight, nCallWord, pArgs, &nRight, &bRightList)
                         : !EmitSlot(frame, tree.nRightSlot, &nRight)) {
        return false;
    }
    *pbList = false;
    if (op.nValue == kFmlOpComma) {
        // A comma emits no node: it builds the argument list of its call.
        if (pArgs == nullptr) {
            // No list to fill means the run is a statement or plain brackets, and the message
            // depends on which.
            return FailAt(
                op.nOffset, op.nLength,
                nCallWord == kStatementRun ? kFmlMsgCommaOutsideCall : kFmlMsgArgsWithoutCall);
        }
        // A node of -1 comes from empty brackets. On the left it is also what a nested comma
        // returns, so there bLeftList decides.
        if (bRightList || nRight < 0 || (!bLeftList && nLeft < 0)) {
            return FailWord(op, kFmlMsgMissingOperand);
        }
        // In "F(A,B,C)" the last comma is the root. Its left child stores A and B and returns a
        // list, and the root then appends C as the third argument.
        if (!bLeftList) {
            pArgs->nCount = 1;
            pArgs->anNode[0] = static_cast<int16_t>(nLeft);
        }
        if (pArgs->nCount >= kFmlMaxCallArgs) return FailTooManyArgs(nCallWord);
        pArgs->anNode[pArgs->nCount++] = static_cast<int16_t>(nRight);
        *pbList = true;
        *pnNode = -1;
        return true;
    }
    // Only outputs and assignments bind more loosely than a comma, so this catches one of those
    // inside a call's brackets with a list beside it.
    if (bLeftList || bRightList) return FailAt(op.nOffset, op.nLength, kFmlMsgCommaOutsideCall);
    if (nLeft < 0 || nRight < 0) return FailWord(op, kFmlMsgMissingOperand);
    return EmitOperator(nOpWord, nLeft, nRight, pnNode);
}

// Parses the words from nBegin up to but not including nEnd. *pnNode becomes the node of the
// result, or stays -1 for an empty run or an argument list. Groups inside lead back here through
// CloseGroup.
bool SuperAnaly::ParseRun(int nBegin, int nEnd, int nCallWord, int* pnNode, ArgList* pArgs) {
    *pnNode = -1;
    // The count is not lowered on return, so groups side by side use up runs just as nested ones
    // do.
    if (++m_nRuns > kFmlMaxParserRuns) {
        const tag_FmlWord& first = m_aWord[nBegin];
        return FailAt(first.nOffset, first.nLength, kFmlMsgNestingTooDeep);
    }
    // Each run has its own frame, so parsing a group leaves the state of the outer run intact.
    // Resetting the counters is enough, since entries are written before they are read.
    RunFrame& frame = m_pFrames[m_nRuns];
    std::memset(frame.anOpCount, 0, sizeof(frame.anOpCount));
    frame.nGroups = 0;
    frame.nSlots = 0;
    frame.nTree = 0;

    // 1. Scan: groups closing at depth 0 are parsed and emitted at once.
    int nDepth = 0;
    int nOpen = -1;
    int nName = -1;
    int nMarker = -1;
    for (int i = nBegin; i < nEnd; ++i) {
        if (IsOperatorWord(i, kFmlOpLParen)) {
            if (nDepth == 0) {
                // Only a word of this run can be the name before the bracket.
                const tag_FmlWord* pPrev = i > nBegin ? &m_aWord[i - 1] : nullptr;
                bool bCall =
                    pPrev != nullptr &&
                    (pPrev->nKind == kFmlWordFunction || pPrev->nKind == kFmlWordRefGroup4 ||
                     (pPrev->nKind >= kFmlWordRefGroup0 && pPrev->nKind <= kFmlWordRefGroup2 &&
                      pPrev->nValue >= kFmlRefBase && pPrev->nValue <= 50000));
                // A word that cannot be called may not stand directly before a bracket, as in
                // "A(B)" with A a variable. An operator may.
                if (!bCall && pPrev != nullptr && pPrev->nKind != kFmlWordOperator) {
                    return FailAt(pPrev->nOffset, pPrev->nLength, kFmlMsgParenAfterWord);
                }
                if (frame.nGroups >= kFmlMaxGroupsPerRun - 1) {
                    return FailAt(m_aWord[i].nOffset, m_aWord[i].nLength, kFmlMsgTooManyGroups);
                }
                nOpen = i;
                nName = bCall ? i - 1 : -1;
                nMarker = -1;
                if (bCall && pPrev->nKind == kFmlWordFunction && pPrev->nValue == kFmlFuncIfc) {
                    // The marker before the arguments lets the interpreter skip
                    // the branch not taken.
                    if (!NewNode(false, i - 1, &nMarker)) return false;
                    m_aNode[nMarker].nKind = kFmlNodeFunction;
                    m_aNode[nMarker].nValue = kFmlFuncIfc;
                }
            }
            ++nDepth;
        } else if (IsOperatorWord(i, kFmlOpRParen)) {
            // Deeper brackets are merely counted here; the run that CloseGroup starts deals with
            // them.
            if (--nDepth == 0 && !CloseGroup(frame, nOpen, i, nName, nMarker)) return false;
        }
    }

    // 2. The run's items at depth 0, with the operators sorted by level.
    int nGroup = 0;
    for (int i = nBegin; i < nEnd; ++i) {
        RunFrame::Slot& slot = frame.aSlots[frame.nSlots];
        slot.bUsed = false;
        // Groups at depth 0 close in text order, so one running index finds each in turn.
        // "A+F(B)*2" gives the five slots A, "+", F(B), "*" and 2.
        if (nGroup < frame.nGroups && frame.aGroups[nGroup].nFirst == i) {
            slot.nWord = static_cast<int16_t>(i);
            slot.nGroup = static_cast<int16_t>(nGroup);
            slot.bOperator = false;
            // Jumps to the closing bracket, and the loop's own step moves past it.
            i = frame.aGroups[nGroup++].nLast;
            ++frame.nSlots;
            continue;
        }
        const tag_FmlWord& word = m_aWord[i];
        int nLevel = word.nKind == kFmlWordOperator ? OperatorLevel(word) : -1;
        slot.nWord = static_cast<int16_t>(i);
        slot.nGroup = -1;
        slot.bOperator = nLevel >= 0;
        if (nLevel >= 0) {
            if (frame.anOpCount[nLevel] >= kFmlMaxOpsPerLevel) {
                return Failf(word.nOffset, word.nLength, kFmlMessageBytes, kFmlMsgTooManyOperators,
                             kFmlMaxOpsPerLevel);
            }
            // The slot number is stored, not the word's, so that an operator's neighbours are
            // simply one less and one more.
            frame.anOps[nLevel][frame.anOpCount[nLevel]++] = static_cast<int16_t>(frame.nSlots);
        }
        ++frame.nSlots;
    }

    // 3. The operator tree: lower levels nearer the root, each level from its
    // last operator to its first, placed by position.
    for (int nLevel = 0; nLevel < kFmlOperatorLevels; ++nLevel) {
        // Going from last to first makes equal levels group from the left: in "A-B-C" the second
        // "-" becomes the root and the first its left child, giving (A-B)-C.
        for (int k = frame.anOpCount[nLevel] - 1; k >= 0; --k) {
            int nSlot = frame.anOps[nLevel][k];
            int nNew = frame.nTree++;
            frame.aTree[nNew] = {static_cast<int16_t>(nSlot), -1, -1, -1, -1};
            if (nNew == 0) continue;
            int nAt = 0;
            // The root has depth 1, so its child starts at 2. The limit also bounds the recursion
            // of EmitTree.
            for (int nDepthNow = 2;; ++nDepthNow) {
                if (nDepthNow > kFmlMaxTreeDepth) {
                    const tag_FmlWord& word = m_aWord[frame.aSlots[nSlot].nWord];
                    return Failf(word.nOffset, word.nLength, kFmlMessageBytes, kFmlMsgTooComplex,
                                 kFmlMaxTreeDepth);
                }
                RunFrame::TreeNode& at = frame.aTree[nAt];
                // An operator goes left or right by its place in the run. In "A+F(B)*2" the "+" at
                // slot 1 is the root and "*" at slot 3 becomes its right child.
                int16_t& nChild = nSlot < at.nSlot ? at.nLeft : at.nRight;
                if (nChild < 0) {
                    nChild = static_cast<int16_t>(nNew);
                    break;
                }
                nAt = nChild;
            }
        }
    }

    // 4. Operands: an operator without a child takes the item next to it.
    for (int t = 0; t < frame.nTree; ++t) {
        RunFrame::TreeNode& tree = frame.aTree[t];
        const tag_FmlWord& op = m_aWord[frame.aSlots[tree.nSlot].nWord];
        for (int nSide = 0; nSide < 2; ++nSide) {
            if ((nSide == 0 ? tree.nLeft : tree.nRight) >= 0) continue;
            int nSlot = nSide == 0 ? tree.nSlot - 1 : tree.nSlot + 1;
            // The neighbour is missing at the edge of the run, as in "A+", or is another operator,
            // as in "A+*B".
            if (nSlot < 0 || nSlot >= frame.nSlots || frame.aSlots[nSlot].bOperator ||
                frame.aSlots[nSlot].bUsed) {
                return FailWord(op, kFmlMsgMissingOperand);
            }
            frame.aSlots[nSlot].bUsed = true;
            (nSide == 0 ? tree.nLeftSlot : tree.nRightSlot) = static_cast<int16_t>(nSlot);
        }
    }
    int nOperands = 0;
    for (int s = 0; s < frame.nSlots; ++s) {
        const RunFrame::Slot& slot = frame.aSlots[s];
        // Anything no operator took is an error: in "A B+C" the "+" takes B and C, and A is left
        // over. Without operators a single item is allowed, so "A B" fails at B.
        if (slot.bOperator || (frame.nTree > 0 && slot.bUsed)) continue;
        if (frame.nTree > 0 || ++nOperands > 1) {
            const tag_FmlWord& word = m_aWord[slot.nWord];
            return FailAt(word.nOffset, word.nLength, kFmlMsgOperandLeft);
        }
    }

    // 5. Emission in postfix order.
    if (frame.nTree == 0) return frame.nSlots == 0 || EmitSlot(frame, 0, pnNode);
    bool bList = false;
    // Tree node 0 is the root, as the first operator inserted.
    return EmitTree(frame, 0, nCallWord, pArgs, pnNode, &bList);
}
