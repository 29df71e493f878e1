/*
 * Builds one view class that serves as two levels of a formula editor, told apart by
 * m_bgseditflag: with it set, the view has a bar with two labels under its web page. Each level
 * works on its own deep copy of a record, made by UpdateGsInfo2 in the constructors. A label runs
 * a script in the page, GotoGsbj3 opens the second level from the first one's record, and after a
 * save ProcessAfterSave carries a changed name into the engine and configuration, reloads the
 * panel, and closes both windows. m_straccode holds the name the formula was opened under and is
 * what a rename is measured against. Work put off by kDelay is tied to the view and cancelled in
 * its destructor.
 */
#include "ui/indicators/EQimWebGsDetailController.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "formula/FormulaFile.h"
#include "formula/MainCalcInterface.h"
#include "platform/TextConv.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/indicators/QimGsEditText.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimPageScript.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/util/QimColorCfg.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/QimWindowController.h"

using platform::CValue;

namespace {

constexpr const char* kAgentTail = " QimIOS/1.00  QimMacOS/1.00";
// The breeds whose pane defaults UpdateNewZbName goes through after a rename; a default stored
// under a label not listed here would keep the old name.
constexpr const char* kBreedLabels[] = {"BREED_QH",   "BREED_QQ",      "BREED_HK",
                                        "BREED_IDX",  "BREED_FE",      "BREED_ZS",
                                        "BREED_SZSH", "BREED_DAYLINE", "BREED_OT"};
// The one key under which ResetCyZbFlag both reads and writes the three common lists.
constexpr const char* kCyBreed = "111";

char* DupText(const char* psz) {
    bool bFailed = false;
    return FmlDupText(psz, kFmlMaxTextBytes, &bFailed);
}

// Empty when the current scheme has no configuration; the page address then ends in a bare
// "?color=".
std::string SkinFolderName() {
    std::optional<QimColorCfg> cfg = QimUtil::GetSkinCfg(QimUtil::GetSkinScheme());
    return cfg ? cfg->folderName() : std::string();
}

// Page addresses and the folder prefix in ShowsEditorPage both go through this function, so they
// are encoded alike and can be compared as plain text.
std::string FileUrl(const std::string& strPath) {
    return "file://" + qimgs::PercentEncodePath(strPath);
}

}  // namespace

// From 1 up, nGsindex copies the engine's formula; -1 starts a new one with m_straccode left
// empty, which ProcessAfterSave later reads as "no old name". If the engine has no formula at the
// index, m_nzbindex falls back to -1.
EQimWebGsDetailController::EQimWebGsDetailController(const tk::CRect& frame,
                                                     QIMCoreSDKDelegateios* pSdk, int32_t nGsindex,
                                                     bool gseditflag, bool mainzbflag)
    : tk::CView(frame), m_SDKDelegate(pSdk), m_rect(frame) {
    m_tcalc = pSdk ? pSdk->GetTCalc() : nullptr;
    m_nzbindex = nGsindex;
    if (nGsindex < 1) {
        if (nGsindex == -1) {
            m_gsinfo.nIndexNo = -1;
            // A new formula needs a draw mode before its first save: 1 draws over the prices, as
            // the main pane does, and 2 is for a sub-pane.
            m_gsinfo.nDrawMode = mainzbflag ? 1 : 2;
        }
    } else {
        const tag_INDEXINFO* p = m_tcalc ? m_tcalc->GetFormulaAt(0, nGsindex) : nullptr;
        if (p) {
            m_straccode = qimgs::FieldText(p->acCode, sizeof p->acCode);
            UpdateGsInfo2(p, &m_gsinfo);
        } else {
            m_nzbindex = -1;
        }
    }
    m_bgseditflag = gseditflag;
    if (m_bgseditflag) m_pGsDelegate = nullptr;
    // Must come after m_bgseditflag is set, since BuildView reads it to choose the web view's
    // frame and whether to make the labels.
    BuildView();
}

