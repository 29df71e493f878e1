// QimUserInfo: the identity of the user signed in to the account service,
// the per-user folder "user/user_<id>" of the home folder and its block file
// "zxg.blk", a text copy of the local own-stock list: one line per entry,
// "<market>#<code>" for "TARGET" 1 and "<market><code>" for "TARGET" 0, each
// ended by CR LF, UTF-8.
//
// The account id names the folder by the core's rule: an id holding "/" or
// "\\", or made of dots, is percent-escaped, so no id reaches outside
// "user/". Without an id the three operations answer NO and create nothing.
//
// clang-format off
// Selectors and methods: CreateUserDir, FlushUserZxgBlk keep their names;
// FlushUserZxgPlist: FlushUserZxgPlist; init: the constructor.
// clang-format on
//
// Threads: main thread only; no locks.
#pragma once

#include <optional>
#include <string>

#include "platform/ThreadCheck.h"
#include "platform/Value.h"

class QIMZXGProtocol;

class QimUserInfo {
public:
    // m_home from QimUtil's home folder; the list file from its unpack
    // folder.
    QimUserInfo();
    // The given home and unpack folders (each ending in "/").
    QimUserInfo(std::string home, std::string unzipPath);

    const std::string& m_home() const {
        TK_CHECK_MAIN_THREAD(m_strHome);
        return m_strHome;
    }
    void setM_home(std::string home) {
        TK_CHECK_MAIN_THREAD();
        m_strHome = std::move(home);
    }
    const std::optional<std::string>& m_qimid() const {
        TK_CHECK_MAIN_THREAD(m_strQimid);
        return m_strQimid;
    }
    void setM_qimid(std::optional<std::string> v) {
        TK_CHECK_MAIN_THREAD();
        m_strQimid = std::move(v);
    }
    const std::optional<std::string>& m_uid() const {
        TK_CHECK_MAIN_THREAD(m_strUid);
        return m_strUid;
    }
    void setM_uid(std::optional<std::string> v) {
        TK_CHECK_MAIN_THREAD();
        m_strUid = std::move(v);
    }
    const std::optional<std::string>& m_qsid() const {
        TK_CHECK_MAIN_THREAD(m_strQsid);
        return m_strQsid;
    }
    void setM_qsid(std::optional<std::string> v) {
        TK_CHECK_MAIN_THREAD();
        m_strQsid = std::move(v);
    }
    const std::optional<std::string>& m_token() const {
        TK_CHECK_MAIN_THREAD(m_strToken);
        return m_strToken;
    }
    void setM_token(std::optional<std::string> v) {
        TK_CHECK_MAIN_THREAD();
        m_strToken = std::move(v);
    }
    const std::optional<std::string>& m_yyb() const {
        TK_CHECK_MAIN_THREAD(m_strYyb);
        return m_strYyb;
    }
    void setM_yyb(std::optional<std::string> v) {
        TK_CHECK_MAIN_THREAD();
        m_strYyb = std::move(v);
    }
    // Free values of the callers; an empty dictionary at creation.
    platform::CValue m_data() const {
        TK_CHECK_MAIN_THREAD({});
        return m_dictData;
    }
    void setM_data(platform::CValue data) {
        TK_CHECK_MAIN_THREAD();
        m_dictData = std::move(data);
    }

    // The per-user folder, without a final "/"; none without an id.
    std::optional<std::string> UserDir() const;
    // YES only when this call created the folder (with missing parents).
    bool CreateUserDir();
    // Writes the block file from "zxg_local.plist" (a missing list gives an
    // empty file); NO when the folder is missing or the write fails.
    bool FlushUserZxgBlk();
    // Replaces the manager's list with the block file's entries: the
    // manager's answer; NO when the file gives no entry or there is no
    // manager.
    bool FlushUserZxgPlist(QIMZXGProtocol* pManager);

    // The block file's text for a list, and the entries of a block file's
    // text.
    static std::string BlockText(const platform::CValue& list);
    static platform::CValue ParseBlock(std::string_view text);

private:
    std::string m_strHome;
    std::string m_strUnzipPath;
    std::optional<std::string> m_strQimid;
    std::optional<std::string> m_strUid;
    std::optional<std::string> m_strQsid;
    std::optional<std::string> m_strToken;
    std::optional<std::string> m_strYyb;
    platform::CValue m_dictData = platform::CValue::Dictionary();
};
