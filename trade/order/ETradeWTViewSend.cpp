// The order form's send family (orders and the order-like requests, the
// maintenance ratio, the product-risk check and the stock risk agreement),
// their answers and results, and the one handler every message box of the
// form reports to.
//
// Every request goes through the form's one sender (SendRequest); the
// answers pass a gate of their own here because an order answer that is
// dropped must still end the busy mark. A refused order says so: the
// centre's reason follows "委托失败" (BRKF keeps its own wording); the form
// keeps what was typed.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/RunLoop.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/WtAnswerParams.h"
#include "trade/order/ETradeWTView.h"
#include "trade/order/OrderViewShared.h"
#include "trade/order/TradeFeatureIds.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimZXGManager.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/widgets/QimWindowController.h"

using namespace order_view;

namespace {

using Row = ETradeWTView::WtRequestRow;
using Begin = ETradeWTView::EWtBegin;
using Fields = std::vector<ETradeWTView::WtField>;

// Shared by OnSdxRecv and by box tag 6 in handleResult: both restart doBuySell from the main run
// loop, after the current handler has returned, instead of calling it from inside that handler.
constexpr double kRiskOrderDelay = 0.021;
// Longer than the time handleResult needs to finish, so dealErrorFocus runs after the
// MakeFirstResponder call at that method's end and has the last word on the focus.
constexpr double kHandlerFocusDelay = 0.1;

// The answer side of each request type: function and receiver.
Row OrderSendRow(int16_t nType, uint64_t nFunction) {
    // Types not named below, such as 9, 111, 114, 132 and 196, fall to the order gate
    // OnTradeRecv1. A new side request needs its own line here, because that gate drops indices it
    // does not know.
    ETradeWTView::WtReceiver pReceiver = &ETradeWTView::OnTradeRecv1;
    if (nType == 155) pReceiver = &ETradeWTView::OnWcDbblRecv;
    if (nType == 158) pReceiver = &ETradeWTView::OnSdxRecv1;
    if (nType == 168) pReceiver = &ETradeWTView::OnGpFxxy1;
    return Row{nType, nFunction, pReceiver, Begin::kHolder, true, false};
}

// These answers must match the form's current code, and their success clears the form. 114 and 196
// are left out on purpose of this test: OnTradeRecv1 and OnTradeRecv admit them by number and
// treat them as repayments.
bool IsOrderIndex(int64_t n) {
    return n == 9 || n == 111 || n == 132 || n == 179 || n == 180;
}

using wtanswer::IsTimeOutAnswer;
using wtanswer::ParamText;
using wtanswer::ReadInt;

// Appends only. A field number that is already in the list is not looked up or replaced, so the
// order of the calls is the order of the fields.
void AddField(Fields& fields, int64_t nField, std::string value) {
    fields.push_back({nField, std::move(value)});
}

}  // namespace

// --- The send family ----------------------------------------------------------------------

