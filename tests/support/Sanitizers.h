#pragma once

namespace tovaro::test {

// Whether this test program runs under a sanitizer. Sanitized builds run several times slower,
// so real-time audio through a real sound server may miss its deadlines there whatever the code
// does: tests of that kind still run under the sanitizers for what those find (memory and thread
// errors), and judge the sound's quality in the normal build only.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TOVARO_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOVARO_TEST_SANITIZED 1
#endif

#ifdef TOVARO_TEST_SANITIZED
inline constexpr bool underSanitizer = true;
#else
inline constexpr bool underSanitizer = false;
#endif

} // namespace tovaro::test
