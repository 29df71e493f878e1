#include "ui/config/datatool/CDataToolViewController.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/clib/FolderTree.h"
#include "base/clib/Unzip.h"
#include "base/clib/Zip.h"
#include "base/str/FillLayout.h"
#include "platform/Clock.h"
#include "platform/ThreadCheck.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/SavePanel.h"
#include "ui/config/IZxgBridge.h"
#include "ui/util/QimUtil.h"

namespace fs = std::filesystem;

namespace {

constexpr char kFormulaFile[] = "PriGS.dat";

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool EndsWithFirst(const std::string& name, const std::string& suffix) {
    const size_t n = name.find(suffix);
    return n != std::string::npos && n + suffix.size() == name.size();
}

// The own-stock list files of the folder, in the order the listing gives.
std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    DIR* pDir = opendir(folder.c_str());
    if (pDir == nullptr) return names;
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string name = pEntry->d_name;
        if (name != "blocknew.cfg" && !EndsWithFirst(name, ".blk") &&
            !EndsWithFirst(name, ".blkdict"))
            continue;
        if (IsRegularFile(folder + "/" + name)) names.push_back(name);
    }
    closedir(pDir);
    return names;
}

int ZipFiles(const std::string& archive, const std::string& folder,
             const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    std::vector<const char*> files, entries;
    for (const std::string& name : names)
        paths.push_back(folder + "/" + name);
    for (size_t i = 0; i < names.size(); ++i) {
        files.push_back(paths[i].c_str());
        entries.push_back(names[i].c_str());
    }
    return clibZipFilesFlat(archive.c_str(), files.data(), entries.data(),
                            static_cast<int>(names.size()));
}

std::string WithoutFinalSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

// A new empty folder (0700) beside the path, named after it.
std::string NewFolderBeside(const std::string& path, const char* pszTag) {
    std::string name = path + pszTag + "XXXXXX";
    if (mkdtemp(name.data()) == nullptr) return std::string();
    return name;
}

// Extracts the archive into a new folder and swaps it in for the folder;
// false leaves the folder as it was.
bool SwapInExtracted(const std::string& archive, const std::string& folderIn) {
    const std::string folder = WithoutFinalSlash(folderIn);
    if (folder.empty() || folder == "/") return false;
    const std::string extracted = NewFolderBeside(folder, ".~new.");
    if (extracted.empty()) return false;
    if (!clibUnzipToFolder(archive.c_str(), extracted.c_str())) {
        RemoveTree(extracted);
        return false;
    }
    std::string aside;
    struct stat st {};
    if (lstat(folder.c_str(), &st) == 0) {
        aside = NewFolderBeside(folder, ".~old.");
        // Renaming a folder over an empty one replaces it.
        if (aside.empty() || std::rename(folder.c_str(), aside.c_str()) != 0) {
            if (!aside.empty()) rmdir(aside.c_str());
            RemoveTree(extracted);
            return false;
        }
    }
    if (std::rename(extracted.c_str(), folder.c_str()) != 0) {
        if (!aside.empty()) std::rename(aside.c_str(), folder.c_str());
        RemoveTree(extracted);
        return false;
    }
    if (!aside.empty()) RemoveTree(aside);
    return true;
}

// Moves what the source folder holds into the target folder, each file
// renamed over its namesake and folders merged. With bApply false only
// checks that nothing stands in the way (a folder where a file goes or the
// reverse).
bool MoveInto(const std::string& source, const std::string& target, bool bApply) {
    DIR* pDir = opendir(source.c_str());
    if (pDir == nullptr) return false;
    bool bOk = true;
    while (const dirent* pEntry = readdir(pDir)) {
        const std::string name = pEntry->d_name;
        if (name == "." || name == "..") continue;
        const std::string from = source + "/" + name;
        const std::string to = target + "/" + name;
        struct stat stFrom {
        }, stTo{};
        if (lstat(from.c_str(), &stFrom) != 0) {
            bOk = false;
            break;
        }
        const bool bToExists = lstat(to.c_str(), &stTo) == 0;
        if (S_ISDIR(stFrom.st_mode)) {
            if (bToExists && !S_ISDIR(stTo.st_mode)) bOk = false;
            if (bOk && bApply && !bToExists) bOk = mkdir(to.c_str(), 0700) == 0;
            if (bOk) bOk = !bToExists && !bApply ? true : MoveInto(from, to, bApply);
        } else {
            if (bToExists && S_ISDIR(stTo.st_mode)) bOk = false;
            if (bOk && bApply) bOk = std::rename(from.c_str(), to.c_str()) == 0;
        }
        if (!bOk) break;
    }
    closedir(pDir);
    return bOk;
}