// oldgsname comes separately from the record because it must stay the name the formula was opened
// under, even when the record's own code is edited. With a null pGsinfo the record stays zeroed
// and m_nzbindex stays -1.
EQimWebGsDetailController::EQimWebGsDetailController(const tk::CRect& frame,
                                                     QIMCoreSDKDelegateios* pSdk,
                                                     const tag_INDEXINFO* pGsinfo,
                                                     const std::string& oldgsname)
    : tk::CView(frame), m_SDKDelegate(pSdk), m_rect(frame) {
    m_tcalc = pSdk ? pSdk->GetTCalc() : nullptr;
    if (pGsinfo) {
        m_straccode = oldgsname;
        UpdateGsInfo2(pGsinfo, &m_gsinfo);
        m_nzbindex = m_gsinfo.nIndexNo;
    }
    m_bgseditflag = false;
    BuildView();
}

EQimWebGsDetailController::~EQimWebGsDetailController() {
    // The delayed calls capture this, so they must be cancelled before the members go.
    tk::CRunLoop::Main().CancelPerforms(this);
    // The editing level may outlive its overview.
    if (tk::TRef<EQimWebGsDetailController> p = m_editLevel.Get()) p->setM_gsdelegate(nullptr);
    // The web view is reference counted and can outlive this view if something else holds it;
    // clearing the three delegates keeps it from calling back into a destroyed object.
    if (m_webview) {
        m_webview->SetPolicyDelegate(nullptr);
        m_webview->SetUIDelegate(nullptr);
        m_webview->SetFrameLoadDelegate(nullptr);
    }
    FreeRecord();
}

// The texts are the record's own duplicates, so they are freed here and nowhere else at the end;
// the pointers are nulled so that a second call would free nothing twice.
void EQimWebGsDetailController::FreeRecord() {
    FmlReleaseProgram(&m_gsinfo);
    std::free(m_gsinfo.lpszDefTxt);
    std::free(m_gsinfo.lpszParaTxt);
    std::free(m_gsinfo.lpszHelp);
    m_gsinfo.lpszDefTxt = m_gsinfo.lpszParaTxt = m_gsinfo.lpszHelp = nullptr;
}

// The view is not flipped, so the bar at y = 0 lies along the bottom. For 800 x 600 with the flag
// set, the page gets (0, 44, 800, 556), the exit label starts at x = (800 - 100) / 2 = 350 and the
// edit label at 800 - 105 = 695; both span y 7 to 37, inside the 44 high bar.
void EQimWebGsDetailController::BuildView() {
    SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    const double w = m_rect.Width(), h = m_rect.Height();
    const tk::CRect rWeb =
        m_bgseditflag ? tk::CRect(0, kBarHeight, w, h - kBarHeight) : tk::CRect(0, 0, w, h);
    m_webview = tk::MakeRef<tk::CWebView>(rWeb);
    m_webview->SetCustomUserAgent(m_webview->UserAgent() + kAgentTail);
    m_webview->SetUIDelegate(this);
    m_webview->SetPolicyDelegate(this);
    m_webview->SetFrameLoadDelegate(this);
    AddSubview(m_webview.get());
    if (!m_html.empty()) LoadHtml(m_html);
    if (!m_bgseditflag) return;
    const ColourInfo* pColours = m_SDKDelegate ? m_SDKDelegate->GetColorInfo().get() : nullptr;
    const PositionInfo* pPos = m_SDKDelegate ? m_SDKDelegate->GetPosInfo().get() : nullptr;
    // The frame given here is provisional; both labels are placed after they are made. Without a
    // hub there are no colours or fonts to read, and the labels keep their own.
    auto makeButton = [&](const char* pszText, std::function<void()> fn) {
        auto p = tk::MakeRef<NSLabel>(tk::CRect(0, 7, 100, 30));
        if (pColours) {
            p->setBackgroundColor(pColours->GGHQ4_LabBackColor());
            p->setTextColor(pColours->GGHQ4_LabTxtColor());
        }
        if (pPos)
            p->setFont(QimNSFont::qimFontOfSize(pPos->GGBAR_Font(), pPos->GGBAR_FontBold() != 0));
        p->setAlpha(1);
        p->setText(pszText);
        p->setAlignment(tk::kAlignCenter);
        p->setUserInteractionEnabled(true);
        p->initWithTarget(this, [fn](tk::CView*) { fn(); });
        AddSubview(p.get());
        return p;
    };
    m_gseditLabel = makeButton("公式编辑", [this] { GotoGsbj(); });
    m_okLabel = makeButton("退 出", [this] { OnOkGs(); });
    m_gseditLabel->SetFrame(tk::CRect(w - 105, 7, 100, 30));
    m_okLabel->SetFrame(tk::CRect((w - 100) / 2, 7, 100, 30));
}

