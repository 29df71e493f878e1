// Plug-in libraries: shared objects opened from the program's own folder
// ("<program folder>/dynalib/<name>.so"), kept in load order until
// ExitDylib. Main thread only.
#pragma once

#include <string>

class QimDylibLoader {
public:
    explicit QimDylibLoader(std::string programFolder);
    ~QimDylibLoader();
    QimDylibLoader(const QimDylibLoader&) = delete;
    QimDylibLoader& operator=(const QimDylibLoader&) = delete;

    // True when the library is loaded after the call.
    bool LoadDylib(const std::string& name);
    // The page class name the name provider gives for the item id; "" without one.
    std::string GetDylib_ClassName(const std::string& itemId);
    // Closes every loaded library in load order.
    void ExitDylib();

private:
    std::string m_strProgramFolder;
};
