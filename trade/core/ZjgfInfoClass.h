// ZjgfInfoClass: the per-currency funds summary the funds rows add into
// (index 0 renminbi, 1 US dollar, 2 Hong Kong dollar).
#pragma once

#include <cstddef>
#include <cstdint>

struct st_zjgfinfo {
    double ye[3];
    double keyong[3];
    double kqzj[3];
    double ztzj[3];
    double djzj[3];
    double zsz[3];
    double fdyk[3];
    double drfdyk[3];
    double zzc[3];
    double gtzzc[3];
    double jjzzc[3];
    double jjfdyk[3];
    double jjzsz[3];
    double lczzc[3];
    double lcfdyk[3];
    double lczsz[3];
    double lastzsz[3];
    double xy_rqmcsyzj[3];
    int32_t bzflag[3];
};
static_assert(offsetof(st_zjgfinfo, bzflag) == 18 * 3 * sizeof(double),
              "18 arrays of three doubles before the flags");
static_assert(sizeof(st_zjgfinfo) == 448, "444 bytes of values in 448");

class ZjgfInfoClass {
public:
    st_zjgfinfo stzjgf() const { return m_info; }
    void setStzjgf(const st_zjgfinfo& info) { m_info = info; }

private:
    st_zjgfinfo m_info{};
};
