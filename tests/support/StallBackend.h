#pragma once

// A SANE backend of the tests' own, "stall" (libsane-stall.so.1), whose
// scanners stop answering, so that a test can show what the program does about
// a device that never comes back from a call. testenv::useSaneStallBackend()
// points SANE at it; a test linking tess_sane_stall reaches the very copy SANE
// loads through these functions.
//
// Its devices, by name:
//   stall:start       sane_start waits until sane_cancel (a lamp warming up)
//   stall:start-deaf  sane_start waits and does not hear sane_cancel
//   stall:read        sane_read waits until sane_cancel (a network scanner
//                     sending nothing)
//   stall:read-deaf   sane_read waits and does not hear sane_cancel
//   stall:huge        answers at once, with a frame no memory holds
// A waiting call returns only when it hears its cancel (SANE_STATUS_CANCELLED)
// or when the test releases it (SANE_STATUS_CANCELLED when the scan was
// cancelled meanwhile, else SANE_STATUS_IO_ERROR). No device has options.
namespace stallbackend {

// Makes every later sane_get_devices wait until release().
void hangSearches(bool on);
// Lets every call waiting now return; later calls wait again.
void release();

// Calls waiting now, searches and device calls alike.
int waitingCalls();
// Devices open now.
int openHandles();
// sane_cancel calls so far, and those among them that came while a call of
// that device was waiting (from another thread, since the waiting one is stuck).
int cancels();
int cancelsWhileWaiting();
// sane_get_devices calls so far.
int searches();

} // namespace stallbackend
