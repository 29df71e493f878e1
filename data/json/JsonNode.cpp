#include "data/json/JsonNode.h"

#include <strings.h>

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/clib/SafeFormat.h"
#include "base/clib/ValueText.h"
#include "base/clib/Verify.h"
#include "data/json/JsonTree.h"

namespace {

inline int TypeOf(const JsonNode* p) {
    return p != nullptr ? (p->bTypeFlags & JT_TYPE_MASK) : JT_NULL;
}
inline bool IsContainer(const JsonNode* p) {
    int nType = TypeOf(p);
    return p != nullptr && (nType == JT_OBJECT || nType == JT_ARRAY);
}
inline bool IsPending(const JsonNode* p) {
    return (p->bTypeFlags & JT_FLAG_PENDING) != 0;
}
inline JsonMemberList* Members(const JsonNode* p) {
    return static_cast<JsonMemberList*>(p->pChildren);
}
inline JsonElementArray* Elements(const JsonNode* p) {
    return static_cast<JsonElementArray*>(p->pChildren);
}
inline JsonNode* AsNode(void* p) {
    return static_cast<JsonNode*>(p);
}

// Gives the node a new empty container when its type is object or array.
// False when none could be had.
bool MakeContainer(JsonNode* p) {
    int nType = TypeOf(p);
    if (nType == JT_OBJECT) {
        p->pChildren = json_pool::AllocMemberList();
        CLIB_VERIFY_TEXT(p->pChildren != nullptr, "pList!=NULL");
    } else if (nType == JT_ARRAY) {
        p->pChildren = json_pool::AllocElementArray();
        CLIB_VERIFY_TEXT(p->pChildren != nullptr, "pArray!=NULL");
    } else {
        return true;
    }
    return p->pChildren != nullptr;
}

// Sets the type, keeping the flag bits and the name, with a new empty
// container for object and array.
bool JsonInitNode(JsonNode* p, int nType) {
    p->bTypeFlags = static_cast<BYTE>((p->bTypeFlags & ~JT_TYPE_MASK) | (nType & JT_TYPE_MASK));
    p->pChildren = nullptr;
    return MakeContainer(p);
}

// A node of the type; NULL, the node given back, when its container cannot
// be had.
JsonNode* Typed(JsonNode* p, int nType) {
    if (p == nullptr) return nullptr;
    if (!JsonInitNode(p, nType)) {
        JsonRelease(p);
        return nullptr;
    }
    return p;
}

JsonNode* NewNode(int nType, const char* pszName) {
    JsonNode* p = Typed(json_pool::AllocNode(), nType);
    if (p != nullptr && pszName != nullptr) p->strName = pszName;
    return p;
}

JsonNode* NewScalar(int nType, const char* pszText) {
    JsonNode* p = NewNode(nType, nullptr);
    if (p != nullptr) p->strText = pszText;
    return p;
}

// Nodes whose count reached zero wait here to be taken apart. A dead node's
// parent field is read (and its pending parent dropped) the moment it dies,
// so from then on the field links the stack: freeing never recurses, however
// deep the tree.
class CDeadNodes {
public:
    // Takes one reference off the node; a node that dies joins the stack, and
    // so, in turn, does a pending parent that dies with it.
    void Drop(JsonNode* p) {
        while (p != nullptr && __atomic_sub_fetch(&p->nRefs, 1, __ATOMIC_SEQ_CST) == 0) {
            JsonNode* pParent = p->pParent;
            p->nIndex = -1;
            p->pParent = m_pTop;
            m_pTop = p;
            p = pParent;
        }
    }
    // Frees every node of the stack, dropping their children as it goes.
    void FreeAll() {
        while (m_pTop != nullptr) {
            JsonNode* p = m_pTop;
            m_pTop = p->pParent;
            p->pParent = nullptr;
            DropChildren(p);
            m_returns.AddNode(p);
        }
        m_returns.Flush();
    }
    // Empties the node's text, drops every child and gives the container back.
    void DropChildren(JsonNode* p) {
        p->strText.Empty();
        if (p->pChildren == nullptr) return;
        if (TypeOf(p) == JT_OBJECT) {
            JsonMemberList* pList = Members(p);
            for (TClibPosition pos = pList->GetHeadPosition(); pos != nullptr;)
                Drop(AsNode(pList->GetNext(pos)));
            m_returns.AddMemberList(pList);
        } else {
            JsonElementArray* pArray = Elements(p);
            for (int i = 0; i < pArray->GetSize(); ++i)
                Drop(AsNode((*pArray)[i]));
            m_returns.AddElementArray(pArray);
        }
        p->pChildren = nullptr;
    }

private:
    JsonNode* m_pTop = nullptr;
    json_pool::CReturnBatch m_returns;
};

void JsonClearChildren(JsonNode* p) {
    CDeadNodes dead;
    dead.DropChildren(p);
    dead.FreeAll();
}

// Appends a JT_NULL element (for the gaps a pending index leaves).
bool AppendNullElement(JsonNode* pArray) {
    JsonNode* pNull = NewNode(JT_NULL, nullptr);
    if (pNull == nullptr) return false;
    Elements(pArray)->Add(pNull);
    return true;
}

constexpr int kMinArrayStep = 4;

inline bool SameName(const TClibStr& a, const TClibStr& b) {
    return a.Str() == b.Str() ||
           (a.GetLength() == b.GetLength() &&
            std::memcmp(a.Str(), b.Str(), static_cast<size_t>(a.GetLength())) == 0);
}

// Appends a child to a container: an array takes it at the end; an object
// puts it in the place of a member of the same name (released), or at the
// end. With bAdopt the container takes over the caller's reference,
// otherwise it adds one. False, nothing changed, when it cannot.
bool LinkChild(JsonNode* pContainer, JsonNode* pChild, bool bAdopt) {
    if (pChild == nullptr || pChild == pContainer || !IsContainer(pContainer) ||
        pContainer->pChildren == nullptr)
        return false;
    if (TypeOf(pContainer) == JT_ARRAY) {
        JsonElementArray* pArray = Elements(pContainer);
        int nSize = pArray->GetSize();
        // Grow by the size so far (at least four): large arrays are read in
        // O(n), not in steps of at most 1024 elements, and small ones take
        // one block.
        if (nSize == pArray->GetCapacity())
            pArray->SetSize(nSize, nSize > kMinArrayStep ? nSize : kMinArrayStep);
        pArray->Add(pChild);
        if (pArray->GetSize() == nSize) return false;
    } else {
        JsonMemberList* pList = Members(pContainer);
        for (TClibPosition pos = pList->GetHeadPosition(); pos != nullptr;) {
            TClibPosition posMember = pos;
            JsonNode* pMember = AsNode(pList->GetNext(pos));
            if (pMember != nullptr && SameName(pMember->strName, pChild->strName)) {
                if (!bAdopt) JsonAddRef(pChild);
                pList->GetAt(posMember) = pChild;
                JsonRelease(pMember);
                return true;
            }
        }
        if (pList->AddTail(pChild) == nullptr) return false;
    }
    if (!bAdopt) JsonAddRef(pChild);
    return true;
}

bool JsonCopyFrom(JsonNode* pDst, JsonNode* pSrc, bool bDeep, int nDepth);

// A new node of the source's type and the source's name, filled by the deep
// copy; NULL when it cannot be made or the tree is too deep.
JsonNode* CopyChild(JsonNode* pSrc, int nDepth) {
    JsonNode* pCopy = NewNode(TypeOf(pSrc), pSrc->strName.Str());
    if (pCopy != nullptr && !JsonCopyFrom(pCopy, pSrc, true, nDepth)) JsonReleaseAndClear(&pCopy);
    CLIB_VERIFY_TEXT(pCopy != nullptr, "hChildCopy!=NULL");
    return pCopy;
}

// Copies the content of a source into a destination of the same type. Old
// children are set aside first and released last, since the source may hold
// them too. False when the nesting passes JSON_MAX_DEPTH (the copy then
// stops there) or a child could not be copied.
bool JsonCopyFrom(JsonNode* pDst, JsonNode* pSrc, bool bDeep, int nDepth) {
    if (pDst == nullptr || pSrc == nullptr || TypeOf(pDst) != TypeOf(pSrc)) return false;
    if (nDepth > JSON_MAX_DEPTH) return false;
    pDst->strText = pSrc->strText;
    if (!IsContainer(pSrc) || pDst->pChildren == nullptr || pSrc->pChildren == nullptr) return true;

    bool bOk = true;
    if (TypeOf(pSrc) == JT_ARRAY) {
        JsonElementArray aside(0);
        JsonElementArray* pTo = Elements(pDst);
        const JsonElementArray* pFrom = Elements(pSrc);
        aside.Append(*pTo);
        pTo->SetSize(0);
        for (int i = 0; i < pFrom->GetSize(); ++i) {
            JsonNode* pChild = AsNode((*pFrom)[i]);
            if (!bDeep) {
                JsonAddRef(pChild);
                pTo->Add(pChild);
                continue;
            }
            JsonNode* pCopy = pChild != nullptr ? CopyChild(pChild, nDepth + 1) : nullptr;
            if (pCopy != nullptr) {
                pTo->Add(pCopy);
            } else {
                bOk = false;
            }
        }
        for (int i = 0; i < aside.GetSize(); ++i)
            JsonRelease(AsNode(aside[i]));
    } else {
        JsonElementArray aside(0);
        JsonMemberList* pTo = Members(pDst);
        const JsonMemberList* pFrom = Members(pSrc);
        for (TClibPosition pos = pTo->GetHeadPosition(); pos != nullptr;)
            aside.Add(pTo->GetNext(pos));
        pTo->RemoveAll();
        CJsonMemberIndex index;
        for (TClibPosition pos = pFrom->GetHeadPosition(); pos != nullptr;) {
            JsonNode* pChild = AsNode(pFrom->GetNext(pos));
            if (!bDeep) {
                JsonAddRef(pChild);
                pTo->AddTail(pChild);
                continue;
            }
            JsonNode* pCopy = pChild != nullptr ? CopyChild(pChild, nDepth + 1) : nullptr;
            if (pCopy != nullptr) {
                if (!index.Adopt(pDst, pCopy)) JsonRelease(pCopy);
            } else {
                bOk = false;
            }
        }
        for (int i = 0; i < aside.GetSize(); ++i)
            JsonRelease(AsNode(aside[i]));
    }
    return bOk;
}

// The pending child of a container: named, at nIndex, holding its parent.
JsonNode* NewPending(JsonNode* pParent, const char* pszName, int nIndex, int nType) {
    JsonNode* p = NewNode(nType, pszName);
    if (p == nullptr) return nullptr;
    p->bTypeFlags |= JT_FLAG_PENDING;
    JsonAddRef(pParent);
    p->pParent = pParent;
    p->nIndex = nIndex;
    return p;
}

// Places a pending node in its parent: an array position (the gap before it
// filled with JT_NULL elements, an element there replaced) or a member.
bool PlaceInParent(JsonNode* pNode, JsonNode* pParent, int nIndex) {
    if (!IsContainer(pParent) || pParent->pChildren == nullptr) return false;
    if (TypeOf(pParent) == JT_OBJECT) return JsonAppendChild(pParent, pNode) != FALSE;
    if (nIndex < 0) return false;
    JsonElementArray* pArray = Elements(pParent);
    while (pArray->GetSize() < nIndex) {
        if (!AppendNullElement(pParent)) return false;
    }
    if (pArray->GetSize() == nIndex) return JsonAppendChild(pParent, pNode) != FALSE;
    JsonNode* pOld = AsNode((*pArray)[nIndex]);
    JsonAddRef(pNode);
    pArray->SetAt(nIndex, pNode);
    JsonRelease(pOld);
    return true;
}

// Inserts a pending node into its parent, and the parent into its own when
// that is pending too, and so on. The reference each node held on its parent
// is kept until the end, so that no parent goes before it is placed: while
// the loop runs, a placed node's parent field links to the parent it holds.
bool InsertPending(JsonNode* pFirst) {
    int nHeld = 0;
    bool bOk = true;
    for (JsonNode* pNode = pFirst;;) {
        JsonNode* pParent = pNode->pParent;
        int nIndex = pNode->nIndex;
        pNode->bTypeFlags &= ~JT_FLAG_PENDING;
        pNode->nIndex = -1;
        ++nHeld;
        bOk = PlaceInParent(pNode, pParent, nIndex);
        if (!bOk || pParent == nullptr || !IsPending(pParent)) break;
        pNode = pParent;
    }
    // Release the parents held: the last one keeps its own parent field.
    JsonNode* pHeld = pFirst->pParent;
    pFirst->pParent = nullptr;
    for (int i = 1; i <= nHeld; ++i) {
        JsonNode* pNext = nullptr;
        if (i < nHeld && pHeld != nullptr) {
            pNext = pHeld->pParent;
            pHeld->pParent = nullptr;
        }
        JsonRelease(pHeld);
        pHeld = pNext;
    }
    return bOk;
}

}  // namespace

