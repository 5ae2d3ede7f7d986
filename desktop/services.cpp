/*
 * Provides the desktop services through real Qt dialogs, the clipboard and the process, or, while
 * a TestHooks object is the active one, records each call in it and answers from its queues
 * instead. g_hooks holds that active object and g_busyDepth counts nested busy-pointer requests.
 */
#include "services.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>

namespace services {

namespace {
// The most recently made TestHooks. Destroying an older one while a newer one is active leaves the
// newer in place.
TestHooks* g_hooks = nullptr;
// Number of setBusyPointer(true) calls not yet matched by a false.
int g_busyDepth = 0;

// Icon::None has no Qt counterpart and falls through to NoIcon.
QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

TestHooks::TestHooks() {
    g_hooks = this;
}
TestHooks::~TestHooks() {
    if (g_hooks == this)
        g_hooks = nullptr;
}
TestHooks* TestHooks::active() {
    return g_hooks;
}

Answer message(QWidget* parent, const QString& text, Icon icon, const QString& title, Buttons buttons,
               Answer defaultAnswer) {
    const QString shownTitle = title.isEmpty() ? QStringLiteral("Sketra7") : title;
    // Under test nothing is shown: the box is recorded, then answered from the front of the queue.
    // An empty queue gives Ok for an Ok box and the given default for a Yes/No box.
    if (g_hooks) {
        g_hooks->messages.push_back({shownTitle, text, icon, buttons, defaultAnswer});
        if (g_hooks->answers.empty())
            return buttons == Buttons::Ok ? Answer::Ok : defaultAnswer;
        const Answer a = g_hooks->answers.front();
        g_hooks->answers.pop_front();
        return a;
    }
    QMessageBox box(toQt(icon), shownTitle, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText); // names in a message are shown as stored
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(defaultAnswer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // For an Ok box the result of exec() is not looked at.
    const int r = box.exec();
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // Anything but Yes counts as No.
    return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void messageLater(QWidget* parent, const QString& text, Icon icon, const QString& title,
                  std::function<void()> closed) {
    const QString shownTitle = title.isEmpty() ? QStringLiteral("Sketra7") : title;
    if (g_hooks) {
        g_hooks->messages.push_back({shownTitle, text, icon, Buttons::Ok, Answer::Ok});
        // Held boxes wait for closeHeldBox(); otherwise closed runs on a later event-loop turn,
        // never inside this call, just as with a real box.
        if (g_hooks->holdBoxes)
            g_hooks->heldBoxes.push_back(std::move(closed));
        else
            QTimer::singleShot(0, QCoreApplication::instance(), std::move(closed));
        return;
    }
    // The box deletes itself when closed, and the queued connection runs closed from the event
    // loop after the box has finished.
    auto* box = new QMessageBox(toQt(icon), shownTitle, text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, QCoreApplication::instance(), std::move(closed),
                     Qt::QueuedConnection);
    box->show();
}

// The callback is taken off the queue before it runs, so it may queue another held box.
void TestHooks::closeHeldBox() {
    if (heldBoxes.empty())
        return;
    std::function<void()> closed = std::move(heldBoxes.front());
    heldBoxes.pop_front();
    closed();
}

bool startThisProgram(const QStringList& arguments, qint64* pid) {
    QString program = QCoreApplication::applicationFilePath();
    // Under test the start is recorded and the hooks' executable replaces this program; an empty
    // one makes the call return false without starting anything.
    if (g_hooks) {
        g_hooks->programStarts.push_back(arguments);
        program = g_hooks->executable;
    }
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, QString(), pid);
}

std::optional<QString> saveFileName(QWidget* parent, const SaveDialogRequest& request) {
    if (g_hooks) {
        g_hooks->saveRequests.push_back(request);
        // An empty queue cancels, as does a queued nullopt; otherwise the name at the front is
        // taken.
        if (g_hooks->fileNames.empty())
            return std::nullopt;
        // Copied out as a plain QString: GCC 12 warns falsely on moving the optional itself.
        const bool chosen = g_hooks->fileNames.front().has_value();
        const QString name = chosen ? *g_hooks->fileNames.front() : QString();
        g_hooks->fileNames.pop_front();
        if (!chosen)
            return std::nullopt;
        return name;
    }
    // The platform dialog asks before it replaces an existing file.
    const QString chosen =
        QFileDialog::getSaveFileName(parent, request.title, request.fileName, request.filter);
    // The dialog returns an empty string when the user cancels.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

void setClipboardText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void setClipboardData(QMimeData* data) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(data);
}

QString clipboardText() {
    return QGuiApplication::clipboard()->text();
}

void exitProcess(int code) {
    if (g_hooks) {
        g_hooks->exits.push_back(code);
        throw ProcessExit{code};
    }
    // quick_exit does not flush C streams, so buffered output is written here first.
    std::fflush(nullptr);
    // Without the destructors of a program in mid-run, but with the handlers that let go of what
    // the process holds outside itself (a network's lock file).
    std::quick_exit(code);
}

void setBusyPointer(bool busy) {
    if (busy) {
        // Only the first busy call sets the cursor, and only the release that brings the depth
        // back to zero restores it. Example: on, on, off keeps the hourglass, and the next off
        // removes it. An off at depth zero is ignored. The cursor is touched only under a
        // QApplication, while the depth is counted in any case.
        if (g_busyDepth++ == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (g_busyDepth > 0) {
        if (--g_busyDepth == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
}

bool busyPointerShown() {
    return g_busyDepth > 0;
}

} // namespace services
