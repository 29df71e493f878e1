// QimColorCfg: the description of one colour scheme (skin), one record per
// skin entry of the interface configuration. The shell hands the list to the
// skin state at start-up; the quote hub's scheme switch reads it from there.
//
// A plain record: the texts are copied on set, a new record holds empty texts
// and scheme number 0.
//
// clang-format off
// Selector              Method
// setFolderName:, ...   setFolderName, setName, setWebColor, setQimCoreScheme
// clang-format on
#pragma once

#include <cstdint>
#include <string>

class QimColorCfg {
public:
    // Folder of the scheme below the home folder's skin folder.
    const std::string& folderName() const { return m_folderName; }
    void setFolderName(const std::string& folderName) { m_folderName = folderName; }
    // Display name.
    const std::string& name() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    // Colour name handed to web pages for this scheme.
    const std::string& webColor() const { return m_webColor; }
    void setWebColor(const std::string& webColor) { m_webColor = webColor; }
    // Scheme number of the quote side's colour tables.
    int64_t qimCoreScheme() const { return m_qimCoreScheme; }
    void setQimCoreScheme(int64_t nScheme) { m_qimCoreScheme = nScheme; }

private:
    std::string m_folderName;
    std::string m_name;
    std::string m_webColor;
    int64_t m_qimCoreScheme = 0;
};
