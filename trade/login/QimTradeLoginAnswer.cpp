// The login answer: the customer-number and fund-account rows of request
// 100's answer placed into the account record, the commit of the login on
// its session and the request for the holder accounts.
#include <cstdlib>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "trade/core/JyRecordWalk.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/login/QimTradeLoginControllerV2.h"
#include "trade/login/QimTradeLoginIx.h"
#include "ui/config/CustomSetting.h"

using platform::CValue;
using qimlogin::IntOf;
using qimlogin::kMessageText;
using qimlogin::TextOf;

namespace {

// An empty text or "(null)" is no text.
std::string LoginNullText(std::string text) {
    return text == "(null)" ? std::string() : text;
}

void ReplaceAllOf(std::string* pText, const std::string& from, const std::string& to) {
    size_t nAt = 0;
    while ((nAt = pText->find(from, nAt)) != std::string::npos) {
        pText->replace(nAt, from.size(), to);
        nAt += to.size();
    }
}

}  // namespace

void QimTradeLoginControllerV2::OnLoginJy(const CValue& d, const CValue& p) {
    TK_CHECK_MAIN_THREAD();
    if (!m_pCore || !m_pBridge) return;
    // 1. The session, whether it was held, and the held account's branch.
    const int64_t nSession = p.At(0).AsInteger();
    const CValue& held = p.At(2);
    const bool bHeldFlag = held.AsInteger() == 1;
    const std::string heldBranch = bHeldFlag && p.Count() == 4 ? p.At(3).AsText() : std::string();
    // 2. The account and the working host type.
    QimTC50ClientInfoPtr a = m_pCore->GetClientInfo(static_cast<uint64_t>(nSession));
    const bool bHeld = a != nullptr;
    int32_t t = 0;
    if (bHeld) {
        t = a->mainzjzh() ? a->mainzjzh()->xyjyflag : 0;
    } else {
        a = m_pClient;
        t = static_cast<int32_t>(selectHostType);
    }
    if (!a) return;
    // 3. The broker entry.
    JYQSInfoPtr q = m_pCore->GetQSInfo(a->qsid);
    const std::string qsjc = BrokerCode();
    const bool bBrokerText = qsjc == "BRKE" || qsjc == "BRKA";
    // 4. Failure A. The trading stack's own refusals that name the host
    // file's setting switching them ("...(TCAPI VerifyServerKey)。") show as
    // they are for every broker: shown as a wrong password they would hide
    // the one thing the user can change.
    if (d.Get("ERR_CODE").AsInteger() != 0) {
        DoLoginFail(a);
        const std::string info = d.Get("ERR_INFO").AsText();
        const bool bNamesSetting = info.find("(TCAPI ") != std::string::npos;
        ShowLoginAlert(bBrokerText || bNamesSetting ? info : "用户名或密码错误");
        return;
    }
    // 5. The renewal popup of a held account; every answer without an
    // error code arms the broken-link popup again.
    if (bHeld && !a->m_bconlogflag) {
        const std::string zjzh =
            a->mainzjzh() ? a->GetFormatComboZjzh(qsjc, *a->mainzjzh()) : std::string();
        PostPopup(zjzh + "的交易已重新登录成功!");
    }
    a->m_bconlogflag = true;
    // 6. The table; failure B for an error or an empty table. A return
    // number of 0 with no rows would commit a login without a customer
    // number, so it ends as failure B too.
    IXCommon ix;
    ix.ReadInitHttp5XStr("0", d.Get("KEY_DATA").AsText());
    const int64_t n = ix.GetTotalReturn();
    const int64_t r = ix.GetReturnNo();
    if (r < 0 || n <= 0) {
        DoLoginFail(a);
        std::string text = bBrokerText ? ix.GetErrInfo(TextEncoding::kGb18030).value_or("")
                                       : std::string("用户名或密码错误");
        if (text.empty()) text = "ix未知错误";
        ShowLoginAlert(text);
        return;
    }
    // 7. The working host type scan. Walks go over the records the data set
    // holds: the stated total only bounds them.
    for (JyRecordWalk walk(ix, n); walk.More(); walk.Next()) {
        const int32_t k = IntOf(TextOf(ix, 125));
        int32_t c = IntOf(TextOf(ix, 281));
        if ((k == 0 || k == 9) && c >= 2) c = t == 1 ? 1 : 0;
        if (qsjc == "BRKL" && t == 1 && c == 0) c = 1;
        if (c == t) break;
        if (k == 0 || k == 9) {
            if (c == 0 && t == 1) t = 0;
            break;
        }
    }
    // 8. The first row's texts.
    ix.MoveToFirst();
    const std::string firstAccount = TextOf(ix, 120);
    const std::string firstName = LoginNullText(TextOf(ix, 122));
    const std::string msg293 = LoginNullText(TextOf(ix, 293, kMessageText));
    std::string msg149 = LoginNullText(TextOf(ix, 149, kMessageText));
    if (qsjc == "BRKB") {
        if (msg149.find("SHOW") != std::string::npos)
            ReplaceAllOf(&msg149, "SHOW", "");
        else
            msg149.clear();
    }
    // 9. The rows.
    std::vector<ZHInfoPtr> funds;
    bool bOrdinary = false, bCredit = false, bCustomer = false;
    const bool bFirstLogin = !m_pCore->HaveThisClient(static_cast<uint64_t>(nSession));
    for (JyRecordWalk walk(ix, n); walk.More(); walk.Next()) {
        auto z = std::make_shared<ZHInfo>();
        z->account = TextOf(ix, 120);
        z->accountname = LoginNullText(TextOf(ix, 122));
        std::string branch = TextOf(ix, 1212);
        if (branch.empty() && bHeldFlag && !heldBranch.empty()) branch = heldBranch;
        z->branchId = branch;
        z->wtfs = IntOf(TextOf(ix, 110));
        const std::string bjwtfs = TextOf(ix, 166);
        z->bjwtfs = bjwtfs.empty() ? -1 : IntOf(bjwtfs);
        z->zhlb = IntOf(TextOf(ix, 125));
        z->kfsjjflag = IntOf(TextOf(ix, 411));
        z->kfsjjgtgsflag = IntOf(TextOf(ix, 443));
        int32_t c = IntOf(TextOf(ix, 281));
        if (z->zhlb == 9 || z->zhlb == 0) c = c == 1 || t == 1 ? 1 : 0;
        z->xyjyflag = c;
        if (qsjc == "BRKL" && selectHostType == 1 && z->xyjyflag == 0) z->xyjyflag = 1;
        if (z->xyjyflag != t && z->zhlb != 9 && z->zhlb != 0) continue;
        if (z->xyjyflag == 1) bCredit = true;
        if (z->xyjyflag == 0) bOrdinary = true;
        z->retinfo = TextOf(ix, 149, kMessageText);
        z->khqx = TextOf(ix, 1218);
        z->khqxcode = TextOf(ix, 220);
        z->xyjytipinfo = TextOf(ix, 295);
        z->dffzcode = TextOf(ix, 299);
        z->dfkhcode = TextOf(ix, 298);
        z->param = TextOf(ix, 1227);
        z->khtype = TextOf(ix, 450);
        z->jcfxflag = IntOf(TextOf(ix, 1223));
        z->nojyflag = IntOf(TextOf(ix, 1224));
        z->fxparam = TextOf(ix, 1290);
        z->getmaxflag = IntOf(TextOf(ix, 214));
        z->vipflag = IntOf(TextOf(ix, 1216));
        z->loginretparam = TextOf(ix, 1291);
        z->qqflag = IntOf(TextOf(ix, 275));
        z->funcver = TextOf(ix, 1299);
        z->otcflag = TextOf(ix, 276);
        z->limitmode = TextOf(ix, 1243);
        z->reserved = TextOf(ix, 1213);
        a->isPopJYMMYZ = TextOf(ix, 1210) == "0";
        a->isMustYGMM = TextOf(ix, 1232) == "1";
        if (bFirstLogin && z->retinfo && !z->retinfo->empty()) {
            ReplaceAllOf(&*z->retinfo, "\\n", "\n");
            ReplaceAllOf(&*z->retinfo, "\\t", "\t");
            ReplaceAllOf(&*z->retinfo, "\\r", "");
        }
        if (z->zhlb == 9 || z->zhlb == 0) {
            z->zhlb = 9;
            a->setKhh(*z);
            bCustomer = true;
        } else {
            funds.push_back(z);
        }
    }
    // 10. The main and further fund accounts. The records are shared: the
    // account stores copies, so the customer record that also serves as
    // the main one is stored twice with the same values.
    a->subzjzh = std::make_shared<std::vector<ZHInfoPtr>>();
    auto setCustomer = [&](const ZHInfoPtr& z) {
        z->zhlb = 9;
        a->setKhh(*z);
        bCustomer = true;
    };
    if (funds.empty()) {
        if (a->khh()) {
            ZHInfo main = *a->khh();
            main.zhlb = 8;
            // The login typed on this page (a page that made no attempt:
            // the account's own saved input).
            const JYInputSave& typed = m_pClient ? m_pClient->inputsave : a->inputsave;
            if (qsjc == "BRKN" &&
                (main.xyjyflag == 0 || typed.accoutType == 3 || typed.accoutType == 8))
                main.account = typed.account;
            a->setKhh(main);
            a->setMainzjzh(main);
        }
    } else if (funds.size() == 1) {
        if (!bCustomer) setCustomer(funds[0]);
        a->setMainzjzh(*funds[0]);
    } else {
        bool bSame = true;
        for (const ZHInfoPtr& z : funds)
            bSame = bSame && z->nojyflag == funds[0]->nojyflag;
        if (bSame) {
            ZHInfo main = *funds[0];
            if (!bCustomer) {
                main.zhlb = 9;
                a->setKhh(main);
                bCustomer = true;
            }
            a->setMainzjzh(main);
            for (size_t i = 1; i < funds.size(); ++i)
                a->subzjzh->push_back(funds[i]);
        } else {
            for (const ZHInfoPtr& z : funds) {
                if (z->nojyflag == 0) {
                    if (!bCustomer) {
                        ZHInfo customer = *z;
                        customer.zhlb = 9;
                        a->setKhh(customer);
                        bCustomer = true;
                        z->zhlb = 9;
                    }
                    a->setMainzjzh(*z);
                } else {
                    a->subzjzh->push_back(z);
                }
            }
        }
    }
    // 11. The saved host type.
    if (bOrdinary && bCredit)
        a->inputsave.hostType = 8;
    else if (bOrdinary)
        a->inputsave.hostType = 0;
    else if (bCredit)
        a->inputsave.hostType = 1;
    // A table whose rows were all dropped, or that holds none of the records
    // it states, leaves no customer number to commit (a new record's
    // customer entry is there from the start, empty): failure B as for an
    // empty table.
    if (!a->khh() || !a->mainzjzh() || a->khh()->account.value_or("").empty()) {
        DoLoginFail(a);
        ShowLoginAlert(bBrokerText ? std::string("ix未知错误") : std::string("用户名或密码错误"));
        return;
    }
    // 12 to 14. Commit the login on the session.
    const bool bKnown = m_pCore->HaveThisClient(static_cast<uint64_t>(a->sessionid));
    const std::string khhAccount = a->khh()->account.value_or("");
    const std::string khhBranch = a->khh()->branchId.value_or("");
    m_pBridge->TCJYLoginSuccess(khhAccount, khhAccount, khhBranch, q ? q->qsid : a->qsid,
                                static_cast<int>(nSession));
    if (IsNeedYybInfo()) {
        m_pBridge->TCJYSetBranchID(static_cast<uint64_t>(std::atoll(khhBranch.c_str())),
                                   static_cast<int>(nSession));
    }
    if (bKnown) return;
    // 16. The current fund account.
    if (a->mainzjzh()->xyjyflag == 0)
        a->curptzjzh = a->mainzjzh()->account.value_or("");
    else if (a->mainzjzh()->xyjyflag == 1)
        a->curxyzjzh = a->mainzjzh()->account.value_or("");
    // 17. Logged in elsewhere.
    if (m_pCore->IsClientLogined2(*a) && m_pCore->canSameAcount) {
        m_pCore->SetActiveClientInfo2(*a);
        DoLoginFail(a);
        TipLoginedZh();
        return;
    }
    // 18. The holder accounts.
    if (!FetchGDDM(CValue::Integer(nSession))) {
        DoLoginFail(a);
        ShowLoginAlert("交易连接失败！");
        return;
    }
    // 19. The broker's messages.
    if (!msg293.empty())
        PostPopup("登录账户: " + firstAccount + "  " + firstName + "\n\n" + msg293);
    if (!msg149.empty())
        PostPopup("登录账户: " + firstAccount + "  " + firstName + "\n\n" + msg149);
}