void JsonAddRef(JsonNode* hJson) {
    if (hJson != nullptr) __atomic_add_fetch(&hJson->nRefs, 1, __ATOMIC_SEQ_CST);
}

void JsonRelease(JsonNode* hJson) {
    CDeadNodes dead;
    dead.Drop(hJson);
    dead.FreeAll();
}

void JsonReleaseAndClear(JsonNode** phJson) {
    if (phJson == nullptr) return;
    JsonRelease(*phJson);
    *phJson = nullptr;
}

int JsonGetType(const JsonNode* hJson) {
    return TypeOf(hJson);
}

int JsonGetCount(const JsonNode* hJson) {
    if (!IsContainer(hJson) || hJson->pChildren == nullptr) return 0;
    return TypeOf(hJson) == JT_OBJECT ? Members(hJson)->GetCount() : Elements(hJson)->GetSize();
}

const char* JsonGetKey(const JsonNode* hJson) {
    return hJson != nullptr ? hJson->strName.Str() : "";
}

const char* JsonGetText(JsonNode* hJson, BOOL bEmptyForNull) {
    if (hJson == nullptr) return "";
    switch (TypeOf(hJson)) {
        case JT_OBJECT:
        case JT_ARRAY:
            JsonToText(hJson, TRUE, hJson->strText);
            return hJson->strText.Str();
        case JT_NULL:
            return bEmptyForNull ? "" : "<null>";
        default:
            return hJson->strText.Str();
    }
}

