// The hub's host in the window tests, as the shell is to it: the skin's
// images, the main quote host's markets and, once a host table is given,
// that table's channels (the main one and the extended one).
//
// Header only. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/util/skin/QimSkinImages.h"

class SkinSdkHost : public FakeSdkDelegate {
public:
    QimQuoteHosts* hosts = nullptr;  // not owned; none: no channels

    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override {
        return QimSkinImages::GetQimSkinImg2(folder, name);
    }
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
    EComm* GetHqHostComm() override { return hosts ? hosts->GetHqHostComm() : nullptr; }
    EComm* GetsfHqHostComm2() override { return hosts ? hosts->GetsfHqHostComm2() : nullptr; }
    EComm* GetsfHqHostComm() override { return GetsfHqHostComm2(); }
    EComm* pHqComm() override { return GetHqHostComm(); }
    EComm* psfHqComm() override { return GetsfHqHostComm2(); }
};