// Extracts the archive into a new folder inside the documents folder, then
// moves its files over their namesakes there.
bool RestoreIntoDocuments(const std::string& archive, const std::string& documentsIn) {
    const std::string documents = WithoutFinalSlash(documentsIn);
    if (documents.empty() || documents == "/") return false;
    clibCreatePrivateDirectories(documents.c_str());
    const std::string extracted = NewFolderBeside(documents + "/", ".~restore.");
    if (extracted.empty()) return false;
    const bool bOk = clibUnzipToFolder(archive.c_str(), extracted.c_str()) &&
                     MoveInto(extracted, documents, false) && MoveInto(extracted, documents, true);
    RemoveTree(extracted);
    return bOk;
}

std::string Replace(const char* pszFormat, const std::string& path) {
    return FillLayout(pszFormat, {path});
}

}  // namespace

CDataToolViewController::CDataToolViewController(IConfigServices* pSdk) : m_pSdk(pSdk) {}

CDataToolViewController::~CDataToolViewController() {
    if (m_pAlert && m_pAlert->IsShowing()) m_pAlert->Finish(tk::kAlertFirstButtonReturn);
}

void CDataToolViewController::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 510, 340));
    static const char* const kCaptions[4] = {"自选股备份", "自选股恢复", "用户公式备份",
                                             "用户公式恢复"};
    static const char* const kActions[4] = {"备份", "恢复", "备份", "恢复"};
    using Action = void (CDataToolViewController::*)();
    static const Action kBrowse[4] = {&CDataToolViewController::OnZxgPathBrowse,
                                      &CDataToolViewController::OnZxgPathBrowserestore,
                                      &CDataToolViewController::OnusergsPathBrowse,
                                      &CDataToolViewController::OnusergsPathBrowserestore};
    static const Action kAct[4] = {
        &CDataToolViewController::OnZxgBackUp, &CDataToolViewController::OnZxgRestore,
        &CDataToolViewController::OnusergsBackUp, &CDataToolViewController::OnusergsRestore};
    for (int i = 0; i < 4; ++i) {
        const double fTop = 20 + i * 70;
        Row& row = m_rows[i];
        row.caption = tk::MakeRef<tk::CLabel>(tk::CRect(20, fTop, 470, 20),
                                              QimUtil::F(std::string(kCaptions[i])).value_or(""));
        row.path = tk::MakeRef<tk::CTextField>(tk::CRect(20, fTop + 26, 300, 24));
        row.browse = tk::MakeRef<tk::CButton>(tk::CRect(330, fTop + 24, 70, 28));
        row.browse->SetTitle(QimUtil::F(std::string("浏览...")).value_or(""));
        row.act = tk::MakeRef<tk::CButton>(tk::CRect(410, fTop + 24, 80, 28));
        row.act->SetTitle(QimUtil::F(std::string(kActions[i])).value_or(""));
        row.browse->SetAction(Bound(kBrowse[i]));
        row.act->SetAction(Bound(kAct[i]));
        for (tk::CView* p :
             {static_cast<tk::CView*>(row.caption.get()), static_cast<tk::CView*>(row.path.get()),
              static_cast<tk::CView*>(row.browse.get()), static_cast<tk::CView*>(row.act.get())})
            pView->AddSubview(p);
    }
    m_pCancel = tk::MakeRef<tk::CButton>(tk::CRect(410, 296, 80, 28));
    m_pCancel->SetTitle(QimUtil::F(std::string("关闭")).value_or(""));
    m_pCancel->SetAction(Bound(&CDataToolViewController::OnCancel));
    pView->AddSubview(m_pCancel);
    SetView(pView);
}

tk::CControl::Action CDataToolViewController::Bound(void (CDataToolViewController::*fn)()) {
    tk::TWeakRef<CDataToolViewController> self(this);
    return [self, fn](tk::CControl*) {
        if (tk::TRef<CDataToolViewController> p = self.Get()) (p.get()->*fn)();
    };
}

tk::CTextField* CDataToolViewController::Field(int n) {
    view();
    return m_rows[n].path.get();
}
tk::CButton* CDataToolViewController::Browse(int n) {
    view();
    return m_rows[n].browse.get();
}
tk::CButton* CDataToolViewController::Act(int n) {
    view();
    return m_rows[n].act.get();
}
tk::CTextField* CDataToolViewController::Caption(int n) {
    view();
    return m_rows[n].caption.get();
}
tk::CButton* CDataToolViewController::m_cancel_bt() {
    TK_CHECK_MAIN_THREAD({});
    view();
    return m_pCancel.get();
}