BOOL JsonGetTextInto(JsonNode* hJson, TClibStr& strText) {
    if (hJson == nullptr) return FALSE;
    strText = JsonGetText(hJson, FALSE);
    return TRUE;
}

int JsonGetFlags(const JsonNode* hJson) {
    return hJson != nullptr ? (hJson->bTypeFlags & (JT_FLAG_PENDING | JT_FLAG_EXTRA)) : 0;
}

BOOL JsonAsBool(JsonNode* hJson) {
    const char* psz = JsonGetText(hJson, FALSE);
    if (*psz >= '0' && *psz <= '9') return std::strtol(psz, nullptr, 10) != 0;
    return strcasecmp(psz, "true") == 0;
}

int JsonAsInteger(JsonNode* hJson) {
    int nType = TypeOf(hJson);
    if (hJson == nullptr || nType == JT_NULL || nType == JT_OBJECT || nType == JT_ARRAY) return 0;
    return static_cast<int>(std::strtol(hJson->strText.Str(), nullptr, 10));
}

namespace {

constexpr int kExpCap = 100000;  // an exponent beyond it is out of range anyway

inline bool IsDecimalDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// A plain decimal number (-?[0-9]+(.[0-9]+)?([eE][+-]?[0-9]+)?) read as
// strtod reads it, rounded to nearest. Most values of the vendors have at
// most 15 digits and a small exponent: their digits make an exact double
// and so does the power of ten, and one correctly rounded multiplication
// or division gives the correctly rounded value. Others go to from_chars,
// which rounds as strtod does. False for any other text, and for a value
// out of range, which strtod is left to read.
bool ReadPlainNumber(const char* p, int nLen, double* pValue) {
    const char* const pEnd = p + nLen;
    const char* q = p;
    const bool bNegative = q < pEnd && *q == '-';
    if (bNegative) ++q;
    uint64_t nDigits = 0;
    int nCount = 0;  // digits taken into nDigits, leading zeros aside
    int nScale = 0;  // the power of ten that nDigits is to be multiplied by
    if (q == pEnd || !IsDecimalDigit(*q)) return false;
    for (; q < pEnd && IsDecimalDigit(*q); ++q) {
        if (nDigits != 0 || *q != '0') ++nCount;
        nDigits = nDigits * 10 + static_cast<uint64_t>(*q - '0');
    }
    if (q < pEnd && *q == '.') {
        if (++q == pEnd || !IsDecimalDigit(*q)) return false;
        for (; q < pEnd && IsDecimalDigit(*q); ++q) {
            if (nDigits != 0 || *q != '0') ++nCount;
            nDigits = nDigits * 10 + static_cast<uint64_t>(*q - '0');
            --nScale;
        }
    }
    if (q < pEnd && (*q == 'e' || *q == 'E')) {
        bool bMinus = false;
        if (++q < pEnd && (*q == '+' || *q == '-')) bMinus = *q++ == '-';
        if (q == pEnd || !IsDecimalDigit(*q)) return false;
        int nExp = 0;
        for (; q < pEnd && IsDecimalDigit(*q); ++q)
            nExp = nExp < kExpCap ? nExp * 10 + (*q - '0') : kExpCap;
        nScale += bMinus ? -nExp : nExp;
    }
    if (q != pEnd) return false;
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kMaxTen = 22;
    constexpr uint64_t kExactMax = uint64_t{1} << 53;
    if (FLT_EVAL_METHOD == 0 && nCount <= 19 && nDigits <= kExactMax && nScale >= -kMaxTen &&
        nScale <= kMaxTen) {
        double f = static_cast<double>(nDigits);
        f = nScale < 0 ? f / kTens[-nScale] : f * kTens[nScale];
        *pValue = bNegative ? -f : f;
        return true;
    }
    const std::from_chars_result result = std::from_chars(p, pEnd, *pValue);
    return result.ec == std::errc() && result.ptr == pEnd;
}

}  // namespace

