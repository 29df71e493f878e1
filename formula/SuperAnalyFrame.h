// Internals shared by the compiler's sources: the scratch state of one parser
// run and the counter behind the names of unnamed outputs.
#pragma once

#include <cstdint>

#include "formula/SuperAnaly.h"

struct SuperAnaly::RunFrame {
    // Operators at bracket depth 0, by level, in order of appearance.
    int16_t anOps[kFmlOperatorLevels][kFmlMaxOpsPerLevel];
    int anOpCount[kFmlOperatorLevels];

    // Bracket groups closed at depth 0: first word (the name word of a call),
    // last word (the ")") and the node they produced (-1 none).
    struct Group {
        int16_t nFirst;
        int16_t nLast;
        int16_t nNode;
    };
    Group aGroups[kFmlMaxGroupsPerRun];
    int nGroups;

    // The run's items at depth 0 in order: operators, words and whole groups.
    struct Slot {
        int16_t nWord;   // the word, or a group's first word
        int16_t nGroup;  // -1 for a word
        bool bOperator;
        bool bUsed;
    };
    Slot aSlots[kFmlWordSlots];
    int nSlots;

    // The operator tree keyed by word position.
    struct TreeNode {
        int16_t nSlot;
        int16_t nLeft;  // child tree node, -1 none
        int16_t nRight;
        int16_t nLeftSlot;  // operand slot taken when there is no child
        int16_t nRightSlot;
    };
    TreeNode aTree[kFmlOperatorLevels * kFmlMaxOpsPerLevel];
    int nTree;
};

// The number for the next unnamed output's name; starts at 100 and wraps
// before the name would outgrow its 15 characters.
int FmlTakeStepNumber();
int FmlStepCounter();
