// How long a person needs to see a box before answering it.
#pragma once

namespace guitest {

/// A person answers a box no sooner than this after it appears: the program
/// drops a key typed sooner, as one typed before the box.
inline constexpr unsigned kSeenMs = 150;

} // namespace guitest