double JsonAsDouble(JsonNode* hJson) {
    const int nType = TypeOf(hJson);
    if (hJson != nullptr && nType != JT_NULL && nType != JT_OBJECT && nType != JT_ARRAY) {
        double f;
        if (ReadPlainNumber(hJson->strText.Str(), hJson->strText.GetLength(), &f)) return f;
    }
    return std::strtod(JsonGetText(hJson, FALSE), nullptr);
}

TClibPosition JsonGetFirstPos(JsonNode* hJson) {
    if (!IsContainer(hJson) || hJson->pChildren == nullptr) return nullptr;
    if (TypeOf(hJson) == JT_OBJECT) return Members(hJson)->GetHeadPosition();
    return Elements(hJson)->GetSize() > 0 ? reinterpret_cast<TClibPosition>(1) : nullptr;
}

JsonNode* JsonGetNext(JsonNode* hJson, TClibPosition& rPos) {
    if (!IsContainer(hJson) || hJson->pChildren == nullptr || rPos == nullptr) {
        rPos = nullptr;
        return nullptr;
    }
    JsonNode* pChild;
    if (TypeOf(hJson) == JT_OBJECT) {
        pChild = AsNode(Members(hJson)->GetNext(rPos));
    } else {
        const JsonElementArray* pArray = Elements(hJson);
        uintptr_t nPos = reinterpret_cast<uintptr_t>(rPos);
        if (nPos < 1 || nPos > static_cast<uintptr_t>(pArray->GetSize())) {
            rPos = nullptr;
            return nullptr;
        }
        pChild = AsNode((*pArray)[static_cast<int>(nPos - 1)]);
        rPos = nPos < static_cast<uintptr_t>(pArray->GetSize())
                   ? reinterpret_cast<TClibPosition>(nPos + 1)
                   : nullptr;
    }
    JsonAddRef(pChild);
    return pChild;
}