void EQimWebGsDetailController::SetFrame(const tk::CRect& frame) {
    tk::CView::SetFrame(frame);
    const double w = frame.Width(), h = frame.Height();
    if (m_webview) m_webview->SetFrame(tk::CRect(0, kBarHeight, w, h - kBarHeight));
    if (m_okLabel) m_okLabel->SetFrame(tk::CRect((w - 100) / 2, 7, 100, 30));
    if (m_gseditLabel) m_gseditLabel->SetFrame(tk::CRect(w - 105, 7, 100, 30));
}

// The parts are joined without a separator, so the home path has to end in a slash; kPageFolder
// has none in front.
std::string EQimWebGsDetailController::OverviewAddress() {
    return FileUrl(QimUtil::GetHomePath() + kPageFolder + kOverviewPage) +
           "?color=" + SkinFolderName();
}

std::string EQimWebGsDetailController::EditAddress() {
    return FileUrl(QimUtil::GetHomePath() + kPageFolder + kEditPage) + "?color=" + SkinFolderName();
}

void EQimWebGsDetailController::LoadHtml(const std::string& strUrl) {
    m_html = strUrl;
    if (!m_webview) return;
    // Recorded before the load starts, so that ShowsEditorPage already knows the new address when
    // the page makes its first call.
    m_strShown = strUrl;
    m_webview->LoadUrl(strUrl);
}

// With the folder prefix removed, the rest must equal a page name exactly: "gsedit.html?color=x"
// is cut to "gsedit.html" and passes, while "sub/gsedit.html" does not. An address shorter than
// the prefix already fails the comparison, so substr never starts past the end.
bool EQimWebGsDetailController::ShowsEditorPage() {
    if (m_strPages.empty()) m_strPages = FileUrl(QimUtil::GetHomePath() + kPageFolder);
    // The address up to its query names the page.
    const std::string_view shown(m_strShown);
    const std::string_view page = shown.substr(0, shown.find_first_of("?#"));
    if (page.compare(0, m_strPages.size(), m_strPages) != 0) return false;
    const std::string_view name = page.substr(m_strPages.size());
    return name == kOverviewPage || name == kEditPage;
}

tk::EWebPolicy EQimWebGsDetailController::DecidePolicyForNavigation(tk::CWebView*,
                                                                    const std::string& strUrl,
                                                                    tk::EWebNavigationType,
                                                                    bool bMainFrame) {
    // urlCall runs first and does the page's work as a side effect; the addresses it refuses never
    // become a navigation, so the page stays loaded and m_strShown unchanged. Loads in a sub-frame
    // go ahead but do not alter m_strShown either.
    const bool bGo = urlCall(strUrl);
    // A page that goes elsewhere loses the bridge.
    if (bGo && bMainFrame) m_strShown = strUrl;
    return bGo ? tk::kWebPolicyUse : tk::kWebPolicyIgnore;
}