void ETradeWTView::sendTradeWTData(int16_t nType, const std::string& gpCode,
                                   const std::string& gpPrice, int32_t gpNum, int32_t bsFlag,
                                   bool zqflag, int32_t wtfs, const std::string& featureid) {
    using namespace wtkind;
    // When the client is not the current one nothing is sent and the busy mark is not touched
    // here.
    if (!IsCurClient()) return;
    const std::string qsjc = Qsjc();
    Fields f;
    // The function for the order cases and for the default; 155, 158 and 168 replace it inside the
    // switch, which is why the row is built only after the switch.
    uint64_t nFunction = 202;
    // Rule B: the page's id, else the argument with the platform, else none.
    const auto ruleB = [&] {
        // With both ids empty field 362 is left out altogether, unlike rule C in sendTradeWTData2,
        // which adds it even when its text is empty.
        if (!menuFeatureID.empty()) {
            AddField(f, 362, menuFeatureID);
        } else if (!featureid.empty()) {
            AddField(f, 362, FeatureIdWithPlatform(IsPcKcbMode(), featureid));
        }
    };
    const std::string gddm = inputSave ? inputSave->gddm.value_or("") : std::string();
    const int32_t nKind = inputSave ? inputSave->accoutType : 0;
    // The seat of the first offered holder with the code and kind ("" when
    // none).
    const auto seatOf = [this](const std::string& code,
                               int32_t kind) -> std::optional<std::string> {
        const GDInfoList list = GetMMGdInfos();
        if (!list) return std::nullopt;
        for (const GDInfoPtr& gd : *list) {
            // Code and kind must both match, so a holder with the same code under another kind is
            // passed over. Null entries are skipped.
            if (!gd || gd->gddm.value_or("") != code || gd->zhlb != kind) continue;
            const std::string seat = gd->xwdm.value_or("");
            // The first match decides: if its seat is empty the search ends without a result and
            // does not go on to a later holder.
            if (seat.empty()) return std::nullopt;
            return seat;
        }
        return std::nullopt;
    };
    const std::string savedSeat = saveDate ? saveDate->xwdm.value_or("") : std::string();
    const std::string customer =
        m_pclient && m_pclient->khh() ? m_pclient->khh()->account.value_or("") : std::string();
    switch (nType) {
        case 9: {
            AddField(f, 1302, "39");
            AddField(f, 130, std::to_string(bsFlag));
            AddField(f, 140, gpCode);
            AddField(f, 145, gpPrice);
            AddField(f, 133, zqflag ? "2" : "0");
            AddField(f, 144, std::to_string(gpNum));
            AddField(f, 166, std::to_string(wtfs));
            // Only a sale outside BRKD carries the seat here. The saved seat wins over the lookup
            // in the holder list, and when neither gives one field 173 is not sent.
            if (qsjc != "BRKD" && tradeTypes == kTypeSell) {
                if (!savedSeat.empty()) {
                    AddField(f, 173, savedSeat);
                } else if (auto seat = seatOf(gddm, nKind)) {
                    AddField(f, 173, *seat);
                }
            }
            // Field 110 goes out on host type 1 only, and there just for the trade types listed;
            // for the others it is left out, not sent empty.
            if (m_nhostype == 1) {
                if (tradeTypes == kTypeBuy) AddField(f, 110, qsjc == "BRKG" ? "7" : "6");
                if (tradeTypes == kTypeRzBuy) AddField(f, 110, "N");
                if (tradeTypes == kTypeMqhk || tradeTypes == kTypeXgsg) AddField(f, 110, "7");
            }
            // The two values travel only while the flag is set. OnTradeRecv calls cleanzdhyinfo
            // after an accepted request but not after a refused one, so a retry finds them as they
            // were.
            if (m_bzdhyhkflag) {
                AddField(f, 142, m_strkcrq_zdhy);
                AddField(f, 146, m_strwtbh_zdhy);
            }
            if (tradeTypes == kTypePpBuy || tradeTypes == kTypePpSell) {
                AddField(f, 1223, "1");
                AddField(f, 1217, "SDX.ORDER,");
                AddField(f, 1307, "SKIPTOMODEL");
                AddField(f, 578, "78");
            }
            ruleB();
            break;
        }
        case 111: {
            AddField(f, 1302, "39");
            // This type takes only the code and the count from the arguments. Direction, price and
            // field 133 are fixed, and field 166 follows m_nHZFX instead of wtfs.
            AddField(f, 130, "74");
            AddField(f, 140, gpCode);
            AddField(f, 145, "0.00");
            AddField(f, 133, "0");
            AddField(f, 144, std::to_string(gpNum));
            AddField(f, 166, m_nHZFX != 0 ? "1" : "0");
            // The saved seat counts only when m_nHZFX is not 0. Otherwise the seat is looked up by
            // the saved holder code together with the kind in DBPHZ_zhlb, not with inputSave's own
            // kind as in case 9.
            if (!savedSeat.empty() && m_nHZFX != 0) {
                AddField(f, 173, savedSeat);
            } else {
                int64_t nZhlb = 0;
                // A missing saveDate or a kind that does not read as a number counts as kind 0, so
                // the lookup still runs.
                if (!saveDate || !ReadInt(saveDate->DBPHZ_zhlb.value_or(""), &nZhlb)) nZhlb = 0;
                if (auto seat = seatOf(gddm, static_cast<int32_t>(nZhlb))) AddField(f, 173, *seat);
            }
            AddField(f, 5250, customer);
            AddField(f, 5260, "0");
            AddField(f, 5251, "1");
            AddField(f, 5265, "XYJY");
            if (saveDate) {
                AddField(f, 245, saveDate->DBPHZ_zhlb.value_or(""));
                AddField(f, 362, "MAC.Credit.Dbphz");
                AddField(f, 242, saveDate->DBPHZ_xw.value_or(""));
                AddField(f, 244, saveDate->DBPHZ_ptgddm.value_or(""));
                AddField(f, 298, saveDate->DBPHZ_dfkhh.value_or(""));
                // The counterpart password goes straight into the field (wiped
                // after sending) and its one copy here is wiped at once.
                std::optional<std::string> dfmm = saveDate->DBPHZ_dfmm();
                // AddField takes its text by value, which would make one more string holding the
                // password. The empty entry is pushed first and filled in place instead, so field
                // 158 is present but empty when there is no password.
                f.push_back({158, std::string()});
                if (dfmm) {
                    f.back().value->assign(*dfmm);
                    clibWipe(*dfmm);
                }
            }
            ruleB();
            break;
        }
        case 114:
            AddField(f, 1302, "39");
            AddField(f, 130, "75");
            AddField(f, 133, "0");
            // The amount arrives as text in gpPrice and goes into field 144, where case 9 sends
            // gpNum. gpNum is not read for 114 or 196.
            AddField(f, 144, gpPrice);
            AddField(f, 166, "0");
            AddField(f, 5250, customer);
            AddField(f, 5260, "0");
            AddField(f, 5251, "1");
            AddField(f, 5265, "XYJY");
            if (m_bzdhyhkflag) {
                AddField(f, 142, m_strkcrq_zdhy);
                AddField(f, 146, m_strwtbh_zdhy);
            }
            ruleB();
            break;
        case 196: {
            AddField(f, 130, "66");
            AddField(f, 144, gpPrice);
            size_t nIndex = 0;
            const std::string title = BZCombobox ? BZCombobox->StringValue() : std::string();
            // The position of the chosen title in BZArray is what gets sent. With three titles and
            // the third chosen the loop stops at 2 and sends "2"; with no match it stops at 3, the
            // size, and the line below sends "0".
            while (nIndex < BZArray.size() && BZArray[nIndex] != title)
                ++nIndex;
            AddField(f, 132, std::to_string(nIndex < BZArray.size() ? nIndex : 0));
            ruleB();
            break;
        }
        case 155:
            // The three side requests from here on name their own function and take the feature id
            // from FeatureIdField instead of rule B.
            nFunction = 140;
            AddField(f, 113, "1");
            AddField(f, 362, FeatureIdField(true));
            break;
        case 158:
            nFunction = 198;
            AddField(f, 130, "74");
            AddField(f, 1223, "-1");
            AddField(f, 1217, "SDX.CHECK_RISK_PRODUCTCODE,");
            AddField(f, 166, "0");
            AddField(f, 1207, "P");
            // The code to check goes into field 391, not 140. OnSdxRecv reads the verdict from
            // fields 1223 and 149 of the answer and then goes on to the order or asks the user.
            AddField(f, 391, gpCode);
            AddField(f, 362, FeatureIdField(true));
            break;
        case 168:
            nFunction = 170;
            // bsFlag is reused as the value of field 113 here, and the code goes into 1284.
            AddField(f, 113, std::to_string(bsFlag));
            AddField(f, 1284, gpCode);
            AddField(f, 362, FeatureIdField(true));
            break;
        default:
            // A type without a case of its own is sent with function 202 and at most the feature
            // id.
            ruleB();
            break;
    }
    // Must follow the switch, since nFunction has its final value only now.
    const Row row = OrderSendRow(nType, nFunction);
    SendRequest(row, f);
}

