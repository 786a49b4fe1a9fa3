#pragma once
// Protocol checks: an editor edit performed without its begin, begun twice, ended without a
// begin or left open, and a format call on a thread its format does not allow. A report goes to
// the installed reporter (test hosts install one that fails the running test); without one, a
// debug build (KESTIN_PROTOCOL_CHECKS) prints it and aborts, and a release build checks
// nothing. Any thread; reporting allocates nothing of its own.
namespace kestin::framework {

using ProtocolReporter = void (*)(const char* what);

// Null goes back to the build's default. Returns the reporter installed before.
ProtocolReporter SetProtocolReporter(ProtocolReporter reporter);
// Whether checks run at all: a reporter is installed, or this is a debug build.
bool ProtocolChecksActive();
void ReportProtocolViolation(const char* what);

}  // namespace kestin::framework
