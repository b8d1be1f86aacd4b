#include "vexaguitoolkit/WaitWatcher.h"

namespace VexaGUIToolkit {

bool CCancellableWait::run(const std::function<void()>& job, const std::function<bool()>& cancel, QWidget* widget,
                           const QString& animationPath, const QString& text, const QString& cancelText) {
    CShadeFrame shade(GetIndependentWindow(widget));
    shade.showShade();
    CChaseDialog dialog(widget, animationPath, text, false);
    if (cancel) {
        dialog.SetCancel(cancelText, cancel);
    }
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &dialog, &CChaseDialog::OnImmediatelyStopChase);
    // The pool's task holds its own copy of the job, which may outlive this call.
    QFuture<void> future = QtConcurrent::run([job] { job(); });
    watcher.setFuture(future);
    dialog.exec();
    bool ended = true;
    if (dialog.Cancelled()) {
        ended = false;
    } else if (cancel && !future.isFinished() && cancel()) {
        ended = false;  // the dialog's event loop ended without the job: the application quits
    } else {
        future.waitForFinished();
    }
    shade.hideShade();
    return ended;
}

}  // namespace VexaGUIToolkit