void ETradeWTView::sendTradeWTData2(int16_t nType, const std::string& gpCode,
                                    const std::string& gpPrice, int32_t gpNum, int32_t bsFlag,
                                    bool /*zqflag*/, int32_t wtfs, const std::string& featureid) {
    if (!IsCurClient()) return;
    Fields f;
    // Only type 132 fills the list; another type would go out with no fields.
    if (nType == 132) {
        AddField(f, 130, std::to_string(bsFlag));
        AddField(f, 140, gpCode);
        AddField(f, 145, gpPrice);
        AddField(f, 144, std::to_string(gpNum));
        AddField(f, 166, std::to_string(wtfs));
        AddField(f, 1307, "SKIPTOMODEL");
        if (Qsjc() == "BRKM") AddField(f, 1217, "SDX.ORDER");
        // Rule C.
        AddField(f, 362,
                 !menuFeatureID.empty() ? (IsQsFeatureIDNULL() ? "" : menuFeatureID)
                                        : FeatureIdWithPlatform(IsPcKcbMode(), featureid));
    }
    const Row row = OrderSendRow(nType, 1384);
    SendRequest(row, f);
}

void ETradeWTView::sendTradeWTData3(int16_t nType, const std::string& gpCode,
                                    const std::string& gpPrice, int32_t gpNum, int32_t bsFlag,
                                    bool /*zqflag*/, int32_t /*wtfs*/,
                                    const std::string& featureid) {
    if (!IsCurClient()) return;
    Fields f;
    // The same fields for whatever type is passed: type only decides the receiver in OrderSendRow.
    // The fixed "E" in field 110 and function 204 set this request apart from case 9.
    AddField(f, 130, std::to_string(bsFlag));
    AddField(f, 140, gpCode);
    AddField(f, 145, gpPrice);
    AddField(f, 144, std::to_string(gpNum));
    AddField(f, 110, "E");
    AddField(f, 362,
             !menuFeatureID.empty() ? (IsQsFeatureIDNULL() ? "" : menuFeatureID)
                                    : FeatureIdWithPlatform(IsPcKcbMode(), featureid));
    const Row row = OrderSendRow(nType, 204);
    SendRequest(row, f);
}

