// quote_peer's side of the push subscriptions ("FastHQ.Subscribe"): the
// rows of the request's IX data set, read with the data library (the wire
// format, not the core's code), the answer that carries only a return
// number, and the securities the rows leave subscribed.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/peers/common/RowJournal.h"

namespace quotepeer {

// The package options of a request written for the node side without a
// dictionary, with field keys: the form answers take when the request
// cannot be read.
constexpr uint32_t kDefaultRequestOpt = 0xB12;
// The answer to a subscription request that cannot be read.
constexpr int32_t kBadRequestReturn = -1;
constexpr char kBadRequestText[] = "bad subscription request";

// The rows of a request data set of the structure (fields by their keys);
// false when the body is no such data set. *pnPkgOpt: the request's
// package options when it could be opened.
bool ReadRequestRows(const std::string& structure, const std::string& body,
                     std::vector<peer::DataRow>* pRows, uint32_t* pnPkgOpt);
// An answer of the structure to a request of those options, with no rows
// and the return number (and its message) in the summary line.
std::string ReturnAnswer(const std::string& structure, uint32_t nRequestOpt, int32_t nReturnNo,
                         const std::string& message);

// The securities subscribed by the rows received so far: "CODE,SC" added
// by rows with OperType 1, removed by rows with OperType 0. Any thread.
class Subscriptions {
public:
    void Take(const std::vector<peer::DataRow>& rows);
    std::vector<std::string> Keys() const;

private:
    mutable std::mutex m_lock;
    std::set<std::string> m_keys;  // guarded by m_lock
};

}  // namespace quotepeer
