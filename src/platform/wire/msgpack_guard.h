// A cheap structural pass over MessagePack bytes before they are parsed: the parser recurses per nesting
// level and trusts declared lengths, so outside input is first checked for depth, for lengths that fit
// in the bytes at hand and for trailing garbage.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ruvo::wire {

bool CheckMsgpackShape(std::string_view bytes, size_t maxDepth, std::string* error);

}  // namespace ruvo::wire