// --- Answers ---------------------------------------------------------------------------------

namespace {

// The session and index of an answer's parameter: the index when the
// answer belongs to the form's session; none else.
std::optional<int64_t> AnswerSessionIndex(const ETradeWTView& form,
                                          const platform::CValue* pOption) {
    // The session number is checked for a negative value before it is cast to unsigned, as -1
    // would otherwise turn into a huge session number.
    const QimJyCoreV2* pCore = QimJyCoreV2::Installed();
    int64_t nSession = 0;
    if (pCore == nullptr || !form.m_pclient ||
        !ReadInt(ParamText(pOption, "SESSIONID"), &nSession) || nSession < 0)
        return std::nullopt;
    // Clients are compared by pointer, so an answer to a session that the form has since left is
    // refused even if it arrives late.
    if (pCore->GetClientInfo(static_cast<uint64_t>(nSession)) != form.m_pclient)
        return std::nullopt;
    int64_t nIndex = 0;
    if (!ReadInt(ParamText(pOption, "INDEX"), &nIndex)) return std::nullopt;
    return nIndex;
}

bool SameOrderCode(const ETradeWTView& form, const platform::CValue* pOption) {
    // An empty code in the form matches nothing, not even an answer with an empty code.
    // OnTradeRecv relies on this: once it has cleared the code, a second order answer no longer
    // gets through.
    return !form.m_strzqdm.empty() && ParamText(pOption, "ZQCODE") == form.m_strzqdm;
}

std::shared_ptr<ParseRecv> ParseOrderAnswer(const platform::CValue* pAnswer) {
    auto parsed = std::make_shared<ParseRecv>();
    // A null answer is parsed as an empty value instead of being followed. A timeout gives a null
    // result, which the callers treat like an answer that does not belong here.
    parsed->parseit(pAnswer != nullptr ? *pAnswer : platform::CValue());
    if (IsTimeOutAnswer(*parsed)) return nullptr;
    return parsed;
}

// A side answer of the form's session, index and code, relayed to the form
// under the name; every other answer only ends the busy mark.
void RelaySideAnswer(ETradeWTView& form, int64_t nExpected, const char* pszName,
                     const platform::CValue* pAnswer, const platform::CValue* pOption) {
    const std::optional<int64_t> nIndex = AnswerSessionIndex(form, pOption);
    std::shared_ptr<ParseRecv> parsed;
    // Parsing is left until session, index and code have all passed; a null result therefore
    // covers both a foreign answer and a timeout.
    if (nIndex && *nIndex == nExpected && SameOrderCode(form, pOption))
        parsed = ParseOrderAnswer(pAnswer);
    if (!parsed) {
        // On the relayed path the busy mark is ended by the handler of the notification, so it has
        // to be ended here only when nothing is posted.
        form.stopanimate();
        return;
    }
    tk::CUserInfo info;
    info["RESULT"] = std::move(parsed);
    // The form is posted as the notification's object. OnSdxRecv and OnGpFxxy compare it with
    // themselves, which keeps one form's answer from acting on another.
    tk::CNotificationCenter::Default().Post(pszName, &form, std::move(info));
}

}  // namespace

