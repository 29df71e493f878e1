#include "ui/quote/SegmentRecords.h"

EQimSegDict1 EQimSegDict1::deepcopy() const {
    EQimSegDict1 copy;
    copy.boemaction = boemaction;
    copy.bcfgflag = bcfgflag;
    copy.bsecflag = bsecflag;
    copy.ntypeid = ntypeid;
    copy.nsecindex = nsecindex;
    copy.ncustomvalue = ncustomvalue;
    copy.name = name;
    copy.html = html;
    copy.blockid = blockid;
    copy.stroemaction = stroemaction;
    if (psegarr && !psegarr->empty()) {
        copy.psegarr.emplace();
        copy.psegarr->reserve(psegarr->size() + 1);
        for (const EQimSegDict1& sub : *psegarr)
            copy.psegarr->push_back(sub.deepcopy());
    }
    return copy;
}