void CDataToolViewController::ShowDatatoolView() {
    TK_CHECK_MAIN_THREAD();
    if (m_pWindow == nullptr) return;
    m_pWindow->SetWindowTitle(QimUtil::F(std::string("数据维护")).value_or(""));
    m_pWindow->SetWindowFrame(tk::CRect(0, 0, 510, 340));
    m_pWindow->setM_delegate(this);
    m_pWindow->RunFeModal(view());
}

void CDataToolViewController::ViewWillAppear() {
    if (IsGsGlFlag()) return;
    for (int i = 2; i < 4; ++i) {
        Caption(i)->SetHidden(true);
        Field(i)->SetHidden(true);
        Browse(i)->SetHidden(true);
        Act(i)->SetHidden(true);
    }
}

std::string CDataToolViewController::DefaultArchiveName(const std::string& folder,
                                                        const std::string& prefix) {
    const time_t nNow = static_cast<time_t>(platform::CurrentClock().WallSeconds());
    struct tm tmLocal {};
    localtime_r(&nNow, &tmLocal);
    char szTime[32];
    // The calendar year: a name chosen on the last days of December keeps
    // its own year.
    strftime(szTime, sizeof(szTime), "%Y_%m%d_%H%M%S", &tmLocal);
    return WithoutFinalSlash(folder) + "/" + prefix + "_" + szTime + ".zip";
}

std::string CDataToolViewController::ZxgFolder() const {
    IZxgBridge* pBridge = IZxgBridge::Of(m_pSdk);
    return pBridge != nullptr ? pBridge->GetZxgPath() : std::string();
}

void CDataToolViewController::Alert(const std::string& text, int nStyle) {
    if (m_pAlert && m_pAlert->IsShowing()) m_pAlert->Finish(tk::kAlertFirstButtonReturn);
    m_pAlert = tk::MakeRef<tk::CAlert>();
    m_pAlert->SetMessageText(QimUtil::F(std::string("提示")).value_or(""));
    m_pAlert->AddButton(QimUtil::F(std::string("确定")).value_or(""));
    m_pAlert->SetInformativeText(QimUtil::F(text).value_or(""));
    m_pAlert->SetAlertStyle(static_cast<tk::EAlertStyle>(nStyle));
    tk::CWindow* pWindow = m_pWindow != nullptr ? m_pWindow->myWindow() : nullptr;
    m_pAlert->BeginSheetModalForWindow(pWindow, [](int) {});
}

void CDataToolViewController::AlertInfo(const std::string& text) {
    TK_CHECK_MAIN_THREAD();
    Alert(text, tk::kAlertStyleWarning);
}

void CDataToolViewController::AlertInfo2(const std::string& text) {
    TK_CHECK_MAIN_THREAD();
    Alert(text, tk::kAlertStyleInformational);
}

void CDataToolViewController::ChooseFolder(tk::CTextField* pField, const char* pszMessage,
                                           const char* pszPrefix) {
    tk::TRef<tk::COpenPanel> panel = tk::MakeRef<tk::COpenPanel>();
    panel->SetMessage(QimUtil::F(std::string(pszMessage)).value_or(""));
    panel->SetPrompt(QimUtil::F(std::string("确 定")).value_or(""));
    panel->SetCanChooseDirectories(true);
    panel->SetCanCreateDirectories(true);
    panel->SetCanChooseFiles(false);
    panel->SetResolvesAliases(true);
    if (panel->RunModal() != tk::kFilePanelOK || panel->Path().empty()) return;
    pField->SetStringValue(DefaultArchiveName(panel->Path(), pszPrefix));
}

void CDataToolViewController::ChooseArchive(tk::CTextField* pField, const char* pszMessage) {
    tk::TRef<tk::COpenPanel> panel = tk::MakeRef<tk::COpenPanel>();
    panel->SetMessage(QimUtil::F(std::string(pszMessage)).value_or(""));
    panel->SetPrompt(QimUtil::F(std::string("确 定")).value_or(""));
    panel->SetAllowedFileTypes({"zip"});
    panel->SetCanChooseDirectories(false);
    panel->SetCanCreateDirectories(false);
    panel->SetCanChooseFiles(true);
    panel->SetResolvesAliases(true);
    if (panel->RunModal() != tk::kFilePanelOK || panel->Path().empty()) return;
    pField->SetStringValue(panel->Path());
}

void CDataToolViewController::OnZxgPathBrowse() {
    TK_CHECK_MAIN_THREAD();
    ChooseFolder(m_zxg_backupPath_ctl(), "请选择自选股备份路径", "qimzxg");
}