void ETradeWTView::OnTradeRecv1(platform::CValue* pAnswer, platform::CValue* pOption) {
    const std::optional<int64_t> nIndex = AnswerSessionIndex(*this, pOption);
    // Only the order indices are held to the code. The requests 114 and 196 carry no security code
    // in field 140, so the session and index are all that is checked for them.
    if (!nIndex || (IsOrderIndex(*nIndex) && !SameOrderCode(*this, pOption))) {
        stopanimate();
        return;
    }
    if (!IsOrderIndex(*nIndex) && *nIndex != 114 && *nIndex != 196) {
        stopanimate();
        return;
    }
    std::shared_ptr<ParseRecv> parsed = ParseOrderAnswer(pAnswer);
    if (!parsed) {
        stopanimate();
        return;
    }
    // The parameter goes along because OnTradeRecv reads INDEX back from the notification to tell
    // orders from repayments.
    RelayAnswer("MSG_RECV_TRADE", std::move(parsed), pOption);
}

std::string ETradeWTView::OrderResultText(const ParseRecv& parsed, int64_t nIndex) const {
    const std::string qsjc = Qsjc();
    if (!parsed.bsucflag) {
        // A refusal without a reason still gets the fixed wording, with nothing after the line
        // break.
        const std::string reason = parsed.psErrorData.value_or("");
        if (qsjc == "BRKF") return "您的申请处理失败,原因是:\r" + reason;
        return "委托失败,证券系统返回的原因:\r" + reason;
    }
    // The centre's own text in field 149 has priority over the wordings below. The literal
    // "(null)" counts as no text, so the user does not get to see it.
    std::string message = parsed.getFieldData(0, 149);
    if (message == "(null)") message.clear();
    if (!message.empty()) return message;
    const std::string contract = parsed.getFieldData(0, 146);
    // Orders are decided before the BRKC test, so that test matters only for repayments: at BRKC
    // index 9 still reports a contract number, while index 114 gives the repayment wording.
    if (IsOrderIndex(nIndex))
        return (qsjc == "BRKF" ? "您的申请已提交,合同号是" : "委托已提交,合同号是") + contract;
    if (nIndex == 196 || qsjc == "BRKC") return "还款操作请求已提交";
    return "委托已提交,合同号是" + contract;
}

