// The application object that the playback timer's event loop needs: one for the whole run of
// the in-process benchmarks.
#pragma once

#include <QCoreApplication>

namespace ringscribe::bench {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "ringscribe_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    static_cast<void>(application);
}

} // namespace ringscribe::bench
