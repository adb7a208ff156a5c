#pragma once

// The engine's hand-written SSE2 paths; KRELVO_PORTABLE_CIPHER builds the plain C++ ones instead, so that they
// can be tested on machines that have SSE2.
#if defined(__SSE2__) && !defined(KRELVO_PORTABLE_CIPHER)
#define KRELVO_CIPHER_SSE2 1
#endif