void ETradeWTView::OnTradeRecv(const tk::CNotification& n) {
    using namespace wtkind;
    // Comes before every check, so that no early return below can leave the busy mark running.
    stopanimate();
    if (n.object != this) return;
    const std::shared_ptr<ParseRecv> parsed = RelayedResult(n);
    if (!parsed) return;
    int64_t nIndex = 0;
    if (!ReadInt(n.Text("INDEX"), &nIndex)) return;
    if (!IsOrderIndex(nIndex) && nIndex != 114 && nIndex != 196) return;
    const std::string message = OrderResultText(*parsed, nIndex);
    // A refused request leaves the code and the fields alone and ends here; only the paths below
    // clear anything.
    if (!parsed->bsucflag) {
        ShowAlert(message, 4);
        return;
    }
    if (IsOrderIndex(nIndex)) {
        // The code is copied because the member is emptied before the box opens, while AddZXG
        // needs it after the box has closed.
        const std::string code = m_strzqdm;
        m_strzqdm.clear();
        // The box is modal: what follows runs after it closes.
        tk::TRef<ETradeWTView> keep(this);
        // The strong reference above matters here: the modal box runs a loop in which the form's
        // other owners may let go of it, and everything below still uses its members.
        ShowAlert(message, 4);
        tk::CNotificationCenter::Default().Post("MSG_WT_SEND", nullptr);
        if (m_sdkdelegate != nullptr) {
            QimZXGManager::AddZXG(m_sdkdelegate, code, m_setcode, m_strzqmc,
                                  QimZXGManager::kDefaultGroup);
        }
        cleanscreen();
        if (ntag == kTagXgsg) {
            for (tk::CTextField* p : {sgjgLabel.get(), sgxxLabel.get(), sgsxLabel.get()})
                if (p != nullptr) p->SetStringValue("");
            // Flags 2 and 4 clear fxrqLabel, flags 3 and 5 clear zzrqLabel and ksrqLabel; the two
            // labels in the next loop are cleared for all four.
            if (m_nzqsgflag >= 2 && m_nzqsgflag <= 5) {
                for (tk::CTextField* p : {sgjgsxLabel.get(), fxztLabel.get()})
                    if (p != nullptr) p->SetStringValue("");
                if (m_nzqsgflag == 2 || m_nzqsgflag == 4) {
                    if (fxrqLabel) fxrqLabel->SetStringValue("");
                } else {
                    for (tk::CTextField* p : {zzrqLabel.get(), ksrqLabel.get()})
                        if (p != nullptr) p->SetStringValue("");
                }
            }
        }
        cleanzdhyinfo();
        // Closing the window is the last step, after which no member of the form is read any more.
        if (m_bsdmmgnflag) {
            if (QimWindowController* pWindow = QimWindowController::sharedInstance())
                pWindow->CloseWindow();
        }
        return;
    }
    cleanzdhyinfo();
    ShowAlert(message, 4);
    // Runs after the result box has been closed, since ShowAlert returns only then.
    OnGetWcdbbl();
}

void ETradeWTView::OnSdxRecv1(platform::CValue* pAnswer, platform::CValue* pOption) {
    RelaySideAnswer(*this, 158, "MSG_RECV_SDXRECV", pAnswer, pOption);
}

void ETradeWTView::OnSdxRecv(const tk::CNotification& n) {
    stopanimate();
    if (n.object != this) return;
    const std::shared_ptr<ParseRecv> parsed = RelayedResult(n);
    if (!parsed) return;
    // A failed check stops the order: the reason is shown and doBuySell is not called.
    if (!parsed->bsucflag) {
        ShowAlert(parsed->psErrorData.value_or(""), 4);
        return;
    }
    const std::string text = parsed->getFieldData(0, 149);
    // Both conditions are needed for the question. With "1" but no text there is nothing to show,
    // and the order goes on as if no risk had been reported. Tag 6 makes the default button resume
    // the order in handleResult.
    if (parsed->getFieldData(0, 1223) == "1" && !text.empty()) {
        ShowAlert(text, 6);
        return;
    }
    tk::TWeakRef<ETradeWTView> weak(this);
    // The weak reference lets a form released during the delay go without a call.
    tk::CRunLoop::Main().PerformAfterDelay(kRiskOrderDelay, this, [weak] {
        if (tk::TRef<ETradeWTView> p = weak.Get()) p->doBuySell();
    });
}

void ETradeWTView::OnGpFxxy1(platform::CValue* pAnswer, platform::CValue* pOption) {
    RelaySideAnswer(*this, 168, "MSG_RECV_GPFXXY", pAnswer, pOption);
}

void ETradeWTView::OnGpFxxy(const tk::CNotification& n) {
    stopanimate();
    if (n.object != this) return;
    const std::shared_ptr<ParseRecv> parsed = RelayedResult(n);
    if (!parsed) return;
    // Acceptance goes on to OnQueryZqxx. A refusal is shown with tag 110, whose default button
    // empties the form through cleanscreen.
    if (parsed->bsucflag) {
        OnQueryZqxx();
        return;
    }
    ShowAlert(parsed->psErrorData.value_or(""), 110);
}

void ETradeWTView::OnWcDbblRecv(platform::CValue* pAnswer, platform::CValue* pOption) {
    // This answer is handled where it arrives, without a notification. It is checked for session
    // and index but not for the code, as request 155 names no security.
    stopanimate();
    const std::optional<int64_t> nIndex = AnswerSessionIndex(*this, pOption);
    if (!nIndex || *nIndex != 155) return;
    const std::shared_ptr<ParseRecv> parsed = ParseOrderAnswer(pAnswer);
    // Failures are silent here: the label keeps its earlier text and no box is shown.
    if (!parsed || !parsed->bsucflag || parsed->getFieldData(0, 113) != "1") return;
    if (m_wcdbbl) m_wcdbbl->SetStringValue("实时维持担保比例: " + parsed->getFieldData(0, 1172));
}

