// A cheap structural pass over MessagePack bytes before they are parsed: the parser recurses per nesting
// level and trusts declared lengths, so outside input is first checked for depth, for lengths that fit
// in the bytes at hand and for trailing garbage.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ruvo::wire {

bool CheckMsgpackShape(std::string_view bytes, size_t maxDepth, std::string* error);

// The same for the first of several values back to back: its length in bytes, or 0 with `error` set.
size_t MsgpackValueLength(std::string_view bytes, size_t maxDepth, std::string* error);

}  // namespace ruvo::wire
