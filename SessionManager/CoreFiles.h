// The files the core keeps in its temporary folder.
#pragma once

namespace qim::mobile {

constexpr char kDataCacheName[] = "datacache.json";

}  // namespace qim::mobile
