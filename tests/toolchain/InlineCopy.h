// A function template of which every file that calls it compiles a copy, of which the linker keeps
// one, as it does for every inline function and template. The copy of the file compiled with
// TORVEX_INLINE_COPY_OVERWRITES writes every integer register a call may change and counts its
// calls; the other copies change nothing, and a compiler that trusted its own copy could keep
// values in those registers across the call.
#pragma once

inline int overwritingCopyCalls = 0;

template <int = 0>
[[gnu::noinline]] void InlineCopy() {
#ifdef TORVEX_INLINE_COPY_OVERWRITES
    ++overwritingCopyCalls;
    asm volatile("movq $-1, %%rax\n\tmovq $-1, %%rcx\n\tmovq $-1, %%rdx\n\tmovq $-1, %%rsi\n\tmovq $-1, %%rdi\n\t"
                 "movq $-1, %%r8\n\tmovq $-1, %%r9\n\tmovq $-1, %%r10\n\tmovq $-1, %%r11"
                 ::: "rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "memory");
#else
    asm volatile("");  // a call that cannot be left out
#endif
}

// Mixes six values in rounds, with a call of InlineCopy in each round or none.
unsigned MixCallingInlineCopy(unsigned seed);
unsigned MixAlone(unsigned seed);
// Calls the overwriting copy, from the file that compiles it.
void CallOverwritingCopy();
