/*
 * Keeps typed data in named in-process stores and ties the general one to the system clipboard
 * through the installed control services. Writing text there also sets the clipboard; the reading
 * methods first call SyncFromSystem, which compares change counts to learn whether the clipboard
 * has moved on.
 */
#include "platform/ui/controls/Pasteboard.h"

#include <algorithm>

#include "platform/ui/MainThread.h"
#include "platform/ui/controls/ControlServices.h"

namespace tk {

namespace {
IControlServices* g_pServices = nullptr;  // main thread only
}  // namespace

IControlServices* ControlServices() {
    return g_pServices;
}

void SetControlServices(IControlServices* pServices) {
    TK_CHECK_MAIN_THREAD();
    g_pServices = pServices;
}

CPasteboard& CPasteboard::General() {
    return WithName(kPasteboardNameGeneral);
}

CPasteboard& CPasteboard::Drag() {
    return WithName(kPasteboardNameDrag);
}

CPasteboard& CPasteboard::WithName(const std::string& strName) {
    if (!CheckMainThread(__PRETTY_FUNCTION__)) {
        // Refused: a pasteboard of no name that nothing else reads.
        static CPasteboard* s_pRefused = MakeRef<CPasteboard>(std::string()).Detach();
        return *s_pRefused;
    }
    // Pasteboards live for the process, as their names stay valid.
    static auto* s_pBoards = new std::map<std::string, TRef<CPasteboard>>();
    TRef<CPasteboard>& p = (*s_pBoards)[strName];
    if (!p) p = MakeRef<CPasteboard>(strName);
    return *p;
}

// Touches only this store; the system clipboard keeps its text until a string is set.
long CPasteboard::ClearContents() {
    m_types.clear();
    m_data.clear();
    m_pOwner = nullptr;
    return ++m_nChangeCount;
}

// Repeated names keep their first place: a, b, a becomes a, b. A declared type has no data until
// SetData. From count 5 this returns 6, and one SetData then makes it 7.
long CPasteboard::DeclareTypes(const std::vector<std::string>& types, const void* pOwner) {
    ClearContents();
    for (const std::string& t : types)
        if (std::find(m_types.begin(), m_types.end(), t) == m_types.end()) m_types.push_back(t);
    m_pOwner = pOwner;
    return m_nChangeCount;
}

bool CPasteboard::SetData(const std::string& strData, const std::string& strType) {
    if (strType.empty()) return false;
    if (std::find(m_types.begin(), m_types.end(), strType) == m_types.end())
        m_types.push_back(strType);
    m_data[strType] = strData;
    ++m_nChangeCount;
    if (m_strName == kPasteboardNameGeneral && strType == kPasteboardTypeString && g_pServices) {
        if (IClipboardHost* pClip = g_pServices->Clipboard()) {
            pClip->SetText(strData);
            // Noting the count after our own write keeps the next read from taking it for a
            // foreign change and clearing the other types.
            m_nSystemCount = pClip->ChangeCount();
        }
    }
    return true;
}

void CPasteboard::SyncFromSystem() {
    if (m_strName != kPasteboardNameGeneral || g_pServices == nullptr) return;
    IClipboardHost* pClip = g_pServices->Clipboard();
    if (pClip == nullptr || pClip->ChangeCount() == m_nSystemCount) return;
    // Another program took the clipboard: its text replaces our contents.
    std::string strText;
    bool bText = pClip->GetText(&strText);
    // Old contents go even when the clipboard now holds no text, so stale data is not pasted. The
    // change count rises as well.
    ClearContents();
    if (bText) {
        m_types.push_back(kPasteboardTypeString);
        m_data[kPasteboardTypeString] = strText;
    }
    m_nSystemCount = pClip->ChangeCount();
}

bool CPasteboard::DataForType(const std::string& strType, std::string* pData) {
    SyncFromSystem();
    auto it = m_data.find(strType);
    if (it == m_data.end()) return false;
    if (pData) *pData = it->second;
    return true;
}

std::string CPasteboard::StringForType(const std::string& strType) {
    std::string s;
    DataForType(strType, &s);
    return s;
}

std::vector<std::string> CPasteboard::Types() {
    SyncFromSystem();
    return m_types;
}

// The caller's order decides, not the order of declaration, and types declared without data are
// passed over.
std::string CPasteboard::AvailableTypeFromArray(const std::vector<std::string>& wanted) {
    SyncFromSystem();
    for (const std::string& t : wanted)
        if (m_data.count(t)) return t;
    return std::string();
}

}  // namespace tk
