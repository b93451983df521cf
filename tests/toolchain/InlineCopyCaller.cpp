#include "InlineCopy.h"

namespace {
// Four rounds written out: a loop's counter overwritten by the call would never end the loop.
template <bool CallInlineCopy>
unsigned Mix(unsigned seed) {
    unsigned a = seed, b = seed * 3u, c = seed * 5u, d = seed * 7u, e = seed * 11u, f = seed * 13u;
    const auto round = [&] {
        if constexpr (CallInlineCopy) InlineCopy<>();
        a = a * 31u + b;
        b = b * 17u + c;
        c ^= d;
        d += e;
        e = e * 13u + f;
        f ^= a;
    };
    round();
    round();
    round();
    round();
    return a ^ b ^ c ^ d ^ e ^ f;
}
}  // namespace

unsigned MixCallingInlineCopy(unsigned seed) { return Mix<true>(seed); }
unsigned MixAlone(unsigned seed) { return Mix<false>(seed); }
