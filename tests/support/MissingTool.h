#pragma once

#include <QTest>

// A test that needs a tool or service the machine lacks: in CI (CI=true, or
// TESS_REQUIRE_SERVICES set) it fails, so that nothing goes untested unseen;
// elsewhere it is skipped.
#define SKIP_OR_FAIL(reason)                                                                               \
    do {                                                                                                   \
        if (qEnvironmentVariable("CI") == QLatin1String("true")                                            \
            || qEnvironmentVariableIsSet("TESS_REQUIRE_SERVICES"))                                         \
            QFAIL(reason);                                                                                 \
        QSKIP(reason);                                                                                     \
    } while (false)
