// Test support for the compiler: formula records installed as formula groups,
// a compile that reports its outcome, and a readable postfix dump of a
// program. Cleans the process-wide state it touches when it goes.
#pragma once

#include <gtest/gtest.h>

#include <iconv.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "formula/FormulaGroups.h"
#include "formula/FormulaRefs.h"
#include "formula/FuncTable.h"
#include "formula/SuperAnaly.h"
#include "formula/TextPool.h"

struct CompileOutcome {
    bool bOk = false;
    std::string strMessage;
    int nPos = 0;
    int nLen = 0;
    std::string strStatement;
    std::string strDescription;
};

// printf into a std::string (for the expected texts of formatted messages).
inline std::string Format(const char* pszFormat, ...) {
    char acBuffer[2048];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(acBuffer, sizeof(acBuffer), pszFormat, args);
    va_end(args);
    return acBuffer;
}

// A text converted from one character set to another; as it is when the
// conversion cannot be had.
inline std::string ConvertText(const char* pszTo, const char* pszFrom, const std::string& str) {
    iconv_t cd = iconv_open(pszTo, pszFrom);
    if (cd == reinterpret_cast<iconv_t>(-1)) return str;
    std::string strOut(str.size() * 3 + 1, '\0');
    char* pIn = const_cast<char*>(str.data());
    size_t nIn = str.size();
    char* pOut = strOut.data();
    size_t nOut = strOut.size();
    iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    strOut.resize(strOut.size() - nOut);
    return strOut;
}
// A GBK text as UTF-8, for failure output.
inline std::string Readable(const std::string& strGbk) {
    return ConvertText("UTF-8", "GBK", strGbk);
}
// A readable (UTF-8) text as GBK, for expected texts.
inline std::string Gbk(const std::string& strUtf8) {
    return ConvertText("GBK", "UTF-8", strUtf8);
}

inline std::ostream& operator<<(std::ostream& os, const CompileOutcome& outcome) {
    return os << (outcome.bOk ? "ok" : "failed") << " [" << outcome.nPos << "," << outcome.nLen
              << "] " << Readable(outcome.strMessage);
}

// One text to compile: on success the program (Dump form), on failure the
// message with the error's position and length.
struct TextCase {
    std::string strText;
    bool bOk;
    std::string strMessageOrDump;
    int nPos;
    int nLen;
};

class FormulaFixture : public ::testing::Test {
protected:
    FormulaFixture() : m_pCompiler(new SuperAnaly) { FmlResetReferences(); }
    ~FormulaFixture() override {
        for (int g = 0; g < kFmlGroupCount; ++g)
            FmlSetFormulaGroup(g, nullptr, 0);
        for (auto& pRecord : m_records)
            FmlReleaseProgram(pRecord.get());
        FmlResetReferences();
        FmlTextPool().Destroy();
    }

    // A record of the group with the code name, text and parameters (each
    // with default 1), put at the end of its group.
    tag_INDEXINFO* Add(int nGroup, const char* pszCode, const char* pszText,
                       std::vector<std::string> params = {}, uint32_t nFlags = 0) {
        tag_INDEXINFO* pRecord = MakeRecord(nGroup, pszCode, pszText, params, nFlags);
        m_groups[nGroup].push_back(pRecord);
        pRecord->nIndexNo = static_cast<int16_t>(m_groups[nGroup].size() - 1);
        Install();
        return pRecord;
    }

    // A record that belongs to no group (as a formula about to be added).
    tag_INDEXINFO* MakeRecord(int nGroup, const char* pszCode, const char* pszText,
                              std::vector<std::string> params = {}, uint32_t nFlags = 0) {
        m_records.push_back(std::make_unique<tag_INDEXINFO>());
        tag_INDEXINFO* pRecord = m_records.back().get();
        pRecord->nSet = static_cast<uint8_t>(nGroup);
        std::strncpy(pRecord->acCode, pszCode, sizeof(pRecord->acCode) - 1);
        if (pszText != nullptr) {
            m_texts.emplace_back(pszText);
            pRecord->lpszDefTxt = m_texts.back().data();
        }
        pRecord->nParaNum = static_cast<uint8_t>(params.size());
        for (size_t i = 0; i < params.size() && i < kFmlMaxParams; ++i) {
            std::strncpy(pRecord->aPara[i].acParaName, params[i].c_str(), kFmlNameBytes);
            pRecord->aPara[i].nDefault = 1;
        }
        pRecord->nDelStatus = nFlags;
        return pRecord;
    }

    void SetText(tag_INDEXINFO* pRecord, const std::string& strText) {
        m_texts.emplace_back(strText);
        pRecord->lpszDefTxt = m_texts.back().data();
    }

    // A native formula (computed by built-in code) with named output lines.
    tag_INDEXINFO* AddNative(const char* pszCode, std::vector<std::string> lines,
                             std::vector<std::string> params = {}) {
        tag_INDEXINFO* pRecord = Add(kFmlGroupIndicator, pszCode, nullptr, params,
                                     kFmlFlagNameMayBeFunc | kFmlFlagNative | kFmlFlagProtected);
        pRecord->nLineNum = static_cast<uint8_t>(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            std::strncpy(pRecord->aLine[i].acName, lines[i].c_str(), kFmlNameBytes);
        }
        return pRecord;
    }

