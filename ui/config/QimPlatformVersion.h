// The platform version that the interface's version gates compare with. The
// toolkit offers everything those gates protect (the newer text calls, the
// dark appearance, table styles and zone widths, the chart colours), so the
// version is fixed at 11.0, which takes the newer branch of each; it is not
// read from the system, whose own version numbers mean something else.
#pragma once

namespace qimcfg {

constexpr float kPlatformVersion = 11.0f;

}  // namespace qimcfg
