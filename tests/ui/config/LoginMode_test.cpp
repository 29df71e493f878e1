// The plain broker records: what a new one holds, and that none stays apart
// from the empty text.
#include "ui/config/LoginMode.h"

#include <gtest/gtest.h>

#include "ui/config/LoginSet.h"
#include "ui/config/Misc.h"
#include "ui/config/NetWorkConfig.h"
#include "ui/config/SecureMode.h"
#include "ui/config/Yybs.h"

namespace {

TEST(BrokerRecords, NewRecordsHoldTheirDefaults) {
    LoginMode mode;
    EXPECT_EQ(mode.zhlx(), 8);
    EXPECT_EQ(mode.hosttype(), 0);
    EXPECT_FALSE(mode.zhdesc().has_value());
    mode.setZhdesc("");
    EXPECT_EQ(mode.zhdesc(), std::optional<std::string>(""));

    Yybs branch;
    // The values are joined with a bitwise OR, which is 0 only if each of them is 0. One check
    // thus covers them all, but a failure shows the combined bits and not which field was wrong.
    EXPECT_EQ(branch.autofill() | branch.noprefix() | branch.hosttype(), 0);
    // These are optionals, so the test is whether a value is present and not whether the text is
    // empty: a field made as "" would count as true and fail here.
    EXPECT_FALSE(branch.yybid() || branch.yybname() || branch.yybprefix());

    SecureMode secure;
    EXPECT_EQ(secure.ntype(), 0);
    EXPECT_FALSE(secure.sname().has_value());

    Misc misc;
    EXPECT_EQ(misc.swapcombo() | misc.coloryzm() | misc.zjzhmaxlen() | misc.mustdigitpwd() |
                  misc.mustaccountlen() | misc.maxaccountlen() | misc.aqfscombo() |
                  misc.hascxmode() | misc.nyybweight() | misc.vipxmb(),
              0);
    EXPECT_FALSE(misc.bsupportlimitmode());
    EXPECT_FALSE(misc.urlapplyAuthpass() || misc.urlmodifyAuthpass());

    LoginSet limits;
    // A new number field belongs in this OR chain only if its default is 0; one like zhlx, which
    // starts at 8, needs its own check.
    EXPECT_EQ(limits.buse() | limits.pwdmaxlength() | limits.pwdtype() | limits.authmaxlength() |
                  limits.authtype() | limits.maxzhlen(),
              0);

    NetWorkConfig network;
    EXPECT_EQ(network.njobtimeout() | network.nconnecttimeout(), 0);
}

}  // namespace
