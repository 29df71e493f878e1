/*
 * Exercises notifications from registration to delivery, together with two users of the centre:
 * the poster and the appearance switch. Observers append to a local list that is compared with an
 * exact sequence, so the order of delivery counts as well as its content. Where a test goes
 * through the shared Default() centre, it removes its observer before the locals that the callback
 * refers to go away.
 */
#include "platform/ui/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Appearance.h"
#include "platform/ui/NotificationPoster.h"

namespace {

using tk::CNotification;
using tk::CNotificationCenter;

TEST(NotificationCenter, DeliversByNameAndObject) {
    CNotificationCenter nc;
    int table = 0, other = 0;
    std::vector<std::string> got;
    auto Log = [&](const char* who) {
        return [&, who](const CNotification& n) { got.push_back(std::string(who) + ":" + n.name); };
    };
    nc.AddObserver(&got, "MSG_HQ_PAGEUP", nullptr, Log("any object"));
    nc.AddObserver(&got, "MSG_HQ_PAGEUP", &table, Log("table only"));
    nc.AddObserver(&got, "", nullptr, Log("all"));
    // With no sender given, the observer tied to table is passed over. The second post reaches all
    // three in the order they registered, the third skips the table observer again, and the last
    // has another name, so only the one labelled all hears it: 2 + 3 + 2 + 1 = 8 entries.
    nc.Post("MSG_HQ_PAGEUP");
    nc.Post("MSG_HQ_PAGEUP", &table);
    nc.Post("MSG_HQ_PAGEUP", &other);
    nc.Post("MSG_HQ_ENTER", &table);
    EXPECT_EQ(got, (std::vector<std::string>{"any object:MSG_HQ_PAGEUP", "all:MSG_HQ_PAGEUP",
                                             "any object:MSG_HQ_PAGEUP", "table only:MSG_HQ_PAGEUP",
                                             "all:MSG_HQ_PAGEUP", "any object:MSG_HQ_PAGEUP",
                                             "all:MSG_HQ_PAGEUP", "all:MSG_HQ_ENTER"}));
}

TEST(NotificationCenter, RemovalDuringDeliveryTakesEffectAtOnce) {
    CNotificationCenter nc;
    int a = 0, b = 0, c = 0;
    std::vector<std::string> got;
    uint64_t nTokenC = 0;
    nc.AddObserver(&a, "N", nullptr, [&](const CNotification&) {
        got.push_back("a");
        nc.RemoveObserver(&b);  // b comes later in this delivery: it must not run
        // The next line still reads this closure's captures, so the centre has to keep the
        // callable alive until it returns, even though its registration is gone.
        nc.RemoveObserver(&a);  // removing itself while running is fine too
        nc.AddObserver(&c, "N", nullptr, [&](const CNotification&) { got.push_back("late"); });
    });
    nc.AddObserver(&b, "N", nullptr, [&](const CNotification&) { got.push_back("b"); });
    nTokenC = nc.AddObserver(&c, "N", nullptr, [&](const CNotification&) { got.push_back("c"); });
    nc.Post("N");
    EXPECT_EQ(got, (std::vector<std::string>{"a", "c"}));  // the late one waits for the next post
    got.clear();
    // The token stands for one registration, so the late observer stays although it was added
    // under the same &c.
    nc.Remove(nTokenC);
    nc.Post("N");
    EXPECT_EQ(got, (std::vector<std::string>{"late"}));
    nc.RemoveObserver(&c, "N");
    EXPECT_EQ(nc.ObserverCount(), 0);
}

TEST(NotificationCenter, UserInfoReadsAsTextOrNumber) {
    CNotification n{"MSG_GGHQ_TITLE",
                    nullptr,
                    {{"ZQNAME", std::string("浦发银行")},
                     {"ZQVIEWFLAG", "2"},
                     {"ZQSETCODE", 1},
                     {"PRICE", 10.5},
                     {"OBJ", std::vector<int>{1}}}};
    EXPECT_EQ(n.Text("ZQNAME"), "浦发银行");
    EXPECT_EQ(n.Text("ZQVIEWFLAG"), "2");
    EXPECT_EQ(n.Number("ZQVIEWFLAG"), 2);
    EXPECT_EQ(n.Text("ZQSETCODE"), "1");
    EXPECT_EQ(n.Number("PRICE"), 10.5);
    // The fallback comes back both for text that is not a number and for a key that is absent.
    EXPECT_EQ(n.Number("ZQNAME", -1), -1);
    EXPECT_EQ(n.Number("MISSING", -2), -2);
    // A value that is neither text nor number reads as empty text; Has is what shows that the key
    // is there.
    EXPECT_EQ(n.Text("OBJ"), "");
    EXPECT_TRUE(n.Has("OBJ"));
}

TEST(NotificationCenter, DataTravelsBesideTheSender) {
    CNotificationCenter nc;
    int mgr = 0, other = 0;
    std::vector<std::string> got;
    nc.AddObserver(&got, "Notification_ZXGChange", &mgr, [&](const CNotification& n) {
        got.push_back(n.data.Get("groupName").AsText() + "/" +
                      std::to_string(n.data.Get("data").Count()) + "/" + n.Text("origin"));
    });
    nc.AddObserver(&got, "Plain", nullptr, [&](const CNotification& n) {
        got.push_back(n.data.IsNull() ? "no data" : "data");
    });
    platform::CValue change = platform::CValue::Dictionary();
    change.Set("groupName", platform::CValue::Text("zxg"));
    platform::CValue list = platform::CValue::Array();
    list.Append(platform::CValue::Text("600000"));
    change.Set("data", list);
    nc.Post("Notification_ZXGChange", &mgr, change, {{"origin", std::string("add")}});
    nc.Post("Notification_ZXGChange", &other, change);  // another sender: filtered out
    nc.Post("Plain");
    nc.Post("Plain", nullptr, platform::CValue::Integer(3));
    EXPECT_EQ(got, (std::vector<std::string>{"zxg/1/add", "no data", "data"}));

    // The core's posts reach observers with their dictionary as the data
    // too, each entry still readable as user information.
    got.clear();
    int observer = 0;
    CNotification last;
    CNotificationCenter::Default().AddObserver(&observer, "MSG_ZXG_SYNC_RESULT", nullptr,
                                               [&](const CNotification& n) { last = n; });
    tk::CNotificationCenterPoster poster;
    poster.PostNotification("MSG_ZXG_SYNC_RESULT", change);
    CNotificationCenter::Default().RemoveObserver(&observer);
    EXPECT_EQ(last.data, change);
    EXPECT_TRUE(last.Has("groupName"));
}

TEST(Appearance, ChangeIsBroadcastOnce) {
    auto& nc = CNotificationCenter::Default();
    std::vector<bool> seen;
    int observer = 0;
    // The callback reads the setting itself, so the new value has to be in place before the
    // broadcast goes out.
    nc.AddObserver(&observer, tk::kAppearanceChangedNotification, nullptr,
                   [&](const CNotification&) { seen.push_back(tk::IsDarkAppearance()); });
    // The expected list relies on the appearance being light at this point: were it dark already,
    // this call would broadcast nothing. The last call sets it back to light for whatever runs
    // next in the process.
    tk::SetDarkAppearance(true);
    tk::SetDarkAppearance(true);  // no change, no broadcast
    tk::SetDarkAppearance(false);
    nc.RemoveObserver(&observer);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

}  // namespace
