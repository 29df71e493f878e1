// The log text the services' option calls give for a key they do not know.
#pragma once

namespace qim::mobile {

constexpr char kMsgNoKey[] = "\xb2\xbb\xd6\xa7\xb3\xd6Key-->%s";  // 不支持Key-->%s

}  // namespace qim::mobile