// Builds a call with three empty arguments and the text last, such as cb("","","",'text'). The
// name is spliced into the script unquoted, which is why one that is not callable ends the answer
// before anything is built.
void EQimWebGsDetailController::Answer(const std::string& strFunction, const std::string& strText) {
    if (!qimpage::IsCallableName(strFunction)) return;
    std::string strScript;
    // An eighth of the text is spare room for escapes, and 16 covers the 13 fixed characters
    // around name and text; a longer result only costs a reallocation.
    strScript.reserve(strFunction.size() + strText.size() + strText.size() / 8 + 16);
    strScript += strFunction;
    strScript += "(\"\",\"\",\"\",'";
    qimpage::AppendQuoted(strScript, strText, false);
    strScript += "')";
    if (m_webview) m_webview->EvaluateScript(strScript, nullptr);
    m_scripts.push_back(std::move(strScript));
}

// Each text of pDst is freed and replaced by a duplicate, so the two records never share one and
// each can be released alone. pDst must therefore hold null or heap texts on entry. Copying a
// record onto itself is refused because its texts would be freed before they were read.
void EQimWebGsDetailController::UpdateGsInfo2(const tag_INDEXINFO* pSrc, tag_INDEXINFO* pDst) {
    if (pSrc == nullptr || pDst == nullptr || pSrc == pDst) return;
    std::memcpy(pDst->acCode, pSrc->acCode, sizeof pDst->acCode);
    // The last byte is forced to zero, so a code that fills the whole field loses its final byte
    // but always ends.
    pDst->acCode[sizeof pDst->acCode - 1] = '\0';
    std::memcpy(pDst->acName, pSrc->acName, sizeof pDst->acName);
    pDst->acName[sizeof pDst->acName - 1] = '\0';
    std::free(pDst->lpszDefTxt);
    pDst->lpszDefTxt = DupText(pSrc->lpszDefTxt);
    std::free(pDst->lpszHelp);
    pDst->lpszHelp = DupText(pSrc->lpszHelp);
    std::free(pDst->lpszParaTxt);
    pDst->lpszParaTxt = DupText(pSrc->lpszParaTxt);
    pDst->nDelStatus = pSrc->nDelStatus;
    pDst->nDrawMode = pSrc->nDrawMode;
    // Counts are capped to the array sizes before they drive the loops, so a record with too large
    // a count cannot run past aPara or aLine. Entries beyond the count keep what pDst held before.
    pDst->nParaNum = std::min<uint8_t>(pSrc->nParaNum, kFmlMaxParams);
    pDst->nSet = pSrc->nSet;
    pDst->nType = pSrc->nType;
    pDst->nIndexNo = pSrc->nIndexNo;
    for (int i = 0; i < pDst->nParaNum; ++i)
        pDst->aPara[i] = pSrc->aPara[i];
    pDst->nLineNum = std::min<uint8_t>(pSrc->nLineNum, kFmlMaxLines);
    for (int i = 0; i < pDst->nLineNum; ++i)
        pDst->aLine[i] = pSrc->aLine[i];
    pDst->nAxisType = pSrc->nAxisType;
    pDst->nAddXAxisNum = pSrc->nAddXAxisNum;
    pDst->nZBXSFlag = pSrc->nZBXSFlag;
    pDst->nZBShowXS = pSrc->nZBShowXS;
    std::memcpy(pDst->afAddXAxis, pSrc->afAddXAxis, sizeof pDst->afAddXAxis);
    std::memcpy(pDst->fAxisValue, pSrc->fAxisValue, sizeof pDst->fAxisValue);
    pDst->nFlag_Ver = pSrc->nFlag_Ver;
    std::memcpy(pDst->lpszPassword, pSrc->lpszPassword, sizeof pDst->lpszPassword);
}

