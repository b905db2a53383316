// Settings kept in folders of the test program's own, so that a test or a benchmark never reads
// or writes the user's.
#pragma once

#include <QDir>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace ringscribe::test {

// Points every QSettings store made from now on, the program's included, at a new empty folder.
// The folders lie in one temporary folder of the running program, removed as it ends.
inline void useFreshSettings() {
    static QTemporaryDir root;
    static int made = 0;
    const QString folder = root.path() + "/" + QString::number(++made);
    QDir().mkpath(folder);
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, folder);
        }
    }
}

} // namespace ringscribe::test