void CDataToolViewController::OnZxgPathBrowserestore() {
    TK_CHECK_MAIN_THREAD();
    ChooseArchive(m_zxg_restorePath_ctl(), "请选择要恢复的自选股备份");
}

void CDataToolViewController::OnusergsPathBrowse() {
    TK_CHECK_MAIN_THREAD();
    if (!IsGsGlFlag()) return;
    ChooseFolder(m_usergs_backupPath_ctl(), "请选择用户公式备份路径", "qimusergs");
}

void CDataToolViewController::OnusergsPathBrowserestore() {
    TK_CHECK_MAIN_THREAD();
    if (!IsGsGlFlag()) return;
    ChooseArchive(m_usergs_restorePath_ctl(), "请选择要恢复的用户公式股备份");
}

void CDataToolViewController::WriteBackup(tk::CTextField* pField, const std::string& folder,
                                          const std::vector<std::string>& names,
                                          const std::string& what) {
    const std::string path = pField->StringValue();
    switch (ZipFiles(path, folder, names)) {
        case CLIB_ZIP_OK:
            break;
        case CLIB_ZIP_NOT_ADDED:
            return AlertInfo(what + "备份失败2!\r" + path);
        default:
            return AlertInfo(what + "备份失败1!\r" + path);
    }
    pField->SetStringValue("");
    AlertInfo2(what + "备份成功!\r" + path);
}

void CDataToolViewController::OnZxgBackUp() {
    TK_CHECK_MAIN_THREAD();
    const std::string path = m_zxg_backupPath_ctl()->StringValue();
    if (path.empty()) return AlertInfo("请选择自选股备份目录!");
    const std::string folder = WithoutFinalSlash(ZxgFolder());
    const std::vector<std::string> names = ListFiles(folder);
    if (names.empty()) return AlertInfo("请先添加自选股再备份!");
    WriteBackup(m_zxg_backupPath_ctl(), folder, names, "自选股");
}

void CDataToolViewController::OnZxgRestore() {
    TK_CHECK_MAIN_THREAD();
    const std::string path = m_zxg_restorePath_ctl()->StringValue();
    if (path.empty()) return AlertInfo("请选择要恢复的自选股备份文件!");
    if (!IsFile(path)) return AlertInfo(Replace("请选择要恢复的自选股备份文件!\r%@", path));
    if (!SwapInExtracted(path, ZxgFolder())) return AlertInfo(Replace("自选股恢复失败!\r%@", path));
    m_zxg_restorePath_ctl()->SetStringValue("");
    AlertInfo2(Replace("自选股恢复成功!\r%@", path));
    tk::CNotificationCenter::Default().Post("RESTOREZXG");
}

void CDataToolViewController::OnusergsBackUp() {
    TK_CHECK_MAIN_THREAD();
    if (!IsGsGlFlag()) return;
    const std::string path = m_usergs_backupPath_ctl()->StringValue();
    if (path.empty()) return AlertInfo("请选择用户公式备份目录!");
    const std::string documents = WithoutFinalSlash(QimUtil::GetAppDocumentsPath());
    if (documents.empty() || !IsFile(documents + "/" + kFormulaFile))
        return AlertInfo("请先添加用户公式再备份!");
    WriteBackup(m_usergs_backupPath_ctl(), documents, {kFormulaFile}, "用户公式");
}

void CDataToolViewController::OnusergsRestore() {
    TK_CHECK_MAIN_THREAD();
    if (!IsGsGlFlag()) return;
    const std::string path = m_usergs_restorePath_ctl()->StringValue();
    if (path.empty()) return AlertInfo("请选择要恢复的用户公式备份文件!");
    if (!IsFile(path)) return AlertInfo(Replace("请选择要恢复的用户公式备份文件!\r%@", path));
    if (!RestoreIntoDocuments(path, QimUtil::GetAppDocumentsPath()))
        return AlertInfo(Replace("用户公式恢复失败!\r%@", path));
    m_usergs_restorePath_ctl()->SetStringValue("");
    AlertInfo2(Replace("用户公式恢复成功!\r%@", path));
    if (IConfigServices* pHub = IConfigServices::Hub()) pHub->ReloadGs();
}

void CDataToolViewController::OnCancel() {
    TK_CHECK_MAIN_THREAD();
    m_zxg_backupPath_ctl()->SetStringValue("");
    m_zxg_restorePath_ctl()->SetStringValue("");
    if (IsGsGlFlag()) {
        m_usergs_backupPath_ctl()->SetStringValue("");
        m_usergs_restorePath_ctl()->SetStringValue("");
    }
    if (m_pWindow != nullptr) m_pWindow->CloseWindow();
}