// Turns a record into a dictionary that holds no pointers into it, so it can outlast the record. A
// null record gives an empty dictionary.
CValue EQimWebGsDetailController::GetGsDicts(const tag_INDEXINFO* p) {
    CValue d = CValue::Dictionary(20);
    if (p == nullptr) return d;
    auto text = [](const char* psz, size_t n) {
        return CValue::Text(psz ? qimgs::FieldText(psz, n) : std::string());
    };
    d.Set("acCode", text(p->acCode, sizeof p->acCode));
    d.Set("acName", text(p->acName, sizeof p->acName));
    d.Set("nIndexNo", CValue::Integer(p->nIndexNo));
    d.Set("nDrawMode", CValue::Integer(p->nDrawMode));
    d.Set("nSet", CValue::Integer(p->nSet));
    d.Set("nType", CValue::Integer(p->nType));
    // The capped count is also the one reported, so nParaNum always equals the length of aPara.
    const int nPara = std::min<int>(p->nParaNum, kFmlMaxParams);
    d.Set("nParaNum", CValue::Integer(nPara));
    d.Set("nAxisType", CValue::Integer(p->nAxisType));
    d.Set("nAddXAxisNum", CValue::Integer(p->nAddXAxisNum));
    d.Set("nDelStatus", CValue::Integer(p->nDelStatus));
    d.Set("nZBXSFlag", CValue::Integer(p->nZBXSFlag));
    d.Set("nZBShowXS", CValue::Integer(p->nZBShowXS));
    CValue paras = CValue::Array(nPara);
    for (int i = 0; i < nPara; ++i) {
        const tag_ParaInfo& a = p->aPara[i];
        // Readers go by position: name, minimum, maximum, step, default.
        CValue item = CValue::Array(5);
        item.Append(text(a.acParaName, sizeof a.acParaName));
        item.Append(CValue::Single(a.nMin));
        item.Append(CValue::Single(a.nMax));
        item.Append(CValue::Single(a.nStep));
        item.Append(CValue::Single(a.nDefault));
        paras.Append(std::move(item));
    }
    d.Set("aPara", std::move(paras));
    CValue axis = CValue::Array(4);
    for (float f : p->afAddXAxis)
        axis.Append(CValue::Single(f));
    d.Set("afAddXAxis", std::move(axis));
    CValue values = CValue::Array(6);
    for (float f : p->fAxisValue)
        values.Append(CValue::Single(f));
    d.Set("fAxisValue", std::move(values));
    CValue ver = CValue::Array(2);
    // The version is split into bytes, low one first: 0x0102 becomes [2, 1].
    ver.Append(CValue::Integer(p->nFlag_Ver & 0xFF));
    ver.Append(CValue::Integer(p->nFlag_Ver >> 8));
    d.Set("nFlag_Ver", std::move(ver));
    d.Set("lpszPassword", text(p->lpszPassword, sizeof p->lpszPassword));
    d.Set("lpszDefTxt", text(p->lpszDefTxt, kFmlMaxTextBytes));
    d.Set("lpszHelp", text(p->lpszHelp, kFmlMaxTextBytes));
    return d;
}

// Expects m_gsinfo to hold the saved state already, with m_straccode still the old name. Opened as
// "A" and saved as "B", the engine's "A" is deleted and "A" becomes "B" in the configuration;
// under an unchanged name, or for a new formula, that part is skipped.
void EQimWebGsDetailController::ProcessAfterSave() {
    const std::string oldname = m_straccode;
    const std::string newname = qimgs::FieldText(m_gsinfo.acCode, sizeof m_gsinfo.acCode);
    if (!oldname.empty() && oldname != newname) {
        // The engine looks formulas up by their GB bytes, so the name is converted back before the
        // deletion. The formula file is written only if something was deleted.
        const std::string gbOld = qimgs::ToGb(oldname);
        if (m_tcalc && m_tcalc->DeleteUserFormula(0, gbOld.c_str())) m_tcalc->SaveFormulaFile();
        UpdateNewZbName(newname, oldname);
    }
    if (m_pFxtDelegate) {
        m_pFxtDelegate->SetReloadFlag(true);
        // An empty old name means the formula is new, which is what the argument tells the panel.
        m_pFxtDelegate->Reload(oldname.empty());
    }
    if (m_SDKDelegate) {
        // Sent after edits and renames too, not just for new formulas, and it carries the record
        // as it now stands.
        CValue msg = CValue::Dictionary(2);
        msg.Set("MSGTYPE", CValue::Text("ADDUSERGS"));
        msg.Set("GSDICTS", GetGsDicts(&m_gsinfo));
        m_SDKDelegate->SetParms(msg);
    }
    QimWindowController2::sharedInstance()->CloseWindow();
    QimWindowController3::sharedInstance()->CloseWindow();
}

