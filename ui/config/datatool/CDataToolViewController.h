// CDataToolViewController: the data maintenance dialog. The user backs up
// the own-stock list files of the core's own-stock folder ("blocknew.cfg",
// "*.blk", "*.blkdict") and the user formula file "PriGS.dat" of the
// documents folder into ZIP archives, and restores them. Every action
// reports through an alert sheet on the dialog's window (warning or
// informational, texts through QimUtil::F).
//
// Archives are written whole: a failed backup leaves an earlier file at the
// path as it was. Restores extract with clibUnzipToFolder (no entry outside
// the folder, no links, limits) into a new folder first; only a complete
// extraction replaces anything: the own-stock folder is swapped in whole
// (lists the archive lacks go), user formula files are renamed over their
// namesakes. A failed restore changes nothing, warns, and neither reports
// success nor posts "RESTOREZXG".
//
// The own-stock folder comes from the core bridge through the service
// object's own-stock calls (IZxgBridge); the user formulas are reloaded
// through the quote hub (IConfigServices::Hub()->ReloadGs). Default archive
// names carry the local time of platform::CurrentClock ("yyyy_MMdd_HHmmss").
//
// A view controller: its view is made in code by its load step (the
// interface file is not given): four rows of a caption, a path field, a
// browse button and an action button, and a cancel button. The buttons
// reach the dialog weakly, so a view that outlives it does nothing.
//
// clang-format off
// Selector                          Method
// initWithNibName:bundle:sdk:       the constructor (made with tk::MakeRef)
// ShowDatatoolView                  ShowDatatoolView
// viewWillAppear                    ViewWillAppear (the toolkit calls it)
// OnZxgPathBrowse: ... OnCancel:    the same names without the colon
// AlertInfo:, AlertInfo2:           AlertInfo, AlertInfo2
// clang-format on
//
// Main thread only; each action runs to its end before it returns.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/ViewController.h"
#include "ui/config/IConfigServices.h"
#include "ui/widgets/QimWindowController.h"
#include "ui/widgets/QimWndDelegate.h"

class CDataToolViewController : public tk::CViewController, public QimWndDelegate {
public:
    // Keeps the service object (not owned: the application delegate).
    explicit CDataToolViewController(IConfigServices* pSdk);
    ~CDataToolViewController() override;

    // The dialog's view, made on first use.
    tk::CView* view() { return View(); }
    QimWindowRunner* m_window() const { return m_pWindow; }
    // The runner that shows the dialog (not held).
    void setM_window(QimWindowRunner* pWindow) { m_pWindow = pWindow; }
    IConfigServices* m_sdkDelegate() const { return m_pSdk; }

    // Title "数据维护", frame (0, 0, 510, 340), the dialog the runner's
    // page; shown without blocking.
    void ShowDatatoolView();
    bool IsGsGlFlag() const { return true; }

    void OnZxgPathBrowse();
    void OnZxgBackUp();
    void OnZxgPathBrowserestore();
    void OnZxgRestore();
    void OnusergsPathBrowse();
    void OnusergsBackUp();
    void OnusergsPathBrowserestore();
    void OnusergsRestore();
    void OnCancel();
    void OnCloseWindowController() override {}

    void AlertInfo(const std::string& text);
    void AlertInfo2(const std::string& text);

    tk::CTextField* m_zxg_backupPath_ctl() { return Field(0); }
    tk::CTextField* m_zxg_restorePath_ctl() { return Field(1); }
    tk::CTextField* m_usergs_backupPath_ctl() { return Field(2); }
    tk::CTextField* m_usergs_restorePath_ctl() { return Field(3); }
    tk::CButton* m_zxg_browse_bt() { return Browse(0); }
    tk::CButton* m_zxg_backup_bt() { return Act(0); }
    tk::CButton* m_zxg_resbrowse_bt() { return Browse(1); }
    tk::CButton* m_zxg_restore_bt() { return Act(1); }
    tk::CButton* m_usergs_browse_bt() { return Browse(2); }
    tk::CButton* m_usergs_backup_bt() { return Act(2); }
    tk::CButton* m_usergs_resbrowse_bt() { return Browse(3); }
    tk::CButton* m_usergs_restore_bt() { return Act(3); }
    tk::CTextField* m_usergs_backupPath_lab() { return Caption(2); }
    tk::CTextField* m_usergs_restorePath_lab() { return Caption(3); }
    tk::CButton* m_cancel_bt();

    // The alert shown last (none before the first); it stays up until the
    // user closes it or the next one replaces it.
    tk::CAlert* LastAlert() const { return m_pAlert.get(); }

    // The default archive name in the folder for the prefix ("qimzxg",
    // "qimusergs") at the clock's local time.
    static std::string DefaultArchiveName(const std::string& folder, const std::string& prefix);

protected:
    void LoadView() override;
    // Hides the user-formula half when it is not offered.
    void ViewWillAppear() override;

private:
    struct Row {
        tk::TRef<tk::CTextField> caption;
        tk::TRef<tk::CTextField> path;
        tk::TRef<tk::CButton> browse;
        tk::TRef<tk::CButton> act;
    };
    // A button's action calling fn on the dialog while it lives.
    tk::CControl::Action Bound(void (CDataToolViewController::*fn)());
    tk::CTextField* Field(int n);
    tk::CButton* Browse(int n);
    tk::CButton* Act(int n);
    tk::CTextField* Caption(int n);
    void Alert(const std::string& text, int nStyle);
    // The folder chooser of a backup row, the archive chooser of a restore
    // row.
    void ChooseFolder(tk::CTextField* pField, const char* pszMessage, const char* pszPrefix);
    void ChooseArchive(tk::CTextField* pField, const char* pszMessage);
    std::string ZxgFolder() const;
    // Archives the named files of the folder at the field's path and reports
    // it with the messages of the half ("自选股" or "用户公式").
    void WriteBackup(tk::CTextField* pField, const std::string& folder,
                     const std::vector<std::string>& names, const std::string& what);

    IConfigServices* m_pSdk;
    QimWindowRunner* m_pWindow = nullptr;
    Row m_rows[4];
    tk::TRef<tk::CButton> m_pCancel;
    tk::TRef<tk::CAlert> m_pAlert;
};
