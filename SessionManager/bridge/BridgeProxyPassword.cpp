// A proxy password left in clear text in the engine's configuration (an
// older settings dialog wrote it there) goes to the keychain. The keychain
// takes it first: a file is never emptied of a password the keychain does
// not hold. The file's text is changed at the one attribute, and only when
// the changed text reads back with every other part as it was and the
// attribute empty.
#include <string>
#include <string_view>
#include <vector>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/WipeText.h"
#include "platform/ThreadCheck.h"
#include "ui/util/QimKeychain.h"
#include "ui/util/XmlAttr.h"

namespace qim::bridge {

namespace {

constexpr const char* kProxyElement = "Proxy";
constexpr const char* kPasswordAttribute = "Password";

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The end of a markup part that is no element (comment, CDATA section,
// declaration, processing instruction) starting at nAt; npos when unclosed.
size_t EndOfOtherMarkup(std::string_view text, size_t nAt) {
    static const struct {
        std::string_view open, close;
    } kParts[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
    for (const auto& part : kParts) {
        if (text.compare(nAt, part.open.size(), part.open) != 0) continue;
        const size_t nClose = text.find(part.close, nAt + part.open.size());
        return nClose == std::string_view::npos ? nClose : nClose + part.close.size();
    }
    return nAt;
}

// The value of the "Password" attribute of the first "Proxy" start tag in
// the text: [*pnAt, *pnAt + *pnLength). False when there is none.
bool FindProxyPassword(std::string_view text, size_t* pnAt, size_t* pnLength) {
    for (size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i)) {
        const size_t nOther = EndOfOtherMarkup(text, i);
        if (nOther == std::string_view::npos) return false;
        if (nOther != i) {
            i = nOther;
            continue;
        }
        size_t p = i + 1;
        while (p < text.size() && IsNameChar(text[p]))
            ++p;
        const bool bProxy = text.substr(i + 1, p - i - 1) == kProxyElement;
        // The attributes up to the tag's end; quoted values may hold '>'.
        while (p < text.size() && text[p] != '>') {
            while (p < text.size() && IsBlank(text[p]))
                ++p;
            const size_t nName = p;
            while (p < text.size() && IsNameChar(text[p]))
                ++p;
            const std::string_view name = text.substr(nName, p - nName);
            while (p < text.size() && IsBlank(text[p]))
                ++p;
            if (name.empty() || p >= text.size() || text[p] != '=') {
                if (p < text.size() && text[p] != '>') ++p;  // "/" or a stray character
                continue;
            }
            ++p;
            while (p < text.size() && IsBlank(text[p]))
                ++p;
            if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) return false;
            const size_t nClose = text.find(text[p], p + 1);
            if (nClose == std::string_view::npos) return false;
            if (bProxy && name == kPasswordAttribute) {
                *pnAt = p + 1;
                *pnLength = nClose - p - 1;
                return true;
            }
            p = nClose + 1;
        }
        if (bProxy) return false;
        i = p;
    }
    return false;
}

// The password of the engine's "Proxy" element; "" when none.
std::string ProxyPasswordOf(const std::string& text) {
    std::unique_ptr<platform::CXmlDocument> pDoc = ParseVeravText(text);
    if (!pDoc) return {};
    std::vector<platform::CXmlNode> proxies = VeravEngineNodes(*pDoc, kProxyElement);
    return proxies.empty() ? std::string()
                           : GetAttributeStringValue(proxies.front(), kPasswordAttribute);
}

}  // namespace

SessionMgrBridge::EProxyPasswordMove SessionMgrBridge::MoveProxyPasswordToKeychain() {
    TK_CHECK_MAIN_THREAD(EProxyPasswordMove::kNone);
    std::string text = GetVeravXML();
    std::string password = ProxyPasswordOf(text);
    std::string edited;
    TWipeOnExit wipe(text, password, edited);
    if (password.empty()) return EProxyPasswordMove::kNone;
    size_t nAt = 0;
    size_t nLength = 0;
    if (FindProxyPassword(text, &nAt, &nLength)) {
        edited.reserve(text.size());
        edited.assign(text, 0, nAt);
        edited.append(text, nAt + nLength, std::string::npos);
    }
    std::string check = edited.empty() ? std::string("x") : ProxyPasswordOf(edited);
    const bool bEdited = check.empty() && ParseVeravText(edited) != nullptr;
    clibWipe(check);
    if (!bEdited) {
        XLOG(qim::mobile::XLOG_ERROR, 0,
             "engine configuration: the proxy password in syscfg/verav.xml could not be "
             "located in its text; it stays there in clear text");
        return EProxyPasswordMove::kKeptInFile;
    }
    if (QimKeychain::setValue(CValue::Text(password), kQimProxyPasswordKey) != 1) {
        XLOG(qim::mobile::XLOG_ERROR, 0,
             "engine configuration: the keychain did not take the proxy password; it stays "
             "in syscfg/verav.xml in clear text");
        return EProxyPasswordMove::kKeptInFile;
    }
    if (!SessionMgr::Instance().SetVeravXML(edited)) {
        XLOG(qim::mobile::XLOG_ERROR, 0,
             "engine configuration: syscfg/verav.xml could not be rewritten; the proxy "
             "password is in the keychain and still in the file");
        return EProxyPasswordMove::kKeptInFile;
    }
    return EProxyPasswordMove::kMoved;
}

}  // namespace qim::bridge
