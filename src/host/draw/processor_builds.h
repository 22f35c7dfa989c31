#pragma once
// Functions the frame's time goes into are built twice on a PC, and the processor picks one as
// the program starts: for any x86-64, and for AVX2, which has the instructions a pixel's bytes
// and lanes are moved with (the same arithmetic, in fewer instructions, so the same bytes). What
// they call is inlined (FLASHCARDS_INLINED), so that each build has its own. Elsewhere they are
// built once.
#if defined(__x86_64__) && defined(__GLIBC__)
#define FLASHCARDS_ALSO_FOR_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define FLASHCARDS_ALSO_FOR_AVX2
#endif
#define FLASHCARDS_INLINED [[gnu::always_inline]] inline
