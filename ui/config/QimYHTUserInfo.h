// QimYHTUserInfo: the record of the user of the single-account service. The
// shell makes one empty instance at its start and hands it out; the trade
// core reads m_token. Nothing in this program signs in to that service, so
// the fields stay none.
//
// Texts are copied on set; m_data is held by reference. Main thread only.
// Getters are named after the fields, setters "set" plus the field
// (m_token / setM_token:).
#pragma once

#include <optional>
#include <string>

#include "platform/ThreadCheck.h"
#include "platform/Value.h"

class QimYHTUserInfo {
public:
    const std::optional<std::string>& m_home() const {
        TK_CHECK_MAIN_THREAD(m_strHome);
        return m_strHome;
    }
    void setM_home(std::optional<std::string> text) {
        TK_CHECK_MAIN_THREAD();
        m_strHome = std::move(text);
    }
    const std::optional<std::string>& m_qimid() const {
        TK_CHECK_MAIN_THREAD(m_strQimid);
        return m_strQimid;
    }
    void setM_qimid(std::optional<std::string> text) {
        TK_CHECK_MAIN_THREAD();
        m_strQimid = std::move(text);
    }
    const std::optional<std::string>& m_uid() const {
        TK_CHECK_MAIN_THREAD(m_strUid);
        return m_strUid;
    }
    void setM_uid(std::optional<std::string> text) {
        TK_CHECK_MAIN_THREAD();
        m_strUid = std::move(text);
    }
    const std::optional<std::string>& m_qsid() const {
        TK_CHECK_MAIN_THREAD(m_strQsid);
        return m_strQsid;
    }
    void setM_qsid(std::optional<std::string> text) {
        TK_CHECK_MAIN_THREAD();
        m_strQsid = std::move(text);
    }
    const std::optional<std::string>& m_token() const {
        TK_CHECK_MAIN_THREAD(m_strToken);
        return m_strToken;
    }
    void setM_token(std::optional<std::string> text) {
        TK_CHECK_MAIN_THREAD();
        m_strToken = std::move(text);
    }
    const std::optional<std::string>& m_yyb() const {
        TK_CHECK_MAIN_THREAD(m_strYyb);
        return m_strYyb;
    }
    void setM_yyb(std::optional<std::string> text) {
        TK_CHECK_MAIN_THREAD();
        m_strYyb = std::move(text);
    }
    // A dictionary, or null for none.
    const platform::CValue& m_data() const {
        TK_CHECK_MAIN_THREAD(m_dictData);
        return m_dictData;
    }
    void setM_data(platform::CValue dict) {
        TK_CHECK_MAIN_THREAD();
        m_dictData = std::move(dict);
    }

private:
    std::optional<std::string> m_strHome;
    std::optional<std::string> m_strQimid;
    std::optional<std::string> m_strUid;
    std::optional<std::string> m_strQsid;
    std::optional<std::string> m_strToken;
    std::optional<std::string> m_strYyb;
    platform::CValue m_dictData;
};
