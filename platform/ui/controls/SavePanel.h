// Open and save panels: what the user may choose (files of some types,
// folders, several at once, a new name) and the paths chosen. The
// platform's file dialog shows them (IControlServices::RunFilePanel);
// without one a responder installed by the program or a test answers, and
// with neither the panel is cancelled. Chosen paths are checked against the
// panel's settings before they are handed out: a path that does not exist
// (open), a folder where files are wanted, or a file of another type is
// dropped. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/RefObject.h"

namespace tk {

class CWindow;

enum EFilePanelResult { kFilePanelCancel = 0, kFilePanelOK = 1 };

class CSavePanel : public CRefObject {
public:
    CSavePanel() = default;
    virtual bool IsOpenPanel() const { return false; }

    const std::string& Title() const { return m_strTitle; }
    void SetTitle(const std::string& s) { m_strTitle = s; }
    const std::string& Message() const { return m_strMessage; }
    void SetMessage(const std::string& s) { m_strMessage = s; }
    // The confirm button's title.
    const std::string& Prompt() const { return m_strPrompt; }
    void SetPrompt(const std::string& s) { m_strPrompt = s; }
    // Extensions without the dot ("zip"); empty: any.
    const std::vector<std::string>& AllowedFileTypes() const { return m_types; }
    void SetAllowedFileTypes(std::vector<std::string> v) { m_types = std::move(v); }
    const std::string& DirectoryPath() const { return m_strDirectory; }
    void SetDirectoryPath(const std::string& s) { m_strDirectory = s; }
    const std::string& NameFieldStringValue() const { return m_strName; }
    void SetNameFieldStringValue(const std::string& s) { m_strName = s; }
    bool CanCreateDirectories() const { return m_bCreateDirs; }
    void SetCanCreateDirectories(bool b) { m_bCreateDirs = b; }

    // Shows the panel and waits for the user: kFilePanelOK or kFilePanelCancel.
    int RunModal();
    // The same, attached to a window; returns at once and calls fnDone.
    void BeginSheetModalForWindow(CWindow* pParent, std::function<void(int)> fnDone);
    // The paths chosen by the last confirmed run.
    const std::vector<std::string>& Paths() const { return m_paths; }
    std::string Path() const { return m_paths.empty() ? std::string() : m_paths.front(); }

    // Keeps the paths that this panel may give out (see the header
    // comment); a save path gets the first allowed extension when it has
    // none of them.
    std::vector<std::string> Filter(const std::vector<std::string>& paths) const;

protected:
    bool HasAllowedType(const std::string& strPath) const;

private:
    int Run(CWindow* pParent);

    std::string m_strTitle;
    std::string m_strMessage;
    std::string m_strPrompt;
    std::vector<std::string> m_types;
    std::string m_strDirectory;
    std::string m_strName;
    std::vector<std::string> m_paths;
    bool m_bCreateDirs = true;
};

class COpenPanel : public CSavePanel {
public:
    bool IsOpenPanel() const override { return true; }
    bool CanChooseFiles() const { return m_bFiles; }
    void SetCanChooseFiles(bool b) { m_bFiles = b; }
    bool CanChooseDirectories() const { return m_bDirs; }
    void SetCanChooseDirectories(bool b) { m_bDirs = b; }
    bool AllowsMultipleSelection() const { return m_bMultiple; }
    void SetAllowsMultipleSelection(bool b) { m_bMultiple = b; }
    // Links chosen are followed to what they name.
    bool ResolvesAliases() const { return m_bResolve; }
    void SetResolvesAliases(bool b) { m_bResolve = b; }

private:
    bool m_bFiles = true;
    bool m_bDirs = false;
    bool m_bMultiple = false;
    bool m_bResolve = true;
};

// Answers panels when the backend has no file dialog: fills in the paths
// and returns true to confirm. Null removes it.
using FilePanelResponder = std::function<bool(CSavePanel&, std::vector<std::string>*)>;
void SetFilePanelResponder(FilePanelResponder fn);

}  // namespace tk
