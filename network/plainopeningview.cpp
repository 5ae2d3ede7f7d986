/*
 * Records every call in public members instead of showing anything. It keeps the last value for
 * status, labels, the mark and the buttons, and a full history of bars, statuses, pauses, messages
 * and endings.
 */
#include "plainopeningview.h"

void PlainOpeningView::setStatus(const QString& text) {
    status = text;
    statusLog.append(text);
}

void PlainOpeningView::setBar(Bar bar, int value) {
    barValues[bar].push_back(value);
}
void PlainOpeningView::setLabel(Label label, const QString& text) {
    labels[label] = text;
}
void PlainOpeningView::setEngineeredMarkVisible(bool visible) {
    engineeredMarkVisible = visible;
}

void PlainOpeningView::setNavigationEnabled(bool back, bool next) {
    backEnabled = back;
    nextEnabled = next;
}

void PlainOpeningView::setNextEnabled(bool enabled) {
    nextEnabled = enabled;
}
void PlainOpeningView::returnToStep(int s) {
    step = s;
}
// Only counts the runs; no events are dispatched.
void PlainOpeningView::processEvents() {
    ++eventRuns;
}
// Records the requested time without waiting.
void PlainOpeningView::pauseWithEvents(int milliseconds) {
    pauses.push_back(milliseconds);
}
void PlainOpeningView::tell(const QString& text, Notice notice, const QString& title) {
    told.push_back({text, notice, title});
}
// Only records the status; the process keeps running, and the caller is expected to return.
void PlainOpeningView::endProgram(int status) {
    endings.push_back(status);
}
