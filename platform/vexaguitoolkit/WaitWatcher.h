#pragma once

#include "vexaguitoolkit/ChaseDialog.h"
#include "vexaguitoolkit/ShadeFrame.h"

#include <QFutureWatcher>
#include <QString>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

namespace VexaGUIToolkit {

// The processing runner: runs a member function of an object on Qt's global thread pool while
// the widget's window is shaded and a modal processing dialog shows an animation and a text.
// Called on the GUI thread, whose events keep flowing in the dialog; returns the function's
// result once the function has returned, so the object is the caller's again. With a progress
// signal (a signal with one int, in percent, emitted on the worker), the dialog shows the
// progress after its text.
template <class Result>
class CWaitWatcher {
public:
    template <class Object>
    static Result run(Object* object, Result (Object::*function)(), QWidget* widget,
                      const QString& animationPath, const QString& text) {
        return run(object, function, widget, animationPath, text, static_cast<void (Object::*)(int)>(nullptr));
    }

    template <class Object, class Sender>
    static Result run(Object* object, Result (Object::*function)(), QWidget* widget,
                      const QString& animationPath, const QString& text, void (Sender::*progress)(int)) {
        CShadeFrame shade(GetIndependentWindow(widget));
        shade.showShade();
        CChaseDialog dialog(widget, animationPath, text, false);
        if (progress != nullptr) {
            // Queued: the worker emits, the dialog shows on the GUI thread.
            QObject::connect(object, progress, &dialog, &CChaseDialog::SetProgress, Qt::QueuedConnection);
        }
        QFutureWatcher<Result> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &dialog,
                         &CChaseDialog::OnImmediatelyStopChase);
        // The watcher reports a job that ends before exec() starts once the dialog's event loop
        // runs, so the dialog never waits for a finish it missed.
        QFuture<Result> future = QtConcurrent::run(object, function);
        watcher.setFuture(future);
        dialog.exec();
        future.waitForFinished();
        shade.hideShade();
        return future.result();
    }
};

// The processing runner for a job whose wait the user may give up: as CWaitWatcher, with a
// Cancel button (text cancelText; Escape too) on the dialog. A cancel, or the application quitting
// while the dialog shows (which ends the dialog's event loop), asks cancel: when it agrees, run
// returns at once and the job runs on by itself on the pool, so it must own (or share) all it
// touches; when it refuses, the dialog stays (its Cancel disabled) and run returns once the job
// has returned. True when the job has returned, false when it was given up. Without cancel there
// is no Cancel, Escape does nothing and run returns once the job has returned. GUI thread.
class CCancellableWait {
public:
    static bool run(const std::function<void()>& job, const std::function<bool()>& cancel, QWidget* widget,
                    const QString& animationPath, const QString& text, const QString& cancelText);
};

}  // namespace VexaGUIToolkit