void EQimWebGsDetailController::UpdateNewZbName(const std::string& newname,
                                                const std::string& oldname) {
    ResetCyZbFlag(oldname, newname);
    for (const char* pszLabel : kBreedLabels)
        ResetDefZbFlag(pszLabel, oldname, newname);
}

// The result is true on every path, so it says nothing about whether a list changed.
bool EQimWebGsDetailController::ResetCyZbFlag(const std::string& oldname,
                                              const std::string& newname) {
    std::shared_ptr<ZbxxInfo> p = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    if (!p) return true;
    // A list that is not configured is left alone, and one is written back only when RenameInList
    // returns a new text. The setters take the value first and the key second.
    auto reset = [&](std::optional<std::string> list, auto set) {
        if (!list) return;
        std::optional<std::string> renamed = qimgs::RenameInList(*list, oldname, newname);
        if (renamed) (p.get()->*set)(*renamed, kCyBreed);
    };
    reset(p->GetFxtZtCyZb(kCyBreed), &ZbxxInfo::SetFxtZtCyZb);
    reset(p->GetFxtFtCyZb(kCyBreed), &ZbxxInfo::SetFxtFtCyZb);
    reset(p->GetZstFtCyZb(kCyBreed), &ZbxxInfo::SetZstFtCyZb);
    return true;
}

bool EQimWebGsDetailController::ResetDefZbFlag(const std::string& lbname,
                                               const std::string& oldname,
                                               const std::string& newname) {
    std::shared_ptr<ZbxxInfo> p = m_SDKDelegate ? m_SDKDelegate->GetZbxxInfo() : nullptr;
    if (!p) return true;
    using Getter = std::optional<std::string> (ZbxxInfo::*)(const std::string&) const;
    using Setter = void (ZbxxInfo::*)(const std::string&, const std::string&);
    // Each row must pair the getter and setter of the same slot, or a rename would overwrite
    // another pane's default. With the nine labels, one rename looks at 9 x 12 = 108 defaults.
    static const std::pair<Getter, Setter> kSlots[] = {
        {&ZbxxInfo::GetFxtZtZb_Def, &ZbxxInfo::SetFxtZtZb_Def},
        {&ZbxxInfo::GetFxtFt1Zb_Def, &ZbxxInfo::SetFxtFt1Zb_Def},
        {&ZbxxInfo::GetFxtFt2Zb_Def, &ZbxxInfo::SetFxtFt2Zb_Def},
        {&ZbxxInfo::GetFxtFt3Zb_Def, &ZbxxInfo::SetFxtFt3Zb_Def},
        {&ZbxxInfo::GetFxtFt4Zb_Def, &ZbxxInfo::SetFxtFt4Zb_Def},
        {&ZbxxInfo::GetFxtFt5Zb_Def, &ZbxxInfo::SetFxtFt5Zb_Def},
        {&ZbxxInfo::GetZstZtZb_Def, &ZbxxInfo::SetZstZtZb_Def},
        {&ZbxxInfo::GetZstFt1Zb_Def, &ZbxxInfo::SetZstFt1Zb_Def},
        {&ZbxxInfo::GetZstFtZb_Def, &ZbxxInfo::SetZstFtZb_Def},
        {&ZbxxInfo::GetZstFt3Zb_Def, &ZbxxInfo::SetZstFt3Zb_Def},
        {&ZbxxInfo::GetZstFt4Zb_Def, &ZbxxInfo::SetZstFt4Zb_Def},
        {&ZbxxInfo::GetZstFt5Zb_Def, &ZbxxInfo::SetZstFt5Zb_Def},
    };
    for (const auto& [get, set] : kSlots) {
        std::optional<std::string> cur = (p.get()->*get)(lbname);
        // Only a default that equals the old name in full is replaced; unset ones stay unset.
        if (cur && *cur == oldname) (p.get()->*set)(newname, lbname);
    }
    return true;
}

