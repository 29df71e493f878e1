/*
 * Turns answer rows into shared holder records and sorts them by credit flag into two lists. Every
 * value is read as text first, and the numbers are taken from that text. A map that lives for one
 * call carries main-account flags from row to row.
 */
#include "trade/core/GdInfoAnswer.h"

#include <cstdlib>
#include <map>

#include "trade/core/JyRecordWalk.h"

namespace {

constexpr int64_t kRowText = 256;

std::string TextOf(IXCommon& ix, int64_t nField) {
    return ix.GetItemValue2(nField, 0, TextEncoding::kGb18030, kRowText).value_or("");
}

int32_t IntOf(const std::string& text) {
    // Empty or non-numeric text gives 0, so a row without field 281 counts as ordinary.
    return static_cast<int32_t>(std::atol(text.c_str()));
}

std::string NullAsEmpty(std::string text) {
    return text == "(null)" ? std::string() : text;
}

}  // namespace

GdInfoAnswer ReadGdInfoAnswer(IXCommon& ix) {
    GdInfoAnswer out;
    // The main-account flags given so far, by kind and holder code.
    std::map<std::string, int32_t> seen;
    for (JyRecordWalk walk(ix, ix.GetTotalReturn()); walk.More(); walk.Next()) {
        auto g = std::make_shared<GDInfo>();
        const std::string gddm = TextOf(ix, 123);
        if (gddm.empty()) continue;
        g->gddm = gddm;
        g->gdmc = TextOf(ix, 124);
        g->zhlb = IntOf(TextOf(ix, 125));
        if (g->zhlb == 255 || g->zhlb == 41 || g->zhlb == 40) continue;
        const std::string zjzh = TextOf(ix, 121);
        g->zjzh = zjzh == "0" ? std::string() : NullAsEmpty(zjzh);
        g->xwdm = NullAsEmpty(TextOf(ix, 173));
        g->xyjyflag = IntOf(TextOf(ix, 281));
        // The underscore keeps kind and code apart: kind 1 with code 23 gives "1_23", kind 12 with
        // code 3 gives "12_3".
        const std::string key = std::to_string(g->zhlb) + "_" + gddm;
        const std::string bound = TextOf(ix, 246);
        if (!bound.empty()) {
            g->yxgflag = IntOf(bound);
        } else {
            auto it = seen.find(key);
            g->yxgflag = it != seen.end() && it->second == 1 ? 0 : 1;
        }
        seen[key] = g->yxgflag;
        g->reserved = NullAsEmpty(TextOf(ix, 1213));
        // The record is moved away here, so its fields must all be filled before this point.
        if (g->xyjyflag == 0)
            out.ordinary.push_back(std::move(g));
        else if (g->xyjyflag == 1)
            out.credit.push_back(std::move(g));
    }
    return out;
}
