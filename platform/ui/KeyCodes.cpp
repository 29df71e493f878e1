#include "platform/ui/KeyCodes.h"

namespace tk {

uint16_t KeyCodeForCharacter(char ch) {
    static constexpr uint16_t kLetters[26] = {
        kKeyA, kKeyB, kKeyC, kKeyD, kKeyE, kKeyF, kKeyG, kKeyH, kKeyI, kKeyJ, kKeyK, kKeyL, kKeyM,
        kKeyN, kKeyO, kKeyP, kKeyQ, kKeyR, kKeyS, kKeyT, kKeyU, kKeyV, kKeyW, kKeyX, kKeyY, kKeyZ};
    static constexpr uint16_t kDigits[10] = {kKey0, kKey1, kKey2, kKey3, kKey4,
                                             kKey5, kKey6, kKey7, kKey8, kKey9};
    if (ch >= 'a' && ch <= 'z') return kLetters[ch - 'a'];
    if (ch >= 'A' && ch <= 'Z') return kLetters[ch - 'A'];
    if (ch >= '0' && ch <= '9') return kDigits[ch - '0'];
    switch (ch) {
        case '=':
            return kKeyEqual;
        case '-':
            return kKeyMinus;
        case ']':
            return kKeyRightBracket;
        case '[':
            return kKeyLeftBracket;
        case '\'':
            return kKeyQuote;
        case ';':
            return kKeySemicolon;
        case '\\':
            return kKeyBackslash;
        case ',':
            return kKeyComma;
        case '/':
            return kKeySlash;
        case '.':
            return kKeyPeriod;
        case '`':
            return kKeyGrave;
        case ' ':
            return kKeySpace;
        case '\t':
            return kKeyTab;
        case '\r':
            return kKeyReturn;
        default:
            return kKeyNone;
    }
}

}  // namespace tk
