// Pasteboards: named stores of typed data, for copy and paste (the general
// pasteboard, backed by the system clipboard when a backend supplies one),
// for drags (the drag pasteboard) and for private exchanges between views.
// Data are byte strings by type name; texts are UTF-8. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/RefObject.h"

namespace tk {

// The type of plain text.
inline constexpr const char* kPasteboardTypeString = "text/plain;charset=utf-8";

inline constexpr const char* kPasteboardNameGeneral = "general";
inline constexpr const char* kPasteboardNameDrag = "drag";

class CPasteboard : public CRefObject {
public:
    // The general pasteboard (copy and paste) and the drag pasteboard; both
    // live for the process.
    static CPasteboard& General();
    static CPasteboard& Drag();
    // The pasteboard of that name, made on first use.
    static CPasteboard& WithName(const std::string& strName);

    const std::string& Name() const { return m_strName; }

    // Empties the pasteboard for new contents; returns the new change count.
    long ClearContents();
    // Empties it and declares the types that follow; pOwner (not owned)
    // names the writer for whoever compares. Returns the change count.
    long DeclareTypes(const std::vector<std::string>& types, const void* pOwner);
    // Sets the data of a type (declared or not). The general pasteboard
    // also puts a text on the system clipboard.
    bool SetData(const std::string& strData, const std::string& strType);
    bool SetString(const std::string& strUtf8, const std::string& strType = kPasteboardTypeString) {
        return SetData(strUtf8, strType);
    }
    // The data of a type; false when the pasteboard holds none. The general
    // pasteboard reads text from the system clipboard when another program
    // has put text there since.
    bool DataForType(const std::string& strType, std::string* pData);
    std::string StringForType(const std::string& strType = kPasteboardTypeString);
    // The types held, in declaration order; the first of wanted held, or "".
    std::vector<std::string> Types();
    std::string AvailableTypeFromArray(const std::vector<std::string>& wanted);
    const void* Owner() const { return m_pOwner; }
    long ChangeCount() const { return m_nChangeCount; }

    explicit CPasteboard(std::string strName) : m_strName(std::move(strName)) {}

private:
    void SyncFromSystem();

    std::string m_strName;
    std::vector<std::string> m_types;  // declared and set, in order
    std::map<std::string, std::string> m_data;
    const void* m_pOwner = nullptr;
    long m_nChangeCount = 0;
    long m_nSystemCount = -1;  // the system clipboard's count when we last wrote or read it
};

}  // namespace tk
