#pragma once

// Include once in a test program that runs under ThreadSanitizer. Qt is not built with it:
// QtTest's watchdog thread synchronises inside Qt's own code, where the sanitizer cannot see
// it. Reports from there are not about the code tested.
#if defined(__SANITIZE_THREAD__)
extern "C" const char *__tsan_default_suppressions()
{
    return "race:QWaitCondition::~QWaitCondition\n"
           "race:libQt6Test.so\n";
}
#endif