// The label only runs the page's own setParam(); the editing level is not opened from here. The
// script is recorded even when there is no web view.
void EQimWebGsDetailController::GotoGsbj() {
    const std::string strScript = "setParam()";
    if (m_webview) m_webview->EvaluateScript(strScript, nullptr);
    m_scripts.push_back(strScript);
}

// Passed on to the editing level because GotoGsbj3 gave it the same panel pointer, which would
// dangle there once the panel is gone.
void EQimWebGsDetailController::DropFxtDelegate() {
    m_pFxtDelegate = nullptr;
    if (tk::TRef<EQimWebGsDetailController> p = m_editLevel.Get()) p->DropFxtDelegate();
}

// Putting the opening off lets the current call return before a modal window starts.
void EQimWebGsDetailController::GotoGsbj2() {
    tk::CRunLoop::Main().PerformAfterDelay(kDelay, this, [this] { GotoGsbj3(); });
}

bool EQimWebGsDetailController::RunScriptAlert(tk::CWebView*, const std::string& strMessage) {
    std::string text = strMessage;
    ReplaceAll(text, "<br>", "\n");
    // The text is captured by value, since strMessage need not exist any more when the delayed
    // call runs.
    tk::CRunLoop::Main().PerformAfterDelay(kDelay, this, [this, text] { ShowScriptAlert(text); });
    return true;
}

void EQimWebGsDetailController::ShowScriptAlert(const std::string& strMessage) {
    // The modal alert runs events of its own, during which the last outside reference to this view
    // may go; this one holds it until the alert returns.
    tk::TRef<EQimWebGsDetailController> keep(this);
    tk::TRef<tk::CAlert> pAlert = tk::CAlert::AlertWithMessage("提示", "确定", "", "", strMessage);
    pAlert->RunModal();
}

void EQimWebGsDetailController::GotoGsbj3() {
    QimWindowController3* pRunner = QimWindowController3::sharedInstance();
    pRunner->SetWindowTitle("编辑公式");
    // The new level fills the content area of the window this view is in, or takes the size given
    // at construction when it is in none.
    const tk::CRect rWindow = Window() ? Window()->ContentRect() : m_rect;
    const tk::CRect r(0, 0, rWindow.Width(), rWindow.Height());
    // The constructor copies m_gsinfo, so edits in the new level do not touch this one's record.
    // m_straccode goes along to let the new level notice a rename.
    auto pEdit = tk::MakeRef<EQimWebGsDetailController>(r, m_SDKDelegate, &m_gsinfo, m_straccode);
    pEdit->setM_fxtdelegate(m_pFxtDelegate);
    pEdit->setM_gsdelegate(this);
    // A weak reference is enough: it reaches the level for DropFxtDelegate and the destructor
    // without keeping it alive after its window closes.
    m_editLevel = pEdit.get();
    pEdit->LoadHtml(EditAddress());
    pRunner->SetWindowFrame(r);
    pRunner->setM_delegate(this);
    // Last, because the level's delegates, page and window frame must be in place before the modal
    // window runs.
    pRunner->RunFeModal(pEdit.get());
}

void EQimWebGsDetailController::OnOkGs() {
    QimWindowController2::sharedInstance()->CloseWindow();
    if (m_bgseditflag && m_pFxtDelegate && m_pFxtDelegate->GetReloadFlag())
        m_pFxtDelegate->Reload(false);
}
