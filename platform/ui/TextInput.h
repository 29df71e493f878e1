// What a backend's input method talks to: the first responder, when it
// takes typed text, answers to this interface. Composed text (pinyin being
// typed, before the user picks the characters) is shown as marked text;
// the chosen characters arrive through InsertText. Main thread only.
#pragma once

#include <string>

#include "platform/ui/Geometry.h"

namespace tk {

class ITextInputClient {
public:
    virtual ~ITextInputClient() = default;

    // Whether the client takes text now (an editable field that is enabled).
    virtual bool AcceptsTextInput() const = 0;
    // Replaces the marked text (or the selection) by strUtf8 and ends
    // composing.
    virtual void InsertText(const std::string& strUtf8) = 0;
    // Shows strUtf8 as the text being composed, with the caret nCursor
    // characters into it; an empty text ends composing without inserting.
    virtual void SetMarkedText(const std::string& strUtf8, int nCursor) = 0;
    virtual void UnmarkText() = 0;
    virtual bool HasMarkedText() const = 0;
    // Where the caret is, in window coordinates, so that the input method
    // places its candidate list beside it.
    virtual CRect CaretRectInWindow() const = 0;
};

}  // namespace tk