JsonNode* JsonGetChild(JsonNode* hJson, const char* pszName, BOOL bCreate) {
    if (hJson == nullptr) return nullptr;
    if (pszName == nullptr) pszName = "";
    if (TypeOf(hJson) == JT_NULL && !JsonInitNode(hJson, JT_OBJECT)) return nullptr;
    if (!IsContainer(hJson) || hJson->pChildren == nullptr) return nullptr;
    int nIndex = -1;
    const int nName = static_cast<int>(std::strlen(pszName));
    if (TypeOf(hJson) == JT_OBJECT) {
        const JsonMemberList* pList = Members(hJson);
        for (TClibPosition pos = pList->GetHeadPosition(); pos != nullptr;) {
            JsonNode* pChild = AsNode(pList->GetNext(pos));
            if (pChild != nullptr && pChild->strName.IsCText(pszName, nName)) {
                JsonAddRef(pChild);
                return pChild;
            }
        }
    } else {
        const JsonElementArray* pArray = Elements(hJson);
        for (int i = 0; i < pArray->GetSize(); ++i) {
            JsonNode* pChild = AsNode((*pArray)[i]);
            if (pChild != nullptr && pChild->strName.IsCText(pszName, nName)) {
                JsonAddRef(pChild);
                return pChild;
            }
        }
        nIndex = pArray->GetSize();
    }
    return bCreate ? NewPending(hJson, pszName, nIndex, JT_NULL) : nullptr;
}

