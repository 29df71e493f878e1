// QIMZXGMgr: the user's local own-stock list (at most 700 entries), kept in
// "zxg_local.plist" of the unpack folder and written whole and atomically on
// every change, with one change listener; and three calls that act on the
// core's grouped own-stock storage through the core bridge.
//
// Created once by the quote hub: "zxg_local.plist" when it exists, else the
// shipped "user/zxg.plist" of the home folder (stored locally when not
// empty), else the two indices "999999" and "399001" (stored).
//
// A missing argument, a missing required key or a code of more than 99 bytes
// answers NO and changes nothing. A failed write answers NO and keeps the
// change in memory.
//
// clang-format off
// Selectors and methods: the protocol's (QIMZXGProtocol.h); AddZXG3:sdk:
// AddZXG3, DelZXG3:sdk: DelZXG3, IsInZXG3:sdk: IsInZXG3; init: the
// constructor.
// clang-format on
//
// Threads: main thread only; no locks.
#pragma once

#include <memory>
#include <string>

#include "platform/ThreadCheck.h"
#include "ui/config/QIMZXGProtocol.h"

class IConfigServices;

class QIMZXGMgr : public QIMZXGProtocol {
public:
    static constexpr size_t kMaxEntries = 700;

    // The unpack and home folders of QimUtil.
    QIMZXGMgr();
    // The given folders (each ending in "/").
    QIMZXGMgr(std::string unzipPath, std::string homePath);

    void SetNotify(std::shared_ptr<QIMZXGChangeProtocol> pNotify) override;
    platform::CValue GetAllZXG() override { return m_array; }
    bool AddZXG(const platform::CValue& entry) override;
    bool DelZXG(const platform::CValue& entry) override;
    bool IsInZXG(const platform::CValue& entry) override;
    bool ReplaceZXG(const platform::CValue& list) override;
    bool IsInZXG2(const std::string& code, int32_t nSetcode) override;

    // The core's own-stock groups; an empty "GroupName" is "zxg". Add and
    // delete answer YES once the request went to the bridge, whatever the
    // bridge did; NO without a bridge or a required key.
    bool AddZXG3(const platform::CValue& args, IConfigServices* pSdk);
    bool DelZXG3(const platform::CValue& args, IConfigServices* pSdk);
    // The service object's isInZXG for the group.
    bool IsInZXG3(const platform::CValue& args, IConfigServices* pSdk);

    // The path of the list file.
    std::string LocalListPath() const {
        TK_CHECK_MAIN_THREAD({});
        return m_unzipPath + "zxg_local.plist";
    }

private:
    bool Store();
    void TellListener();

    std::string m_unzipPath;
    std::string m_homePath;
    platform::CValue m_array = platform::CValue::Array();
    std::shared_ptr<QIMZXGChangeProtocol> m_notify;
};
