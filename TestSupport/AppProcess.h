#pragma once

// The app binary in a process of its own, for tests that need the real program: a second copy,
// the command-line check, a start that stops.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace quillbrae::testing {

// This process's environment for a program of the app without a display, its home, data,
// settings, cache and runtime folders inside `home`.
inline QProcessEnvironment privateAppEnvironment(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", home);
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_CACHE_HOME", home + "/cache");
    // Qt warns on standard error when the runtime folder is missing.
    environment.insert("XDG_RUNTIME_DIR", home);
    return environment;
}

// Starts the binary named by QUILLBRAE_APP_EXECUTABLE in the private environment above, with the
// command-line check's switch set to `acceptanceSwitch`. Gives whether it started.
inline bool startApp(QProcess& process, const QString& home, const QString& acceptanceSwitch)
{
    QProcessEnvironment environment = privateAppEnvironment(home);
    environment.insert("QUILLBRAE_LOCAL_ANALYSIS_CLI_ACCEPTANCE", acceptanceSwitch);
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("QUILLBRAE_APP_EXECUTABLE"), {});
    return process.waitForStarted();
}

} // namespace quillbrae::testing