JsonNode* JsonGetChildAt(JsonNode* hJson, int nIndex, BOOL bCreate) {
    if (hJson == nullptr) return nullptr;
    if (TypeOf(hJson) == JT_NULL && !JsonInitNode(hJson, JT_ARRAY)) return nullptr;
    if (!IsContainer(hJson) || hJson->pChildren == nullptr) return nullptr;
    JsonNode* pChild = nullptr;
    if (TypeOf(hJson) == JT_ARRAY) {
        const JsonElementArray* pArray = Elements(hJson);
        if (nIndex < 0 || nIndex >= pArray->GetSize())
            return bCreate ? NewPending(hJson, nullptr, nIndex, JT_NULL) : nullptr;
        pChild = AsNode((*pArray)[nIndex]);
    } else {
        const JsonMemberList* pList = Members(hJson);
        TClibPosition pos = pList->FindIndex(nIndex);
        if (pos == nullptr) return nullptr;
        pChild = AsNode(pList->GetAt(pos));
    }
    CLIB_VERIFY_TEXT(pChild != nullptr, "pChild!=NULL");
    JsonAddRef(pChild);
    return pChild;
}

JsonNode* JsonNewNode(json_pool::CTakeBatch& batch, int nType) {
    JsonNode* p = batch.AllocNode();
    if (p == nullptr) return nullptr;
    p->bTypeFlags = static_cast<BYTE>(nType & JT_TYPE_MASK);  // a fresh node has no flags
    p->pChildren = nullptr;
    if (nType == JT_OBJECT) {
        p->pChildren = batch.AllocMemberList();
        CLIB_VERIFY_TEXT(p->pChildren != nullptr, "pList!=NULL");
    } else if (nType == JT_ARRAY) {
        p->pChildren = batch.AllocElementArray();
        CLIB_VERIFY_TEXT(p->pChildren != nullptr, "pArray!=NULL");
    } else {
        return p;
    }
    if (p->pChildren == nullptr) JsonReleaseAndClear(&p);
    return p;
}

JsonNode* JsonCreateChild(JsonNode* hParent, const char* pszName, int nType) {
    JsonNode* p = NewNode(nType, pszName);
    if (p != nullptr && hParent != nullptr && !JsonAppendChild(hParent, p)) JsonReleaseAndClear(&p);
    return p;
}

JsonNode* JsonCreateString(const char* pszText) {
    return NewScalar(JT_STRING, pszText);
}

JsonNode* JsonCreateStringN(const char* pszText, int nLength) {
    JsonNode* p = NewNode(JT_STRING, nullptr);
    if (p == nullptr || pszText == nullptr || nLength <= 0) return p;
    const void* pZero = std::memchr(pszText, 0, static_cast<size_t>(nLength));
    if (pZero != nullptr) nLength = static_cast<int>(static_cast<const char*>(pZero) - pszText);
    p->strText.AssignCopy(nLength, pszText);
    return p;
}

JsonNode* JsonCreateBool(BOOL bValue) {
    return NewScalar(JT_BOOLEAN, bValue ? "true" : "false");
}

JsonNode* JsonCreateInt(int nValue) {
    char sz[16];
    clibSafeSprintf(sz, sizeof(sz), "%d", nValue);
    return NewScalar(JT_NUMBER, sz);
}

JsonNode* JsonCreateUInt(UINT nValue) {
    char sz[16];
    clibSafeSprintf(sz, sizeof(sz), "%u", nValue);
    return NewScalar(JT_NUMBER, sz);
}

JsonNode* JsonCreateInt64(LONGLONG llValue) {
    char sz[MAX_PATH];
    return NewScalar(JT_NUMBER, clibInt64ToStr(llValue, sz, sizeof(sz), FALSE));
}

JsonNode* JsonCreateUInt64(ULONGLONG ullValue) {
    char sz[MAX_PATH];
    return NewScalar(JT_NUMBER, clibUInt64ToStr(ullValue, sz, sizeof(sz), FALSE));
}