// --- The repayments' send steps -------------------------------------------------------------

// --- Message boxes and their outcomes --------------------------------------------------------

void ETradeWTView::ShowAlert(const std::string& informative, int32_t nTag,
                             const std::string& message, const std::string& defaultButton,
                             const std::string& alternateButton) {
    m_alerts.push_back({message, informative, nTag});
    tk::TRef<tk::CAlert> alert =
        tk::CAlert::AlertWithMessage(message, defaultButton, alternateButton, "", informative);
    // Boxes can nest, because the modal loop goes on delivering answers. If B opens while A is up,
    // the member goes from A to B and back to A once B has closed.
    tk::TRef<tk::CAlert> outer = m_pShownAlert;
    m_pShownAlert = alert;
    const int nResult = alert->RunModal();
    m_pShownAlert = outer;
    // Called only after the outer box is restored, so a box raised by the handler finds the right
    // one to return to.
    handleResult(nResult, nTag);
}

void ETradeWTView::handleResult(int32_t nResult, int32_t nTag) {
    using namespace wtkind;
    UpdateOperTime();
    // The lookup handler is asked first. When it takes the box, nothing below runs, including the
    // focus step at the end.
    if (HandleLookupAlert(nResult, nTag)) return;
    const auto later = [this](double fDelay, std::function<void(ETradeWTView&)> fn) {
        // A form released before the delay gets no call.
        tk::TWeakRef<ETradeWTView> weak(this);
        tk::CRunLoop::Main().PerformAfterDelay(fDelay, this, [weak, fn = std::move(fn)] {
            if (tk::TRef<ETradeWTView> p = weak.Get()) fn(*p);
        });
    };
    const std::string qsjc = Qsjc();
    if (nResult == tk::kAlertDefaultReturn) {
        switch (nTag) {
            case 0:
                startanimate();
                // Returns instead of breaking, so this one route skips the focus step at the end
                // of the method.
                if (tradeTypes == kTypeBuy && qsjc == "BRKD") {
                    doBuySellFjB();
                    return;
                }
                if (tradeTypes == kTypeXjhk) {
                    xjhkdoBuySell2();
                } else if (tradeTypes == kTypeHkrqfy) {
                    xjGhRqfydoBuySell2();
                } else if (tradeTypes == kTypeKzzzg || tradeTypes == kTypeZqhs) {
                    doKzzZgHs();
                } else if (bkcbflag && m_nhostype == 0) {
                    // Reached only when none of the special trade types matched; on another host
                    // type the flag is ignored and doBuySell2 is used.
                    doBuySell_Kcb();
                } else {
                    doBuySell2();
                }
                break;
            case 4:
                // Tag 4 is used for each result box of OnTradeRecv, accepted or refused, and for a
                // failed risk check, so this call follows all of these and not just repayments.
                XjhkAfterResult();
                break;
            case 5:
                hyzqdoBuySell2();
                break;
            case 6:
                later(kRiskOrderDelay, [](ETradeWTView& f) { f.doBuySell(); });
                break;
            case 15:
            case 118:
            case 119:
                // 118 and 119 end the popup state with either button; the alternate button,
                // handled further down, also clears the form. 15 only closes its box.
                if (nTag != 15) m_bpopupflag = false;
                break;
            case 18:
                startanimate();
                doBuySell2();
                break;
            case 110:
                cleanscreen();
                break;
            default:
                later(kHandlerFocusDelay, [nTag](ETradeWTView& f) { f.dealErrorFocus(nTag); });
                break;
        }
    } else if (nResult == tk::kAlertAlternateReturn && (nTag == 118 || nTag == 119)) {
        m_bpopupflag = false;
        cleanscreen();
    }
    // The form takes the focus back only while the name label is fully opaque. For tags of the
    // default case dealErrorFocus comes later and can move it on.
    if (gpnameLabel && gpnameLabel->alpha() == 1.0F) {
        if (tk::CWindow* pWindow = Window()) pWindow->MakeFirstResponder(this);
    }
}
