#define TORVEX_INLINE_COPY_OVERWRITES
#include "InlineCopy.h"

void CallOverwritingCopy() { InlineCopy<>(); }