JsonNode* JsonCreateDouble(double dValue, int nDecimals) {
    char szFormat[32];
    char sz[MAX_PATH];
    clibSafeSprintf(szFormat, sizeof(szFormat), "%%.%df", nDecimals);
    clibSafeSprintf(sz, sizeof(sz), szFormat, dValue);
    return NewScalar(JT_NUMBER, sz);
}

JsonNode* JsonCreatePending(JsonNode* hParent, const char* pszName, int nIndex, int nType) {
    // Without a parent the node is pending all the same; it cannot be placed.
    if (hParent != nullptr && !IsContainer(hParent)) return nullptr;
    return NewPending(hParent, pszName, nIndex, nType);
}

JsonNode* JsonDuplicate(JsonNode* hJson) {
    if (hJson == nullptr) return nullptr;
    JsonNode* pCopy = NewNode(TypeOf(hJson), nullptr);
    if (pCopy != nullptr && !JsonCopyFrom(pCopy, hJson, true, 0)) JsonReleaseAndClear(&pCopy);
    return pCopy;
}

JsonNode* JsonConvertType(JsonNode* hJson, int nType) {
    if (hJson == nullptr) return nullptr;
    int nOld = TypeOf(hJson);
    if (nType == nOld || nType == 0) {
        JsonAddRef(hJson);
        return hJson;
    }
    if (nOld == JT_NULL) return NewNode(JT_NULL, nullptr);
    if (hJson->pChildren == nullptr) return nullptr;
    if (nOld == JT_OBJECT && nType == JT_ARRAY) {
        JsonNode* pArray = NewNode(JT_ARRAY, nullptr);
        if (pArray == nullptr) return nullptr;
        const JsonMemberList* pList = Members(hJson);
        for (TClibPosition pos = pList->GetHeadPosition(); pos != nullptr;) {
            JsonNode* pChild = AsNode(pList->GetNext(pos));
            JsonAddRef(pChild);
            Elements(pArray)->Add(pChild);
        }
        return pArray;
    }
    if (nOld == JT_ARRAY && nType == JT_OBJECT) {
        JsonNode* pObject = NewNode(JT_OBJECT, nullptr);
        if (pObject == nullptr) return nullptr;
        const JsonElementArray* pArray = Elements(hJson);
        for (int i = 0; i < pArray->GetSize(); ++i) {
            JsonNode* pChild = AsNode((*pArray)[i]);
            JsonAddRef(pChild);
            Members(pObject)->AddTail(pChild);
        }
        return pObject;
    }
    return nullptr;
}

BOOL JsonAppendChild(JsonNode* hContainer, JsonNode* hChild) {
    return LinkChild(hContainer, hChild, false) ? TRUE : FALSE;
}

BOOL JsonAdoptChild(JsonNode* hContainer, JsonNode* hChild) {
    return LinkChild(hContainer, hChild, true) ? TRUE : FALSE;
}

namespace {

UINT NameHash(const TClibStr& name) {
    return static_cast<UINT>(JsonTextHash(name.Str(), name.GetLength()) >> 32);
}

}  // namespace

CJsonMemberIndex::Slot* CJsonMemberIndex::Find(JsonMemberList* pList, const TClibStr& name,
                                               UINT nHash) {
    const size_t nMask = m_slots.size() - 1;
    for (size_t i = nHash & nMask;; i = (i + 1) & nMask) {
        Slot& slot = m_slots[i];
        if (slot.pos == nullptr) return &slot;
        if (slot.nHash == nHash && SameName(AsNode(pList->GetAt(slot.pos))->strName, name))
            return &slot;
    }
}

void CJsonMemberIndex::Grow(JsonMemberList* pList) {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 4 * static_cast<size_t>(kIndexFrom) : 2 * old.size(),
                   Slot{0, nullptr});
    for (const Slot& slot : old) {
        if (slot.pos != nullptr)
            *Find(pList, AsNode(pList->GetAt(slot.pos))->strName, slot.nHash) = slot;
    }
}

