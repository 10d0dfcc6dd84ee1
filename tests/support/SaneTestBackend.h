#pragma once

#include <QByteArray>
#include <QString>

namespace testenv {

// Points SANE, for this process, at a private configuration in `folder` that
// loads SANE's "test" backend alone (discovery then takes milliseconds, with no
// network probing), with `settings` as that backend's test.conf. Call it before
// anything in the process uses SANE: the configuration is read once.
bool useSaneTestBackend(const QString &folder, const QByteArray &settings = QByteArray());

// Points SANE, for this process, at a private configuration in `folder` that
// loads the tests' "stall" backend alone (StallBackend.h): scanners that stop
// answering. Call it before anything in the process uses SANE.
bool useSaneStallBackend(const QString &folder);

// Points SANE, for this process, at a private configuration in `folder` that
// loads no backend at all: a machine without scanners.
bool useSaneWithoutScanners(const QString &folder);

// The test backend's settings the scanner tests share: two devices, the colour
// test pattern, and the options that only frontend testers need switched on.
QByteArray saneTestSettings();

// The pixels the test backend scans across `millimetres` at `dpi`: it draws at
// any resolution and cuts the fraction off.
inline int testBackendPixels(double millimetres, double dpi)
{
    return int(dpi * millimetres / 25.4);
}

} // namespace testenv
