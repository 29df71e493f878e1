// The hub's answer dispatch and its answer receivers: the six that forward
// to a waiting view found through the registry, the others that only read
// the index, and deliveries that carry no answer.
#include <gtest/gtest.h>

#include "tests/ui/quote/hub/HubQuoteFixture.h"

namespace {

using platform::CValue;

// Calls the hub's answer receivers directly, through member pointers looked up by name, and
// watches what arrives at recording test views. A view can be reached in two ways: registered with
// the hub under a key that ends in the request's index, or handed over inside the option
// dictionary. The forwarding tests vary both ways, the do-nothing test runs this list with both
// filled in, and the last test hands answers to OnReceiveData for a request still pending.
// StartHub has to come first in a test, because it makes the hub the calls go to.
constexpr char kReceivers[][32] = {
    "OnHQTipInfoRecive",    "OnHQBaseRecive",        "OnHQBaseRecive1",      "OnHQBaseRecive2",
    "OnHQBaseRecive4",      "OnHQZstRecive",         "OnHQZstDpydRecive",    "OnHQZstDpydRecive1",
    "OnHQZstRecive_LayZs",  "OnJhjjRecive",          "OnPzxhRecive",         "OnPzxhRecive1",
    "OnHQZstDDERecive",     "OnHQ5ZstRecive_LayZs",  "OnHQ5ZstRecive",       "OnHQMmpRecive",
    "OnHQMmpQueueRecive",   "OnHQMmpQueueRecive2",   "OnHQTickRecive4",      "OnHQTickRecive2",
    "OnHQTickRecive3",      "OnHQTickRecive41",      "OnHQFxtRecive",        "OnHQFxtRecive_LayZs",
    "OnHQFxtRecive_LayHy",  "OnHQFxtRecive1_LayZs",  "OnHQFxtRecive1_LayHy", "OnHQXxdlRecive",
    "OnHQXmlBlockRecive",   "OnReceiveQqhy",         "OnReceiveQqhy2",       "OnReciveNewStockData",
    "OnReceiveQqMonth",     "OnReciveZsHq",          "OnReceiveQqBdzq",      "OnReceiveQqMonth1",
    "OnReceiveQqMonth2",    "OnReceiveQqMonth3",     "OnReciveDataXgNum",    "OnReciveZxg",
    "OnReciveQqHq",         "OnReciveQqHq2",         "OnReciveGgBk",         "OnReciveComboHq",
    "OnHQFxtRecive_LayZs9", "OnHQFxtRecive_LayZs10", "OnHQFxtRecive9",       "OnGgRecive",
};

using Receiver = void (QimCore::*)(const QimObject&, const QimObjectDict*);

// Each receiver of the family by name (the table the hub's .def lists).
Receiver ReceiverNamed(const std::string& name) {
// One table entry gives both the text compared and the member returned, so the two cannot drift
// apart: an entry OnGgRecive becomes if (name == "OnGgRecive") return &QimCore::OnGgRecive.
#define QIM_CORE_RECEIVER(n) \
    if (name == #n) return &QimCore::n;
#include "ui/quote/hub/QimCoreReceivers.def"
#undef QIM_CORE_RECEIVER
    // A name missing from the table ends here. The forwarding test calls through the result
    // unchecked, so its rows must use names the table has.
    return nullptr;
}

// The callbacks a test view claims to respond to. OnHQFxtRecive8 has no entry because it ends in
// OnHQFxtRecive:Option:.
const std::set<std::string> kAllForwarded = {
    "OnHQFxtRecive1:Option:", "OnHQFxtRecive:Option:", "OnHQTickRecive:Option:",
    "OnGbbqReceive:Option:",  "OnGetF10Txt:Option:",   "OnGetF10CFG:Option:"};

class HubReceivers : public HubQuoteTest {};

// A receiver joins its key prefix with INDEX and looks for a registered view. The tick and
// ex-rights receivers call that view itself. The chart and company receivers need it to be
// registered but call the view named in the option, and without either of the two nothing is
// called.
TEST_F(HubReceivers, ForwardingReceiversFindTheirViewThroughTheRegistry) {
    StartHub();
    QimCore& hub = *m_hub;
    struct Case {
        const char* what;
        const char* receiver;
        const char* registeredKey;  // nullptr: nothing registered
        const char* optionView;     // "GGFXTVIEW" / "F10VIEW" / nullptr
        const char* called;         // nullptr: nothing called
        bool bOption;               // the option passed on
    };
    const Case cases[] = {
        {"chart", "OnHQFxtRecive1", "QimGgFxtView_7", "GGFXTVIEW", "OnHQFxtRecive1:Option:", true},
        {"chart, 8 calls the plain one", "OnHQFxtRecive8", "QimGgFxtView_7", "GGFXTVIEW",
         "OnHQFxtRecive:Option:", true},
        {"chart hidden", "OnHQFxtRecive1", nullptr, "GGFXTVIEW", nullptr, false},
        {"chart without GGFXTVIEW", "OnHQFxtRecive8", "QimGgFxtView_7", nullptr, nullptr, false},
        {"another chart's key", "OnHQFxtRecive1", "QimGgFxtView_8", "GGFXTVIEW", nullptr, false},
        {"tick page", "OnHQTickRecive", "QimTickView_7", nullptr, "OnHQTickRecive:Option:", false},
        {"tick page hidden", "OnHQTickRecive", nullptr, nullptr, nullptr, false},
        {"ex-rights", "OnGbbqReceive", "QimGbbqView_7", nullptr, "OnGbbqReceive:Option:", false},
        {"company text", "OnGetF10Txt", "QimF10View_7", "F10VIEW", "OnGetF10Txt:Option:", true},
        {"company configuration", "OnGetF10CFG", "QimF10View_7", "F10VIEW",
         "OnGetF10CFG:Option:", true},
        {"company view without F10VIEW", "OnGetF10CFG", "QimF10View_7", nullptr, nullptr, false},
        {"wrong option view", "OnGetF10Txt", "QimF10View_7", "GGFXTVIEW", nullptr, false},
    };
    const QimObject data(CValue::Text("answer data"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two separate views, so that a call landing on the registered one instead of the one in
        // the option shows up.
        auto registered = tk::MakeRef<HubTestView>(kAllForwarded);
        auto named = tk::MakeRef<HubTestView>(kAllForwarded);
        if (c.registeredKey != nullptr) hub.CenterSetObject(QimObject(registered), c.registeredKey);
        QimObjectDict option;
        // The key's suffix: "7" with the chart prefix gives QimGgFxtView_7, which is why the row
        // registering QimGgFxtView_8 hears nothing. Other tests pass the index as an integer,
        // which works as well.
        option["INDEX"] = QimObject(CValue::Text("7"));
        if (c.optionView != nullptr) option[c.optionView] = QimObject(named);
        (hub.*ReceiverNamed(c.receiver))(data, &option);

        // A row that names an option view expects the call there, the others on the registered
        // view. The remaining view must stay silent in every row.
        HubTestView* pCalled = c.optionView != nullptr ? named.get() : registered.get();
        HubTestView* pOther = pCalled == named.get() ? registered.get() : named.get();
        EXPECT_TRUE(pOther->calls.empty());
        if (c.called == nullptr) {
            EXPECT_TRUE(pCalled->calls.empty());
        } else {
            // Fatal, since the lines below read calls[0].
            ASSERT_EQ(pCalled->calls.size(), 1u);
            EXPECT_EQ(pCalled->calls[0].selector, c.called);
            EXPECT_TRUE(pCalled->calls[0].data.SameAs(data));
            EXPECT_EQ(pCalled->calls[0].bOption, c.bOption);
            if (c.bOption) {
                // The whole option arrives: INDEX and the option view, two keys in the rows that
                // pass it on.
                EXPECT_EQ(pCalled->calls[0].optionKeys.size(), option.size());
            }
        }
        // The rows share one hub. A key left behind would let a later "hidden" row find a view.
        if (c.registeredKey != nullptr) hub.CenterRemoveObjectForKey(c.registeredKey);
    }
}

// The view sits under two keys but responds to the tick callback alone, so finding a view and
// being allowed to call it are checked apart.
TEST_F(HubReceivers, ForwardsOnlyWhatTheViewRespondsToAndNilOptionsDoNothing) {
    StartHub();
    QimCore& hub = *m_hub;
    auto view = tk::MakeRef<HubTestView>(std::set<std::string>{"OnHQTickRecive:Option:"});
    hub.CenterSetObject(QimObject(view), "QimTickView_3");
    hub.CenterSetObject(QimObject(view), "QimGbbqView_3");
    QimObjectDict option;
    option["INDEX"] = QimObject(CValue::Integer(3));
    hub.OnGbbqReceive(QimObject(), &option);
    EXPECT_TRUE(view->calls.empty()) << "a callback the view does not answer was called";
    // Without an option there is no INDEX, hence no key to look up.
    hub.OnHQTickRecive(QimObject(), nullptr);
    EXPECT_TRUE(view->calls.empty());
    // The same call with an option does arrive, which shows the silence above came from the nil
    // option. An empty answer object is forwarded too.
    hub.OnHQTickRecive(QimObject(), &option);
    EXPECT_EQ(view->calls.size(), 1u);

    // A nil object or key leaves an entry as it was.
    hub.CenterSetObject(QimObject(), "QimTickView_3");
    hub.CenterSetObject(QimObject(CValue::Text("other")), "");
    QimObject found;
    ASSERT_TRUE(hub.CenterobjectForKey("QimTickView_3", &found));
    EXPECT_EQ(found.As<HubTestView>(), view.get());
    hub.CenterRemoveObjectForKey("QimTickView_3");
    hub.CenterRemoveObjectForKey("QimGbbqView_3");
}

// Every name in the list is called once with data and an option, and once with neither. Nothing
// may reach the view or start a request.
TEST_F(HubReceivers, TheOtherReceiversDoNothing) {
    StartHub();
    QimCore& hub = *m_hub;
    auto view = tk::MakeRef<HubTestView>(kAllForwarded);
    // Every view key of index 5 registered, with both option views.
    for (const char* pszKey : {"QimGgFxtView_5", "QimTickView_5", "QimGbbqView_5", "QimF10View_5"})
        hub.CenterSetObject(QimObject(view), pszKey);
    QimObjectDict option;
    option["INDEX"] = QimObject(CValue::Integer(5));
    // With the view in both option keys as well as under the four registry keys, a receiver that
    // forwarded by either way would be caught.
    option["GGFXTVIEW"] = QimObject(view);
    option["F10VIEW"] = QimObject(view);
    for (const char* pszName : kReceivers) {
        SCOPED_TRACE(pszName);
        Receiver pfn = ReceiverNamed(pszName);
        // Calling through a null member pointer is undefined, so an unknown name ends the test
        // here.
        ASSERT_NE(pfn, nullptr);
        (hub.*pfn)(QimObject(CValue::Text("data")), &option);
        (hub.*pfn)(QimObject(), nullptr);
    }
    EXPECT_TRUE(view->calls.empty());
    EXPECT_TRUE(hub.PendingRequests().empty());
    for (const char* pszKey : {"QimGgFxtView_5", "QimTickView_5", "QimGbbqView_5", "QimF10View_5"})
        hub.CenterRemoveObjectForKey(pszKey);
}

// The peer leaves 4650 unanswered, so the one request stays pending while the test makes the
// deliveries itself.
TEST_F(HubReceivers, DeliveriesWithoutAnAnswerChangeNothing) {
    StartHub("chan 4650 silent\n");
    m_hub->FetchHqInfo(1, "600000", 5, QimObject(m_view), QimObject());
    // The first request of a new hub has index 0, hence the key "0".
    ASSERT_EQ(m_hub->PendingRequests().count("0"), 1u);
    HqResultData none;
    // Neither zero nor a negative status counts as an answer: the request must outlive all three.
    for (int32_t nStat : {0, -1, -2}) {
        none.resultStat = nStat;
        // The index in the function argument as a time-out carries it.
        m_hub->OnReceiveData(4650, 4650, none);
        m_hub->OnReceiveData(4651, 0, none);
    }
    // Other functions, and keys nobody waits for.
    HqResultData answer;
    answer.resultStat = 1;
    answer.resultData = "x";
    answer.receiveLen = 1;
    // For function 4650 the second argument 4650 stands for key "0" and 4651 for another key. The
    // same 4650 under function 4653 or 4651 does not reach the waiting request.
    m_hub->OnReceiveData(4653, 4650, answer);
    m_hub->OnReceiveData(4650, 4651, answer);
    m_hub->OnReceiveData(4651, 4650, answer);
    // Runs whatever the deliveries may have queued; otherwise the empty list could just mean a
    // call that has not happened yet.
    m_loop.RunPending();
    EXPECT_TRUE(m_view->calls.empty());
    EXPECT_EQ(m_hub->PendingRequests().size(), 1u);
    // The answer of the key, once.
    m_hub->OnReceiveData(4650, 4650, answer);
    // The first delivery takes the request out, so this repeat finds nobody waiting and the view
    // is called once.
    m_hub->OnReceiveData(4650, 4650, answer);
    m_loop.RunPending();
    EXPECT_EQ(m_view->calls.size(), 1u);
    EXPECT_TRUE(m_hub->PendingRequests().empty());
}

}  // namespace