void CJsonMemberIndex::Build(JsonMemberList* pList) {
    m_slots.clear();
    m_nUsed = 0;
    Grow(pList);
    // The names are distinct: every earlier member went through the search.
    for (TClibPosition pos = pList->GetHeadPosition(); pos != nullptr;) {
        TClibPosition posMember = pos;
        JsonNode* pMember = AsNode(pList->GetNext(pos));
        if (2 * (m_nUsed + 1) > m_slots.size()) Grow(pList);
        const UINT nHash = NameHash(pMember->strName);
        *Find(pList, pMember->strName, nHash) = Slot{nHash, posMember};
        ++m_nUsed;
    }
}

bool CJsonMemberIndex::AdoptSmall(JsonNode* pObject, JsonMemberList* pList, JsonNode* pChild) {
    const int nCount = pList->GetCount();
    if (m_nSmall != nCount) m_nSmall = -1;  // the object had members of its own
    if (m_nSmall < 0) return JsonAdoptChild(pObject, pChild);
    const UINT nHash = NameHash(pChild->strName);
    bool bSeen = false;
    for (int i = 0; i < m_nSmall && !bSeen; ++i)
        bSeen = m_anSmall[i] == nHash;
    if (bSeen) {
        // The same name or another of the same hash: the member search decides.
        if (!JsonAdoptChild(pObject, pChild)) return false;
    } else if (pList->AddTail(pChild) == nullptr) {
        return false;
    }
    if (pList->GetCount() > nCount) m_anSmall[m_nSmall++] = nHash;
    return true;
}

bool CJsonMemberIndex::Adopt(JsonNode* pObject, JsonNode* pChild) {
    JsonMemberList* pList = JsonMembersOf(pObject);
    if (pList == nullptr || pChild == nullptr || pChild == pObject)
        return JsonAdoptChild(pObject, pChild);
    if (m_slots.empty()) {
        if (pList->GetCount() < kIndexFrom) return AdoptSmall(pObject, pList, pChild);
        Build(pList);
    }
    const UINT nHash = NameHash(pChild->strName);
    Slot* pSlot = Find(pList, pChild->strName, nHash);
    if (pSlot->pos != nullptr) {
        void*& rMember = pList->GetAt(pSlot->pos);
        JsonNode* pOld = AsNode(rMember);
        rMember = pChild;
        JsonRelease(pOld);
        return true;
    }
    TClibPosition pos = pList->AddTail(pChild);
    if (pos == nullptr) return false;
    *pSlot = Slot{nHash, pos};
    if (2 * ++m_nUsed > m_slots.size()) Grow(pList);
    return true;
}

BOOL JsonAssign(JsonNode* hTarget, JsonNode* hSource) {
    if (hTarget == hSource) return TRUE;
    if (hTarget == nullptr) return FALSE;
    if (IsPending(hTarget) && !IsContainer(hTarget->pParent)) return FALSE;
    int nType = TypeOf(hSource);
    if (TypeOf(hTarget) != nType) {
        JsonClearChildren(hTarget);
        if (!JsonInitNode(hTarget, nType)) return FALSE;
    }
    if (hSource != nullptr && !JsonCopyFrom(hTarget, hSource, true, 0)) return FALSE;
    if (!IsPending(hTarget)) return TRUE;
    return InsertPending(hTarget) ? TRUE : FALSE;
}

BOOL JsonSetChild(JsonNode* hJson, const char* pszName, JsonNode* hValue) {
    JsonNode* pChild = JsonGetChild(hJson, pszName, TRUE);
    if (pChild == nullptr) return FALSE;
    BOOL bOk = JsonAssign(pChild, hValue);
    JsonRelease(pChild);
    return bOk;
}

BOOL JsonSetChildAt(JsonNode* hJson, int nIndex, JsonNode* hValue) {
    JsonNode* pChild = JsonGetChildAt(hJson, nIndex, TRUE);
    if (pChild == nullptr) return FALSE;
    BOOL bOk = JsonAssign(pChild, hValue);
    JsonRelease(pChild);
    return bOk;
}

void JsonSetKey(JsonNode* hJson, const char* pszName) {
    if (hJson != nullptr) hJson->strName = pszName;
}

void JsonSetText(JsonNode* hJson, const char* pszText) {
    if (hJson != nullptr && !IsContainer(hJson)) hJson->strText = pszText;
}

void JsonSetType(JsonNode* hJson, int nType) {
    if (hJson == nullptr || TypeOf(hJson) == (nType & JT_TYPE_MASK)) return;
    JsonClearChildren(hJson);
    JsonInitNode(hJson, nType);
}
