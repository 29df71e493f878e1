// The records the trading pages share with the trade core: one bank account
// of the fund account (Yhxxmx) and the state one trading page keeps between
// answers (DateSave). The funds summary is ZjgfInfoClass.
//
// clang-format off
// Selector                          Method
// encodeWithCoder:, initWithCoder:  Encode, Decode (class)
// GetBzStr, deepcopy                GetBzStr, Copy
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"
#include "trade/core/JySecretText.h"

struct Yhxxmx {
    std::optional<std::string> yhdm;
    std::optional<std::string> yhmc;
    std::optional<std::string> yhzh;
    std::optional<std::string> zjzh;
    int32_t nbz = 0;
    int32_t nzrmmflag = 0;
    int32_t nzcmmflag = 0;
    int32_t nyemmflag = 0;

    std::string GetBzStr() const;
    std::shared_ptr<Yhxxmx> Copy() const { return std::make_shared<Yhxxmx>(*this); }
    platform::CValue Encode() const;
    static Yhxxmx Decode(const platform::CValue& archive);
};

// Today's local date of the main loop's wall clock, as yyyyMMdd.
int32_t JyToday();

struct DateSave {
    // Today is the local date of the main loop's wall clock.
    DateSave();

    int32_t nStartDate = 0;
    int32_t nEndDate = 0;
    platform::CValue arrayData;
    platform::CValue arrayDataDBPHZ;
    std::optional<std::string> DBPHZ_xw;
    std::optional<std::string> DBPHZ_ptgddm;
    std::optional<std::string> DBPHZ_zhlb;
    std::optional<std::string> DBPHZ_dfkhh;
    // The counterpart password as typed, held protected.
    std::optional<std::string> DBPHZ_dfmm() const { return m_dfmm.Get(); }
    void setDBPHZ_dfmm(std::optional<std::string_view> text) { m_dfmm.Set(text); }
    int32_t nzjlsBZ = 0;
    std::optional<std::string> xwdm;
    std::optional<std::string> jysdxjc_login;
    bool b_isFirstUsed = false;
    std::string xgsg_ed_sz = "0";
    std::string xgsg_ed_sh = "0";
    std::string xgsg_ed_shkcb = "0";
    std::string xgsg_ed_szcyb = "0";
    bool m_bcybedflag = false;
    int32_t m_nkmslindex = -1;
    int32_t m_nzqdmindex = -1;
    int32_t m_nxgsg_nameindex = -1;
    int32_t m_nxgsg_sgjgindex = -1;
    int32_t m_nxgsg_sgxxindex = -1;
    int32_t m_nxgsg_msgsindex = -1;
    int32_t m_nxgsg_sgsxindex = -1;
    int32_t m_nxgsg_zhlbindex = -1;
    int32_t m_nxgsg_sclbindex = -1;
    int32_t m_nxgsg_zdksindex = -1;
    int32_t m_nxgsg_kcbxgsgedindex = -1;
    int32_t m_nxgsg_jgxxindex = -1;
    int32_t m_nxgsg_jgsxindex = -1;
    int32_t m_nxgsg_fxztindex = -1;
    int32_t m_nxgsg_fxrqindex = -1;
    int32_t m_nxgsg_ksrqindex = -1;
    int32_t m_nxgsg_zzrqindex = -1;
    int32_t m_nxgsg_xtparamindex = -1;
    std::string strgddm;
    int32_t nzhlb = 0;
    int32_t nzdzqbz = 0;
    int32_t nzdzqts = 1;

private:
    JySecretText m_dfmm;
};
