#pragma once

#include "TestEnv.h"

#include <QString>
#include <QTest>

// Skips the running test because a service or tool it needs is missing here (a
// CUPS scheduler, qpdf, psd-tools, a display, Tahoma, ...). Where services are
// required (testenv::servicesRequired(): CI, or TESS_REQUIRE_SERVICES=1) the test
// fails instead, so that a run cannot pass by skipping. `reason` is a C string.
#define TESS_SKIP_OR_FAIL(reason)                                                                              \
    do {                                                                                                       \
        if (testenv::servicesRequired())                                                                       \
            QFAIL(qPrintable(QStringLiteral("required here, but missing: ") + QString::fromUtf8(reason)));     \
        QSKIP(reason);                                                                                         \
    } while (false)