    void Install() {
        for (int g = 0; g < kFmlGroupCount; ++g) {
            FmlSetFormulaGroup(g, m_groups[g].data(), static_cast<int>(m_groups[g].size()));
        }
    }

    CompileOutcome Compile(tag_INDEXINFO* pRecord) { return Compile(*m_pCompiler, pRecord); }

    static CompileOutcome Compile(SuperAnaly& compiler, tag_INDEXINFO* pRecord) {
        CompileOutcome outcome;
        outcome.bOk = compiler.Compile(pRecord);
        outcome.strMessage = compiler.GetMessage();
        outcome.nPos = compiler.GetErrorPos();
        outcome.nLen = compiler.GetErrorLen();
        outcome.strStatement = compiler.GetStatement();
        outcome.strDescription = compiler.GetDescription();
        EXPECT_EQ(outcome.bOk, compiler.GetErrorFlag() == 0);
        EXPECT_EQ(outcome.bOk, (pRecord->nDelStatus & kFmlFlagCompileFailed) == 0);
        return outcome;
    }

    // Compiles a text as an indicator formula "T" with parameters PA to PD.
    CompileOutcome CompileText(const std::string& strText, int nGroup = kFmlGroupIndicator) {
        m_pLast = MakeRecord(nGroup, "T", strText.c_str(), {"PA", "PB", "PC", "PD"});
        return Compile(m_pLast);
    }

    void RunCases(const std::vector<TextCase>& cases, int nGroup = kFmlGroupIndicator) {
        for (const TextCase& c : cases) {
            CompileOutcome outcome = CompileText(c.strText, nGroup);
            SCOPED_TRACE(Readable(c.strText));
            ASSERT_EQ(outcome.bOk, c.bOk) << outcome;
            if (c.bOk) {
                EXPECT_EQ(Dump(m_pLast), c.strMessageOrDump);
            } else {
                EXPECT_EQ(Readable(outcome.strMessage), Readable(c.strMessageOrDump));
                EXPECT_EQ(outcome.nPos, c.nPos);
                EXPECT_EQ(outcome.nLen, c.nLen);
            }
        }
    }

    // The program of a record in postfix form, nodes separated by blanks:
    // operators by their spelling, constants as numbers, functions as NAME/n
    // with their argument count, parameters and variable uses by name,
    // assignment names as =name, references as @CODE.line (@g:CODE.line outside
    // group 0), codes as $code.
    std::string Dump(const tag_INDEXINFO* pRecord) const {
        std::string strOut;
        const tag_FormulaProgram* pProgram = pRecord->pProgram;
        if (pProgram == nullptr) return "<none>";
        std::vector<std::string> names;
        const tag_FormulaNode* pNodes = pProgram->Nodes();
        for (int i = 0; i < pProgram->nNodeCount; ++i) {
            const tag_FormulaNode& node = pNodes[i];
            std::string strNode;
            switch (node.nKind) {
                case kFmlNodeOperator:
                    strNode = FmlFindFunctionById(node.nValue)->acName;
                    break;
                case kFmlNodeConstant: {
                    char acNumber[32];
                    std::snprintf(acNumber, sizeof(acNumber), "%g", node.GetConst());
                    strNode = acNumber;
                    break;
                }
                case kFmlNodeFunction: {
                    int nArgs = 0;
                    while (nArgs < kFmlNodeOperands && node.GetOperand(nArgs) >= 0)
                        ++nArgs;
                    if (node.nValue == kFmlFuncIfc && node.GetOperand(1) == 0) {
                        strNode = "IFC>" + std::to_string(node.GetJump());
                        break;
                    }
                    strNode = std::string(FmlFindFunctionById(node.nValue)->acName) + "/" +
                              std::to_string(nArgs);
                    break;
                }
                case kFmlNodeParameter:
                    strNode = pRecord->aPara[node.nValue].acParaName;
                    break;
                case kFmlNodeVariable:
                case kFmlNodeOutput:
                    strNode = "=" + std::to_string(node.nValue);
                    break;
                case kFmlNodeVariableUse:
                    strNode = "v" + std::to_string(node.nValue);
                    break;
                case kFmlNodeRefGroup0:
                case kFmlNodeRefGroup1:
                case kFmlNodeRefGroup2: {
                    int nGroup = node.nKind - kFmlNodeRefGroup0;
                    const tag_INDEXINFO* pRef = FmlGetFormula(nGroup, node.nValue - kFmlRefBase);
                    strNode = std::string("@") + (nGroup ? std::to_string(nGroup) + ":" : "") +
                              (pRef ? pRef->acCode : "?") + "." + std::to_string(node.nOutSel);
                    break;
                }
                case kFmlNodeSecurity:
                    strNode = std::string("$") + node.GetCode();
                    break;
                default:
                    strNode = "?" + std::to_string(node.nKind);
            }
            if (node.nPeriod != kFmlNoPeriod) strNode += "#" + std::to_string(node.nPeriod);
            if (!strOut.empty()) strOut += ' ';
            strOut += strNode;
        }
        return strOut;
    }

    std::unique_ptr<SuperAnaly> m_pCompiler;
    tag_INDEXINFO* m_pLast = nullptr;
    std::vector<tag_INDEXINFO*> m_groups[kFmlGroupCount];
    std::vector<std::unique_ptr<tag_INDEXINFO>> m_records;
    std::list<std::string> m_texts;
};
