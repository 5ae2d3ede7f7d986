#pragma once
// The program's few contacts with the desktop, each behind one small service so that tests can
// answer a message box, choose a file name, read the clipboard and observe the end of the process
// without a modal loop and without the test process ending.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QMimeData;
class QWidget;

namespace services {

// ---- message boxes -------------------------------------------------------------------------
enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct MessageRecord {
    QString title; // the title shown (the application title "Sketra7" when none was given)
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;
};

// Shows a modal box and returns the answer. An empty title shows the application title.
Answer message(QWidget* parent, const QString& text, Icon icon, const QString& title = {},
               Buttons buttons = Buttons::Ok, Answer defaultAnswer = Answer::Ok);

// Shows a modal box without a nested event loop: the call returns at once and `closed` runs once
// the user has closed the box. For work that must not serve other requests while a box is up.
void messageLater(QWidget* parent, const QString& text, Icon icon, const QString& title,
                  std::function<void()> closed);

// ---- Save dialog ---------------------------------------------------------------------------
struct SaveDialogRequest {
    QString title;
    QString fileName; // proposed file name or full path
    QString filter;
};
// Returns the chosen full path, or nothing when the user cancels.
std::optional<QString> saveFileName(QWidget* parent, const SaveDialogRequest& request);

// ---- clipboard -----------------------------------------------------------------------------
void setClipboardText(const QString& text);
// Takes data over: a program that pastes asks it for its text, which may be made only then.
void setClipboardData(QMimeData* data);
QString clipboardText();

// ---- the end of the process ----------------------------------------------------------------
// Ends the process at once (no further event is handled). Under test the call is recorded and
// throws ProcessExit, so the code after it never runs, just as in the real program.
[[noreturn]] void exitProcess(int code);
struct ProcessExit {
    int code;
};

// ---- starting this program again ----------------------------------------------------------
// Starts the running executable by its absolute path with the given arguments, detached and
// without a shell; false when it cannot be started. *pid (when given) is the started process's id.
// Under test the hooks' executable is started instead (none set: nothing can be started), and each
// start is recorded.
bool startThisProgram(const QStringList& arguments, qint64* pid = nullptr);

// ---- mouse pointer -------------------------------------------------------------------------
void setBusyPointer(bool busy); // hourglass on or off
bool busyPointerShown();
// The hourglass for as long as it lives, however the work ends.
class BusyPointer {
public:
    BusyPointer() { setBusyPointer(true); }
    ~BusyPointer() { setBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// ---- test hooks ----------------------------------------------------------------------------
// While a TestHooks object lives, boxes are answered from its queue (Ok / the default answer
// when the queue is empty) and recorded, the Save dialog takes queued names (nothing = cancel),
// and exitProcess() records and throws instead of ending the process.
class TestHooks {
public:
    TestHooks();
    ~TestHooks();
    TestHooks(const TestHooks&) = delete;
    TestHooks& operator=(const TestHooks&) = delete;

    std::deque<Answer> answers;
    std::vector<MessageRecord> messages;
    std::deque<std::optional<QString>> fileNames;
    std::vector<SaveDialogRequest> saveRequests;
    std::vector<int> exits;
    // Boxes shown with messageLater: closed from the event loop, or held until closeHeldBox().
    bool holdBoxes = false;
    std::deque<std::function<void()>> heldBoxes;
    void closeHeldBox();
    QString executable;
    std::vector<QStringList> programStarts;

    static TestHooks* active();
};

} // namespace services
