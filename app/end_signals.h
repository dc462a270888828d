#pragma once

#include <QObject>
#include <functional>

// SIGINT and SIGTERM as an ordinary way out of the program: the signal handler only writes a
// byte into a pipe, and the event loop, once it reads it, calls `end` (an object of `owner`,
// whose life the watch shares). False when the signals cannot be caught; they then end the
// program as before.
bool endOnSignals(QObject& owner, std::function<void()> end);
