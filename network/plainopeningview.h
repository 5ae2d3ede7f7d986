#pragma once
// An OpeningView without a window: it keeps the last value of everything the opening shows and a
// log of the status texts, and scans into a PathListSink. For headless tools and tests.

#include <QStringList>

#include <map>
#include <vector>

#include "openingview.h"
#include "pathlistsink.h"

class PlainOpeningView : public OpeningView {
public:
    void setStatus(const QString& text) override;
    void setBar(Bar bar, int value) override;
    void setLabel(Label label, const QString& text) override;
    void setEngineeredMarkVisible(bool visible) override;
    void setNavigationEnabled(bool back, bool next) override;
    void setNextEnabled(bool enabled) override;
    void returnToStep(int step) override;
    bool tavikLocationSelected() const override { return tavikLocation; }
    void processEvents() override;
    void pauseWithEvents(int milliseconds) override;
    NetworkTreeSink& treeSink() override { return tree; }
    void tell(const QString& text, Notice notice, const QString& title) override;
    void endProgram(int status) override;

    bool tavikLocation = false; // the NV location option: true for the Tavik block

    PathListSink tree;
    QString status;
    QStringList statusLog;
    std::map<Bar, std::vector<int>> barValues; // every value each bar was given, in order
    std::map<Label, QString> labels;
    bool engineeredMarkVisible = false;
    bool backEnabled = false;
    bool nextEnabled = false;
    int step = -1; // the step returned to, -1 when none
    int eventRuns = 0;
    std::vector<int> pauses;
    struct Told {
        QString text;
        Notice notice;
        QString title;
    };
    std::vector<Told> told;   // what the wizard would have shown in boxes, in order
    std::vector<int> endings; // the statuses the wizard would have ended with
};
